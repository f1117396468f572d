/*
 * Shows one line of text, in which a flash message takes the place of the hover hint. Tick empties
 * the flash string when its time is up, and Draw goes by that string alone, not by the timer.
 */
#include "engine/widget/status_line.h"

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/i18n/font.h"

namespace tolvane {

void StatusLine::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  // Only a running timer is counted, so the flash is cleared once, on the update that brings it to
  // 0 or below.
  if (g.rt().hud.flashTimer > 0) {
    g.rt().hud.flashTimer -= ctx.DT;
    if (g.rt().hud.flashTimer <= 0) g.rt().hud.flash.clear();
  }
}

int StatusLine::textX(int tw, int screenW) const {
  const int edge = Panel ? 4 : 2;
  switch (Align) {
    case AlignLeft:
      return edge;
    // On a screen 320 wide, a text of 50 without a panel starts at 268.
    case AlignRight:
      return screenW - tw - edge;
    default:
      return (screenW - tw) / 2;
  }
}

Rectangle StatusLine::panelAt(int x, int tw) const {
  return Rectangle{double(x - 1), double(Y), double(tw + 4), 15};
}

void StatusLine::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  const tolvane::Theme th = g.Theme();
  const int w = ScreenWidth == 0 ? g.Width : ScreenWidth;
  const bool flashing = !g.rt().hud.flash.empty();
  const std::string text = flashing ? g.rt().hud.flash : g.HoverHint();
  if (text.empty()) return;
  const int tw = TextWidth(text);
  if (Panel) fillRectIf(dst, panelAt(textX(tw, w), tw), th.PanelBG);
  g.DrawText(dst, text, textX(tw, w), Y, flashing ? th.FlashText : th.StatusText);
}

}  // namespace tolvane
