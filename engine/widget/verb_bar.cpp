/*
 * Lays the verbs out as a grid of buttons and makes a left click on one select its verb. Tick and
 * Draw both take their rectangles from buttons, so a click hits what is drawn; BlocksClickAt works
 * out its area from the settings alone.
 */
#include "engine/widget/verb_bar.h"

#include <algorithm>

#include "engine/core/game.h"
#include "engine/i18n/font.h"

namespace tolvane {

std::vector<verbButton> VerbBar::buttons(const UICtx& ctx) const {
  const Game& g = *ctx.Game;
  const int n = cols();
  const int ox = static_cast<int>(Origin.X), oy = static_cast<int>(Origin.Y);
  const int gx = static_cast<int>(Gap.X), gy = static_cast<int>(Gap.Y);
  std::vector<verbButton> out;
  out.reserve(g.VerbManager->order.size());
  int i = 0;
  for (const std::string& name : g.VerbManager->order) {
    const Verb& v = g.VerbManager->MustRef(name);
    // Fills row by row: with 2 columns the fifth verb, i of 4, lands in column 0 of row 2. cols
    // never gives less than 1, so the division holds.
    const int col = i % n, row = i / n;
    const int x = ox + col * (gx + Button.W);
    const int y = oy + row * (gy + Button.H);
    out.push_back({name, v.Label.String(),
                   Rectangle{double(x), double(y), double(Button.W), double(Button.H)}});
    ++i;
  }
  return out;
}

void VerbBar::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  if (!g.Input.LeftClicked()) return;
  const Point p = g.Input.Point();
  for (const verbButton& b : buttons(ctx)) {
    if (b.Bounds.Contains(p)) {
      g.SetSelectedVerb(b.Name);
      // Consumed so that the same click is not also taken as one on the scene.
      g.Input.ConsumeLeft();
      return;
    }
  }
}

void VerbBar::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  const tolvane::Theme th = g.Theme();
  const std::vector<verbButton> bs = buttons(ctx);
  if (PanelBG && !bs.empty()) {
    const double x0 = bs.front().Bounds.X, y0 = bs.front().Bounds.Y;
    double rx = x0, ry = y0;
    // Every button is looked at because the last row may be short: with 3 verbs in 2 columns the
    // right edge comes from the second button, not the last.
    for (const verbButton& b : bs) {
      rx = std::max(rx, b.Bounds.X + b.Bounds.W);
      ry = std::max(ry, b.Bounds.Y + b.Bounds.H);
    }
    fillRectIf(dst, Rectangle{x0 - 2, y0 - 2, rx - x0 + 4, ry - y0 + 4}, th.PanelBG);
  }
  for (const verbButton& b : bs) {
    const bool selected = b.Name == g.SelectedVerb();
    fillRectIf(dst, b.Bounds, selected ? th.VerbButtonSelectedBG : th.VerbButtonBG);
    g.DrawText(dst, b.Label, static_cast<int>(b.Bounds.X) + 2, static_cast<int>(b.Bounds.Y) - 1,
               th.VerbButtonText);
  }
}

bool VerbBar::BlocksClickAt(Point p) const {
  const int gx = static_cast<int>(Gap.X), gy = static_cast<int>(Gap.Y);
  // The gap after the last column is taken off again: 2 columns of 40 with a gap of 4 span 84. The
  // gaps between buttons block clicks too.
  const int w = cols() * (Button.W + gx) - gx;
  const int h = 2 * (Button.H + gy) - gy;
  return Rectangle{Origin.X, Origin.Y, double(w), double(h)}.Contains(p);
}

}  // namespace tolvane
