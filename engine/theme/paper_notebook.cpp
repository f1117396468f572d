// Dark ink on cream paper.
#include "engine/theme/theme.h"

namespace tolvane {

// Builds the preset registered as "paper-notebook", with every colour of Theme set in declaration
// order. One dark ink serves the texts of the status line, verbs, speech, dialog and end card, as
// well as the cursor and both borders. A brown accent marks the speaker, the top bar accent, the
// chat prompt and the panel title. The panel and the scene backdrop use the same cream, so
// changing one alone makes them differ.
Theme paperNotebookTheme() {
  return Theme{
      .Name = "paper-notebook",
      .PanelBG = rgba(0xf5ebd2ff),
      .StatusText = rgba(0x32281eff),
      .FlashText = rgba(0xb43232ff),
      .VerbButtonBG = rgba(0xe1d7beff),
      .VerbButtonSelectedBG = rgba(0xb49650ff),
      .VerbButtonText = rgba(0x32281eff),
      .InventorySlotBG = rgba(0xe6dcc3ff),
      .InventorySlotSelectedBG = rgba(0xb49650ff),
      .SpeechBubbleBG = rgba(0xfffff5eb),
      .SpeechDefaultText = rgba(0x32281eff),
      .DialogBG = rgba(0xfaf0d7fa),
      .DialogBorder = rgba(0x32281eff),
      .DialogChoiceBG = rgba(0xebe1c8ff),
      .DialogChoiceHover = rgba(0xdcc8a0ff),
      .DialogSpeaker = rgba(0x78461eff),
      .DialogText = rgba(0x32281eff),
      .EndCardBG = rgba(0xf5ebd2f0),
      .EndCardText = rgba(0x32281eff),
      .CursorColor = rgba(0x32281eff),
      .HotspotOutline = rgba(0x78461ec8),
      .SceneBackdrop = rgba(0xf5ebd2ff),
      .TopBarBG = rgba(0xdccdaaff),
      .TopBarText = rgba(0x32281eff),
      .TopBarAccent = rgba(0x78461eff),
      .ChatLogBG = rgba(0xfaf0d7e6),
      .ChatLogPrompt = rgba(0x78461eff),
      .ChatLogResponse = rgba(0x32281eff),
      .ChatLogSystem = rgba(0x786e5aff),
      .CharacterPanelBG = rgba(0xfaf0d7c8),
      .CharacterPanelBorder = rgba(0x32281eff),
      .CharacterPanelTitle = rgba(0x78461eff),
  };
}

}  // namespace tolvane
