// Named palettes: every colour the widgets and the frame loop paint with.
//
// An absent colour is tolerated everywhere: an absent SceneBackdrop means no backdrop fill, text
// in an absent colour is drawn white, and any other fill or outline whose colour is absent is
// skipped (nothing is painted), so a game theme may leave out what its interface never shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/color.h"

namespace tolvane {

class Game;

using OptColor = std::optional<Color>;

// A colour written as 0xrrggbbaa, stored as given (premultiplied).
constexpr Color rgba(uint32_t v) {
  return Color{static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
               static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}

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

// Registers the four presets in order, skipping a name the registry already holds.
void RegisterPresetThemes(Game& g);
Theme classicVerbixTheme();
Theme pennetCoinTheme();
Theme paperNotebookTheme();
Theme terminalGreenTheme();

}  // namespace tolvane
