// Phosphor green on black, like an old terminal.
#include "engine/theme/theme.h"

namespace tolvane {

// Builds the preset registered as "terminal-green", with every colour of Theme set in declaration
// order. It works with few tones: one bright green for most text, both borders and the cursor, and
// a darker one for selected items, the hovered choice, the hotspot outline and system lines in the
// chat log. Yellow is kept for flash text, the top bar accent, the chat prompt and the character
// panel title.
Theme terminalGreenTheme() {
  return Theme{
      .Name = "terminal-green",
      .PanelBG = rgba(0x080c08ff),
      .StatusText = rgba(0x78dc78ff),
      .FlashText = rgba(0xdcdc64ff),
      .VerbButtonBG = rgba(0x0c160cff),
      .VerbButtonSelectedBG = rgba(0x3c783cff),
      .VerbButtonText = rgba(0x78dc78ff),
      .InventorySlotBG = rgba(0x0c160cff),
      .InventorySlotSelectedBG = rgba(0x3c783cff),
      .SpeechBubbleBG = rgba(0x001000dc),
      .SpeechDefaultText = rgba(0x78dc78ff),
      .DialogBG = rgba(0x001000f0),
      .DialogBorder = rgba(0x78dc78ff),
      .DialogChoiceBG = rgba(0x0c160cff),
      .DialogChoiceHover = rgba(0x3c783cff),
      .DialogSpeaker = rgba(0xb4ffb4ff),
      .DialogText = rgba(0x78dc78ff),
      .EndCardBG = rgba(0x000000fa),
      .EndCardText = rgba(0x78dc78ff),
      .CursorColor = rgba(0x78dc78ff),
      .HotspotOutline = rgba(0x3c783cff),
      .SceneBackdrop = rgba(0x080c08ff),
      .TopBarBG = rgba(0x001200ff),
      .TopBarText = rgba(0x78dc78ff),
      .TopBarAccent = rgba(0xdcdc64ff),
      .ChatLogBG = rgba(0x000c00e6),
      .ChatLogPrompt = rgba(0xdcdc64ff),
      .ChatLogResponse = rgba(0x78dc78ff),
      .ChatLogSystem = rgba(0x3c783cff),
      .CharacterPanelBG = rgba(0x000a00c8),
      .CharacterPanelBorder = rgba(0x78dc78ff),
      .CharacterPanelTitle = rgba(0xdcdc64ff),
  };
}

}  // namespace tolvane
