// The engine's default look: slate panels, warm brass highlights.
#include "engine/theme/theme.h"

namespace tolvane {

// Builds the preset registered as "classic-verbix", the first one RegisterPresetThemes goes
// through. It sets every colour that Theme declares, and the initializers have to stay in the
// order of that declaration, as C++ requires. Some colours are repeated on purpose of a common
// look: the selected verb and the selected inventory slot share one, and so do the top bar accent,
// the chat prompt and the character panel title, so change such groups together.
Theme classicVerbixTheme() {
  return Theme{
      .Name = "classic-verbix",
      .PanelBG = rgba(0x14141eff),
      .StatusText = rgba(0xffffffff),
      .FlashText = rgba(0xffdc78ff),
      .VerbButtonBG = rgba(0x323246ff),
      .VerbButtonSelectedBG = rgba(0x785a28ff),
      .VerbButtonText = rgba(0xffffffff),
      .InventorySlotBG = rgba(0x282832ff),
      .InventorySlotSelectedBG = rgba(0x785a28ff),
      .SpeechBubbleBG = rgba(0x000000c8),
      .SpeechDefaultText = rgba(0xffffffff),
      .DialogBG = rgba(0x0f0f19f0),
      .DialogBorder = rgba(0x50506eff),
      .DialogChoiceBG = rgba(0x1e1e2dff),
      .DialogChoiceHover = rgba(0x464664ff),
      .DialogSpeaker = rgba(0xdcdc78ff),
      .DialogText = rgba(0xffffffff),
      .EndCardBG = rgba(0x000000e6),
      .EndCardText = rgba(0xffffffff),
      .CursorColor = rgba(0xffffffff),
      .HotspotOutline = rgba(0xffff00c8),
      .SceneBackdrop = rgba(0x000000ff),
      .TopBarBG = rgba(0x0f0c16ff),
      .TopBarText = rgba(0xdcdce6ff),
      .TopBarAccent = rgba(0xffd26eff),
      .ChatLogBG = rgba(0x0c0a12e6),
      .ChatLogPrompt = rgba(0xffd26eff),
      .ChatLogResponse = rgba(0xdcdce6ff),
      .ChatLogSystem = rgba(0xa0a0b4ff),
      .CharacterPanelBG = rgba(0x0a080eaa),
      .CharacterPanelBorder = rgba(0x78643cff),
      .CharacterPanelTitle = rgba(0xffd26eff),
  };
}

}  // namespace tolvane
