#include "engine/widget/speech_bubble.h"

#include <algorithm>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/i18n/font.h"

namespace tolvane {

namespace {

// A position as a whole pixel, whatever the double: the box is kept on the screen anyway, and far
// off it every value places it the same.
int pixel(double v) {
  constexpr double limit = 1 << 24;
  if (!(v > -limit)) return -static_cast<int>(limit);  // NaN included
  if (v > limit) return static_cast<int>(limit);
  return static_cast<int>(v);
}

}  // namespace

SpeechBubble::layout SpeechBubble::place(const Game& g) const {
  const int maxW = MaxWidth <= 0 ? 200 : MaxWidth;
  const int pad = Padding <= 0 ? 3 : Padding;
  layout out;
  out.pad = pad;
  out.lines = WrapText(g.rt().hud.speech.Text, maxW);
  int widest = 0;
  for (const std::string& l : out.lines) widest = std::max(widest, TextWidth(l));
  const int w = widest + 2 * pad;
  const int h = static_cast<int>(out.lines.size()) * GlyphH + 2 * pad;

  int cx = g.Width / 2;
  int cy = FallbackY == 0 ? 14 : FallbackY;
  if (auto it = g.rt().cast.chars.find(g.rt().hud.speech.Speaker); it != g.rt().cast.chars.end()) {
    const runtimeChar& c = it->second;
    // Above the figure as drawn (a record's H of 0 still stands 56 pixels tall, a room's depth
    // makes it smaller), not over it.
    cx = pixel(c.pos.X);
    cy = pixel(characterBox(g, c).Y) - OffsetY;
  }
  int x = cx - w / 2;
  int y = cy - h;
  if (x < 2) x = 2;
  if (x + w > g.Width - 2) x = g.Width - w - 2;
  if (y < 2) y = 2;
  out.box = Rectangle{double(x), double(y), double(w), double(h)};
  return out;
}

void SpeechBubble::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  if (!g.rt().hud.speech.Active) return;
  const tolvane::Theme th = g.Theme();
  const layout l = place(g);
  fillRectIf(dst, l.box, th.SpeechBubbleBG);
  std::optional<Color> col = th.SpeechDefaultText;
  if (const Character* c = g.CharacterManager->Find(g.rt().hud.speech.Speaker);
      c && c->SpeechColor && c->SpeechColor->A > 0) {
    col = c->SpeechColor;
  }
  const int x = static_cast<int>(l.box.X) + l.pad;
  const int y = static_cast<int>(l.box.Y) + l.pad;
  for (size_t i = 0; i < l.lines.size(); ++i) {
    g.DrawText(dst, l.lines[i], x, y + GlyphH * static_cast<int>(i) - 2, col);
  }
}

}  // namespace tolvane
