// The player's options over the game, opened by an Escape nothing else took (a gamepad's Start
// arrives as that Escape): music and sound volume, text speed, lines that wait for a click, the
// hotspots outlined while a key is held (drawn here too), fullscreen, the game's language when it
// has more than one, speech. Up and Down pick a row, Left and Right change it within its range,
// Enter goes round, Escape or the last row closes; a click on a row picks it and goes round. While
// it is open the game's time stands still. Each change is stored at once.
#pragma once

#include <string>
#include <vector>

#include "engine/model/widget.h"
#include "platform/gfx/image.h"
#include "platform/window/backend.h"
#include "platform/window/key.h"

namespace tolvane {

struct Options {
  std::string Name;
  ConditionPtr When;
  int Row = 0;  // the row picked while open

  void Tick(UICtx& ctx);
  void Draw(Image& dst, UICtx& ctx);
  // Nothing of the story: it only changes the player's settings.
  void Describe(WidgetVisitor&) const {}
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerMenu; }
  bool TicksDuringScript() const { return true; }

  // The rows as drawn, in the current language: "Music: 100%", ..., "Close".
  static std::vector<std::string> RowTexts(const Game& g);
  // The panel's rectangle of that many rows on a w x h screen, and the row under a point, or -1.
  static Rectangle Panel(int w, int h, int rows);
  static int RowAt(int w, int h, int rows, Point p);
  // The hotspots are outlined now: the player holds the key or the button, and wants it.
  static bool Highlighting(const Game& g);
};

// Held to outline every hotspot that can be pointed at.
inline constexpr Key kHighlightKey = Key::H;
inline constexpr PadButton kHighlightButton = PadButton::Y;

// Opens the screen when Escape is still unclaimed after the widgets ticked, for a game that
// offers it; true when it did. Only while no action runs: there Escape always did nothing, and
// recorded sessions press it there.
bool OpenOptionsOnEscape(Game& g);
// Opens the screen at its first row, for a game that offers it (a title menu's row); true when
// it did.
bool OpenOptions(Game& g);

}  // namespace tolvane
