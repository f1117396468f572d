/*
 * Declares the Theme record and the functions that build the presets. Each builder returns a
 * complete Theme by value, and RegisterPresetThemes adds it to the game's manager unless its name
 * is taken.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/color.h"

namespace tolvane {

// A forward declaration is enough for the reference below and avoids including the game header.
class Game;

using OptColor = std::optional<Color>;

// A colour that is not set stays an empty optional, distinct from black.
struct Theme {
  std::string Name;
  OptColor PanelBG;
  OptColor StatusText;
  OptColor FlashText;
  OptColor VerbButtonBG;
  OptColor VerbButtonSelectedBG;
  OptColor VerbButtonText;
  OptColor InventorySlotBG;
  OptColor InventorySlotSelectedBG;
  OptColor SpeechBubbleBG;
  OptColor SpeechDefaultText;
  OptColor DialogBG;
  OptColor DialogBorder;
  OptColor DialogChoiceBG;
  OptColor DialogChoiceHover;
  OptColor DialogSpeaker;
  OptColor DialogText;
  OptColor EndCardBG;
  OptColor EndCardText;
  OptColor CursorColor;
  OptColor HotspotOutline;
  OptColor SceneBackdrop;
  OptColor TopBarBG;
  OptColor TopBarText;
  OptColor TopBarAccent;
  OptColor ChatLogBG;
  OptColor ChatLogPrompt;
  OptColor ChatLogResponse;
  OptColor ChatLogSystem;
  OptColor CharacterPanelBG;
  OptColor CharacterPanelBorder;
  OptColor CharacterPanelTitle;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "theme"; }
};

void RegisterPresetThemes(Game& g);
Theme classicVerbixTheme();
Theme pennetCoinTheme();
Theme paperNotebookTheme();
Theme terminalGreenTheme();

}  // namespace tolvane
