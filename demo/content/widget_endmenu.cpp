/*
 * Runs and paints the three choices under the end card, doing nothing while that card is empty.
 * Tick checks the save slot once per appearance of the card, then turns keys or a click into one
 * pick and acts on it. Draw relies on the hasSave that Tick left, and both find the row under the
 * pointer through rowAt, so the highlight matches what a click picks.
 */
#include "demo/content/widget_endmenu.h"

#include <array>

#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/i18n/font.h"

namespace bogrevar {

using namespace tolvane;

namespace {

constexpr int kRowStep = 12;

// The first three values double as row indices from the top, so their order sets the order on
// screen.
enum Choice { ChoiceLoad, ChoiceRestart, ChoiceQuit, ChoiceNone };

std::string rowText(int i, bool hasSave) {
  switch (i) {
    case ChoiceLoad:
      return hasSave ? "F9: a mentett játék" : "F9: (nincs mentett játék)";
    case ChoiceRestart:
      return "Enter: új reggel";
    default:
      return "Esc: kilépés";
  }
}

int rowTop(const EndMenu& m, const Game& g, int i) {
  // With Top 0 and a Height of 200 the rows start at 116, 128 and 140.
  const int top = m.Top > 0 ? m.Top : g.Height / 2 - 8 + 24;
  return top + i * kRowStep;
}

// The row under p, or ChoiceNone; rows are as wide as their text, 11 pixels high.
int rowAt(const EndMenu& m, const Game& g, Point p) {
  for (int i = 0; i < 3; ++i) {
    const int tw = TextWidth(rowText(i, m.hasSave));
    // The hit box sits 2 pixels below the y the text is drawn at: a row at 116 takes 118 up to,
    // not including, 129.
    const int x = (g.Width - tw) / 2, y = rowTop(m, g, i) + 2;
    if (p.X >= x && p.X < x + tw && p.Y >= y && p.Y < y + 11) return i;
  }
  return ChoiceNone;
}

}  // namespace

void EndMenu::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  if (View(g).EndCard().empty()) {
    // Lets the next end card read the slot afresh.
    shown = false;
    return;
  }
  if (!shown) {
    shown = true;
    hasSave = slotInfo(g, 1).Exists;
  }
  int pick = ChoiceNone;
  if (g.Input.ClaimKey(Key::F9)) pick = ChoiceLoad;
  // Later checks overwrite earlier ones, so Escape beats Enter and F9 within one tick, and a click
  // on a row beats them all.
  if (g.Input.ClaimKey(Key::Enter) || g.Input.ClaimKey(Key::KPEnter)) pick = ChoiceRestart;
  if (g.Input.ClaimKey(Key::Escape)) pick = ChoiceQuit;
  if (g.Input.LeftClicked()) {
    // Used up even when it misses the rows; a key's pick then stands.
    g.Input.ConsumeLeft();
    const auto [x, y] = g.Input.Pos();
    const int row = rowAt(*this, g, {double(x), double(y)});
    if (row != ChoiceNone) pick = row;
  }
  if (g.Input.RightClicked()) g.Input.ConsumeRight();
  switch (pick) {
    case ChoiceLoad:
      // Without a save the choice does nothing, and the menu stays up.
      if (hasSave) g.LoadLater(1);
      break;
    case ChoiceRestart:
      g.Restart();
      break;
    case ChoiceQuit:
      g.Quit();
      break;
    default:
      break;
  }
}

void EndMenu::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  if (View(g).EndCard().empty()) return;
  const Theme th = g.Theme();
  const auto [px, py] = g.Input.Pos();
  const int hover = rowAt(*this, g, {double(px), double(py)});
  for (int i = 0; i < 3; ++i) {
    const std::string text = rowText(i, hasSave);
    const int tw = TextWidth(text);
    const int x = (g.Width - tw) / 2, y = rowTop(*this, g, i);
    const bool usable = i != ChoiceLoad || hasSave;
    std::optional<Color> c = usable ? th.StatusText : th.ChatLogSystem;
    if (usable && i == hover) c = th.EndCardText;
    g.DrawText(dst, text, x, y, c);
  }
}

}  // namespace bogrevar
