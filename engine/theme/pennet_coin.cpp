// Deep violet panels with copper highlights.
#include "engine/theme/theme.h"

namespace tolvane {

// Builds the preset registered as "pennet-coin", setting every colour of Theme in the order the
// struct declares them. The selected verb and the selected inventory slot share one copper tone,
// and a lighter one is repeated for the top bar accent, the chat prompt and the character panel
// title. The dialog and the character panel have the same violet border. These values are separate
// literals, so a change to one has to be repeated by hand.
Theme pennetCoinTheme() {
  return Theme{
      .Name = "pennet-coin",
      .PanelBG = rgba(0x0f0a19ff),
      .StatusText = rgba(0xdcdcf0ff),
      .FlashText = rgba(0xffc864ff),
      .VerbButtonBG = rgba(0x281e46ff),
      .VerbButtonSelectedBG = rgba(0xaa6e3cff),
      .VerbButtonText = rgba(0xf0f0ffff),
      .InventorySlotBG = rgba(0x1e1432ff),
      .InventorySlotSelectedBG = rgba(0xaa6e3cff),
      .SpeechBubbleBG = rgba(0x0a0a14dc),
      .SpeechDefaultText = rgba(0xf0f0ffff),
      .DialogBG = rgba(0x0a0514f5),
      .DialogBorder = rgba(0x783cb4ff),
      .DialogChoiceBG = rgba(0x190f2dff),
      .DialogChoiceHover = rgba(0x3c2864ff),
      .DialogSpeaker = rgba(0xc8b4f0ff),
      .DialogText = rgba(0xf0f0ffff),
      .EndCardBG = rgba(0x000000f0),
      .EndCardText = rgba(0xdcc8ffff),
      .CursorColor = rgba(0xffc88cff),
      .HotspotOutline = rgba(0xc88cffb4),
      .SceneBackdrop = rgba(0x000000ff),
      .TopBarBG = rgba(0x0c0818ff),
      .TopBarText = rgba(0xd2c8f0ff),
      .TopBarAccent = rgba(0xffb46eff),
      .ChatLogBG = rgba(0x0a0814eb),
      .ChatLogPrompt = rgba(0xffb46eff),
      .ChatLogResponse = rgba(0xd2c8f0ff),
      .ChatLogSystem = rgba(0x9682beff),
      .CharacterPanelBG = rgba(0x080612b4),
      .CharacterPanelBorder = rgba(0x783cb4ff),
      .CharacterPanelTitle = rgba(0xffb46eff),
  };
}

}  // namespace tolvane
