#include "engine/character/draw.h"

#include <algorithm>

#include "engine/character/runtime.h"
#include "engine/core/game.h"

namespace tolvane {

namespace {

constexpr Color kTrousers{40, 50, 90, 255};
constexpr Color kOutline{20, 20, 30, 255};
constexpr Color kFace{245, 200, 155, 255};
constexpr Color kDefaultBody{200, 200, 200, 255};

// The figures are laid out in double and handed to the drawing calls as 32-bit floats.
double f32(double v) {
  return static_cast<double>(static_cast<float>(v));
}

void rect(Image& dst, double x, double y, double w, double h, Color c) {
  dst.FillRect(f32(x), f32(y), f32(w), f32(h), c, false);
}

void circle(Image& dst, double cx, double cy, double r, Color c) {
  dst.FillCircle(f32(cx), f32(cy), f32(r), c, true);
}

}  // namespace

void drawHumanoidPlaceholder(Image& dst, double x, double y, double w, double h, Color body) {
  const double headR = 0.14 * h;
  const double headCY = y + 1 + headR;
  const double pantsTop = y + 0.62 * h;
  const double pantsH = h - (pantsTop - y) - 1;
  const double legW = 0.36 * w;
  const double torsoTop = headCY + headR;
  const double torsoH = pantsTop - torsoTop;
  const double footH = 2;

  rect(dst, x + 0.08 * w, pantsTop, legW, pantsH, kTrousers);
  rect(dst, x + 0.56 * w, pantsTop, legW, pantsH, kTrousers);
  rect(dst, x, torsoTop, w, torsoH, body);
  dst.StrokeRect(f32(x), f32(torsoTop), f32(w), f32(torsoH), f32(1), kOutline, false);
  circle(dst, x + 0.5 * w, headCY, headR, kFace);
  rect(dst, x + 0.05 * w, y + h - 2, legW + 2, footH, kOutline);
  rect(dst, x + 0.55 * w, y + h - 2, legW + 2, footH, kOutline);
}

void drawQuadrupedPlaceholder(Image& dst, double x, double y, double w, double h, Color body) {
  const double headR = 0.3 * h;
  const double bodyY = y + headR;
  const double bodyH = 0.65 * h;
  const double headCX = x + w - headR;
  const double headCY = y + 0.5 * h;
  const double legW = 0.07 * w;
  const Color dark{static_cast<uint8_t>(body.R / 2), static_cast<uint8_t>(body.G / 2),
                   static_cast<uint8_t>(body.B / 2), 255};

  rect(dst, x, bodyY, 0.78 * w, bodyH, body);
  circle(dst, headCX, headCY, headR, body);
  rect(dst, headCX - 0.7 * headR, y, legW, headR, body);
  rect(dst, headCX + 0.4 * headR, y, legW, headR, body);
  circle(dst, headCX + 0.25 * headR, headCY - 1, 1.2, kOutline);
  rect(dst, x - 0.04 * w, bodyY + 1, 0.08 * w, 2, dark);
  rect(dst, x + 0.1 * w, y + h - 3, legW, 3, dark);
  rect(dst, x + 0.55 * w, y + h - 3, legW, 3, dark);
}

void drawCharacter(Image& dst, Game& g, const runtimeChar& c) {
  const double w = c.def.W == 0 ? 24 : c.def.W;
  const double h = c.def.H == 0 ? 56 : c.def.H;
  const double x = c.pos.X - w / 2;
  const double y = c.pos.Y - h;

  // Asked before fetching: a missing sprite shows the loader's placeholder on its first draw
  // and the figure from then on.
  if (!c.def.Sprite.empty() && !g.loaded->isPlaceholder(c.def.Sprite)) {
    const Image& img = g.loaded->image(*g.AssetManager, c.def.Sprite);
    IntRect fr;
    if (c.currentFrameRect(fr)) {
      const int x0 = std::max(fr.X0, 0), y0 = std::max(fr.Y0, 0);
      const int x1 = std::min(fr.X1, img.Width()), y1 = std::min(fr.Y1, img.Height());
      if (x1 > x0 && y1 > y0) {
        const int iw = x1 - x0, ih = y1 - y0;
        dst.DrawImage(img.Sub(x0, y0, iw, ih), Geo{w / iw, h / ih, x, y});
        return;
      }
    }
    if (!img.Empty()) {
      dst.DrawImage(img, Geo{w / img.Width(), h / img.Height(), x, y});
      return;
    }
  }

  const Color body = c.def.SpeechColor.value_or(kDefaultBody);
  if (w > h) {
    drawQuadrupedPlaceholder(dst, x, y, w, h, body);
  } else {
    drawHumanoidPlaceholder(dst, x, y, w, h, body);
  }
}

std::vector<const runtimeChar*> sceneCharactersInDrawOrder(const Game& g) {
  std::vector<const runtimeChar*> out;
  for (const auto& [name, c] : g.chars) {
    if (g.CharacterInScene(name)) out.push_back(&c);
  }
  // Written out rather than std::stable_sort: it stays well defined for any Y, NaN included.
  for (size_t i = 1; i < out.size(); ++i) {
    for (size_t j = i; j > 0 && out[j - 1]->pos.Y > out[j]->pos.Y; --j) {
      std::swap(out[j - 1], out[j]);
    }
  }
  return out;
}

void drawSceneCharacters(Image& dst, Game& g) {
  for (const runtimeChar* c : sceneCharactersInDrawOrder(g)) drawCharacter(dst, g, *c);
}

}  // namespace tolvane
