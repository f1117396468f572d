#include "engine/widget/end_card.h"

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/i18n/font.h"

namespace tolvane {

void EndCard::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  if (g.rt().hud.endCard.empty()) return;
  g.Input.ConsumeLeft();
  g.Input.ConsumeRight();
}

void EndCard::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  if (g.rt().hud.endCard.empty()) return;
  const tolvane::Theme th = g.Theme();
  fillRectIf(dst, Rectangle{0, 0, double(g.Width), double(g.Height)}, th.EndCardBG);
  g.DrawText(dst, g.rt().hud.endCard, (g.Width - TextWidth(g.rt().hud.endCard)) / 2,
             g.Height / 2 - 8, th.EndCardText);
}

}  // namespace tolvane
