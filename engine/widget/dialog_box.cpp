/*
 * Walks the player through the open dialog: each left click advances a line, and after the last
 * one the offered choices appear as rows. LineIdx decides the phase: inside the range of
 * Node.Lines a line is shown, any other value means choices. Draw stores the row rectangles in
 * ChoiceHits and Tick tests clicks against them, so a choice can be clicked only once it has been
 * drawn. Row numbers are positions in the offered list, which resolveChoices maps to indices into
 * Node.Choices.
 */
#include "engine/widget/dialog_box.h"

#include <algorithm>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/dialog/runtime.h"
#include "engine/i18n/font.h"

namespace tolvane {

std::vector<int> DialogBox::resolveChoices(const UICtx& ctx) const {
  Game& g = *ctx.Game;
  if (!g.rt().dialogs.open) return {};
  return offeredChoices(g, g.rt().dialogs.open->Node);
}

Rectangle DialogBox::box(const Game& g) const {
  return Bounds.W == 0 ? Rectangle{0, 140, double(g.Width), 60} : Bounds;
}

bool DialogBox::chooseWithKeys(const UICtx& ctx, runtimeDialog& d) const {
  Game& g = *ctx.Game;
  // While a line is showing, digits and arrows stay unclaimed here.
  if (d.LineIdx >= 0 && d.LineIdx < static_cast<int>(d.Node.Lines.size())) return false;
  const std::vector<int> offered = resolveChoices(ctx);
  // Digits count offered rows, not the node's choices: with choices 0 and 2 offered, key 2 picks
  // offered[1], which is choice 2.
  for (int k = 0; k < 9 && k < static_cast<int>(offered.size()); ++k) {
    if (!g.Input.ClaimKey(static_cast<Key>(static_cast<int>(Key::Digit1) + k))) continue;
    pickChoice(g, offered[k]);
    return true;
  }
  // The arrows put the pointer on a row, so the row shows it and Enter (a click there) picks it.
  const int rows = static_cast<int>(std::min(d.ChoiceHits.size(), offered.size()));
  int dir = 0;
  if (g.Input.ClaimKey(Key::Down)) dir = 1;
  if (g.Input.ClaimKey(Key::Up)) dir = -1;
  if (dir == 0 || rows == 0) return false;
  int at = -1;
  for (int j = 0; j < rows; ++j) {
    if (d.ChoiceHits[j].Contains(g.Input.Point())) at = j;
  }
  // With no row under the pointer, Down starts at the first row and Up at the last. Adding rows
  // keeps the remainder positive: Up from row 0 of 3 gives (-1 + 3) % 3 = 2.
  const int next = at < 0 ? (dir > 0 ? 0 : rows - 1) : ((at + dir) % rows + rows) % rows;
  const Rectangle& r = d.ChoiceHits[next];
  g.Input.PointAt(static_cast<int>(r.X + r.W / 2), static_cast<int>(r.Y + r.H / 2));
  // False lets Tick go on to a click arriving in the same update.
  return false;
}

void DialogBox::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  if (!dialogActive(g)) return;
  runtimeDialog& d = *g.rt().dialogs.open;
  g.Input.ConsumeRight();
  if (chooseWithKeys(ctx, d)) return;
  if (!g.Input.LeftClicked()) return;
  g.Input.ConsumeLeft();

  const int lines = static_cast<int>(d.Node.Lines.size());
  if (d.LineIdx >= 0 && d.LineIdx < lines) {
    // The click that ends the last line only reveals the choices.
    if (++d.LineIdx == lines) {
      // With two lines the index goes 0, 1, then 2 == lines and so -1, which Tick and Draw both
      // read as the choice phase.
      d.LineIdx = -1;
      // Without old rectangles, a click before the next Draw finds no row.
      d.ChoiceHits.clear();
    }
    return;
  }

  const Point p = g.Input.Point();
  int hit = -1;
  for (size_t j = 0; j < d.ChoiceHits.size(); ++j) {
    if (d.ChoiceHits[j].Contains(p)) {
      hit = static_cast<int>(j);
      break;
    }
  }
  if (hit < 0) return;
  const std::vector<int> offered = resolveChoices(ctx);
  // The rows are those of the last frame; the offer may have changed since.
  if (hit >= static_cast<int>(offered.size())) return;
  pickChoice(g, offered[hit]);
}

void DialogBox::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  if (!dialogActive(g)) return;
  runtimeDialog& d = *g.rt().dialogs.open;
  const tolvane::Theme th = g.Theme();
  const Rectangle b = box(g);
  fillRectIf(dst, b, th.DialogBG);
  strokeRectIf(dst, b, th.DialogBorder);
  const int pad = padding(), lh = lineHeight();
  const int bx = static_cast<int>(b.X), by = static_cast<int>(b.Y);

  if (d.LineIdx >= 0 && d.LineIdx < static_cast<int>(d.Node.Lines.size())) {
    const DialogLine& l = d.Node.Lines[d.LineIdx];
    g.DrawText(dst, g.CharacterLabel(l.Speaker).String() + ":", bx + pad, by + 2, th.DialogSpeaker);
    const std::vector<std::string> rows =
        WrapText(l.Text.String(), static_cast<int>(b.W) - 2 * pad);
    for (size_t i = 0; i < rows.size(); ++i) {
      g.DrawText(dst, rows[i], bx + pad, by + 18 + static_cast<int>(i) * lh, th.DialogText);
    }
    return;
  }

  const std::vector<int> offered = resolveChoices(ctx);
  // Rebuilt in step with offered, so ChoiceHits[i] belongs to offered[i].
  d.ChoiceHits.clear();
  const Point p = g.Input.Point();
  for (size_t i = 0; i < offered.size(); ++i) {
    // A row is one pixel shorter than the line height: at the default 14, rows are 13 high and
    // start 4, 18 and 32 below the box's top.
    const Rectangle r{b.X + pad, b.Y + 4 + static_cast<double>(i) * lh, b.W - 2 * pad,
                      double(lh - 1)};
    d.ChoiceHits.push_back(r);
    fillRectIf(dst, r, r.Contains(p) ? th.DialogChoiceHover : th.DialogChoiceBG);
    g.DrawText(dst, d.Node.Choices[offered[i]].Text.String(), static_cast<int>(r.X) + 2,
               static_cast<int>(r.Y) - 1, th.DialogText);
  }
}

bool DialogBox::BlocksClickAt(Point p) const {
  return Bounds.W != 0 && Bounds.Contains(p);
}

}  // namespace tolvane
