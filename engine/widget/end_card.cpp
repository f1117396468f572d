/*
 * Shows the end text over the whole screen for as long as hud.endCard is not empty, and carries
 * out the card's offer. Tick swallows both mouse buttons even when nothing is offered, then quits
 * or restarts if a left click or Escape came. Draw breaks the text up through Lines, centres the
 * block and puts HintLine's text near the bottom.
 */
#include "engine/widget/end_card.h"

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/i18n/font.h"

namespace tolvane {

namespace {

// Kept clear at both sides by a line that has to be broken.
constexpr int kMargin = 8;

const Text kHintQuit{{"en", "Esc or click: quit"}, {"hu", "Esc vagy kattintás: kilépés"}};
const Text kHintRestart{{"en", "Esc or click: play again"},
                        {"hu", "Esc vagy kattintás: újrakezdés"}};
const EngineTextEntry quitEntry{"engine/end-card/quit", kHintQuit};
const EngineTextEntry restartEntry{"engine/end-card/restart", kHintRestart};

}  // namespace

// Splits at line breaks first, then wraps each piece by itself. On a width of 320, a piece 310
// wide stays whole, while one 330 wide is wrapped to 304. "A\n\nB" gives three lines, the middle
// one blank, and a trailing break adds a blank last line.
std::vector<std::string> EndCard::Lines(const std::string& text, int width) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    if (line.empty()) {
      out.push_back(line);  // a blank line stays a blank line
    } else {
      const int room = TextWidth(line) <= width ? width : width - 2 * kMargin;
      for (std::string& part : WrapText(line, room)) out.push_back(std::move(part));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string EndCard::HintLine(const TextOverrides& words) const {
  // A given Hint wins even when empty, and Draw then shows none.
  if (Hint) return Hint->String();
  switch (Offer) {
    case EndCardOffersQuit:
      return words(kHintQuit).String();
    case EndCardOffersRestart:
      return words(kHintRestart).String();
    default:
      return "";
  }
}

void EndCard::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  if (g.rt().hud.endCard.empty()) return;
  // Read before the clicks are consumed below, or the click would be lost. With nothing offered,
  // Escape is not claimed.
  const bool taken =
      Offer != EndCardOffersNothing && (g.Input.LeftClicked() || g.Input.ClaimKey(Key::Escape));
  g.Input.ConsumeLeft();
  g.Input.ConsumeRight();
  if (!taken) return;
  if (Offer == EndCardOffersQuit) {
    g.Quit();
  } else if (Offer == EndCardOffersRestart) {
    g.Restart();
  }
}

void EndCard::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  const std::string& text = g.rt().hud.endCard;
  // The options screen, opened from a menu on the card, is drawn below the curtain.
  if (text.empty() || g.rt().options.open) return;
  const tolvane::Theme th = g.Theme();
  fillRectIf(dst, Rectangle{0, 0, double(g.Width), double(g.Height)}, th.EndCardBG);
  const std::vector<std::string> lines = Lines(text, g.Width);
  // One line sits where it always did; more are spread evenly above and below it.
  const int top = g.Height / 2 - 8 - (static_cast<int>(lines.size()) - 1) * GlyphH / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    g.DrawText(dst, lines[i], (g.Width - TextWidth(lines[i])) / 2,
               top + static_cast<int>(i) * GlyphH, th.EndCardText);
  }
  // Without an offer even a given Hint stays undrawn.
  if (Offer == EndCardOffersNothing) return;
  const std::string hint = HintLine(g.EngineWords);
  if (!hint.empty()) {
    g.DrawText(dst, hint, (g.Width - TextWidth(hint)) / 2, g.Height - GlyphH - 6, th.EndCardText);
  }
}

}  // namespace tolvane
