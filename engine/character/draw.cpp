#include "engine/character/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/character/runtime.h"

namespace tolvane {

namespace {

constexpr Color kTrousers{40, 50, 90, 255};
constexpr Color kOutline{20, 20, 30, 255};
constexpr Color kFace{245, 200, 155, 255};

// The figures are laid out in double and handed to the drawing calls as 32-bit floats.
double f32(double v) {
  return static_cast<double>(static_cast<float>(v));
}

// One shape of a figure, its coordinates already rounded to float.
struct shape {
  enum Kind { Rect, Outline, Circle } kind;
  double a, b, c, d;  // x, y, w, h; or cx, cy, r
  Color col;
};

}  // namespace

struct FigureCache::Shapes {
  shape shapes[8];
  int n = 0;
  void rect(double x, double y, double w, double h, Color c) {
    shapes[n++] = {shape::Rect, f32(x), f32(y), f32(w), f32(h), c};
  }
  void outline(double x, double y, double w, double h, Color c) {
    shapes[n++] = {shape::Outline, f32(x), f32(y), f32(w), f32(h), c};
  }
  void circle(double cx, double cy, double r, Color c) {
    shapes[n++] = {shape::Circle, f32(cx), f32(cy), f32(r), 0, c};
  }
};

namespace {

using figure = FigureCache::Shapes;

void paint(Image& dst, const shape& s) {
  switch (s.kind) {
    case shape::Rect:
      dst.FillRect(s.a, s.b, s.c, s.d, s.col, false);
      break;
    case shape::Outline:
      dst.StrokeRect(s.a, s.b, s.c, s.d, f32(1), s.col, false);
      break;
    case shape::Circle:
      dst.FillCircle(s.a, s.b, s.c, s.col, true);
      break;
  }
}

void paint(Image& dst, const figure& f) {
  for (int i = 0; i < f.n; ++i) paint(dst, f.shapes[i]);
}

figure humanoid(double x, double y, double w, double h, Color body) {
  const double headR = 0.14 * h;
  const double headCY = y + 1 + headR;
  const double pantsTop = y + 0.62 * h;
  const double pantsH = h - (pantsTop - y) - 1;
  const double legW = 0.36 * w;
  const double torsoTop = headCY + headR;
  const double torsoH = pantsTop - torsoTop;
  const double footH = 2;

  figure f;
  f.rect(x + 0.08 * w, pantsTop, legW, pantsH, kTrousers);
  f.rect(x + 0.56 * w, pantsTop, legW, pantsH, kTrousers);
  f.rect(x, torsoTop, w, torsoH, body);
  f.outline(x, torsoTop, w, torsoH, kOutline);
  f.circle(x + 0.5 * w, headCY, headR, kFace);
  f.rect(x + 0.05 * w, y + h - 2, legW + 2, footH, kOutline);
  f.rect(x + 0.55 * w, y + h - 2, legW + 2, footH, kOutline);
  return f;
}

figure quadruped(double x, double y, double w, double h, Color body) {
  const double headR = 0.3 * h;
  const double bodyY = y + headR;
  const double bodyH = 0.65 * h;
  const double headCX = x + w - headR;
  const double headCY = y + 0.5 * h;
  const double legW = 0.07 * w;
  const Color dark{static_cast<uint8_t>(body.R / 2), static_cast<uint8_t>(body.G / 2),
                   static_cast<uint8_t>(body.B / 2), 255};

  figure f;
  f.rect(x, bodyY, 0.78 * w, bodyH, body);
  f.circle(headCX, headCY, headR, body);
  f.rect(headCX - 0.7 * headR, y, legW, headR, body);
  f.rect(headCX + 0.4 * headR, y, legW, headR, body);
  f.circle(headCX + 0.25 * headR, headCY - 1, 1.2, kOutline);
  f.rect(x - 0.04 * w, bodyY + 1, 0.08 * w, 2, dark);
  f.rect(x + 0.1 * w, y + h - 3, legW, 3, dark);
  f.rect(x + 0.55 * w, y + h - 3, legW, 3, dark);
  return f;
}

// Whole pixels that may be touched by a shape; a pixel of margin round each.
IntRect reach(const shape& s) {
  auto lo = [](double v) { return static_cast<int>(std::clamp(std::floor(v) - 1, -1e6, 1e6)); };
  auto hi = [](double v) { return static_cast<int>(std::clamp(std::ceil(v) + 1, -1e6, 1e6)); };
  if (s.kind == shape::Circle) {
    const double r = std::fabs(s.c);
    return {lo(s.a - r), lo(s.b - r), hi(s.a + r), hi(s.b + r)};
  }
  return {lo(std::min(s.a, s.a + s.c)), lo(std::min(s.b, s.b + s.d)), hi(std::max(s.a, s.a + s.c)),
          hi(std::max(s.b, s.b + s.d))};
}

uint32_t packed(Color c) {
  return uint32_t(c.R) | uint32_t(c.G) << 8 | uint32_t(c.B) << 16 | uint32_t(c.A) << 24;
}

uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

}  // namespace

void drawHumanoidPlaceholder(Image& dst, double x, double y, double w, double h, Color body) {
  paint(dst, humanoid(x, y, w, h, body));
}

void drawQuadrupedPlaceholder(Image& dst, double x, double y, double w, double h, Color body) {
  paint(dst, quadruped(x, y, w, h, body));
}

size_t FigureCache::keyHash::operator()(const key& k) const {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (uint64_t v : {k.x, k.y, k.w, k.h, uint64_t(k.body), uint64_t(uint32_t(k.dstW)),
                     uint64_t(uint32_t(k.dstH)), uint64_t(uint32_t(k.kind))}) {
    h = (h ^ v) * 0x100000001b3ULL;
    h ^= h >> 29;
  }
  return static_cast<size_t>(h);
}

void FigureCache::NextFrame() {
  ++frame_;
  // Enough for every figure of a busy scene; beyond it, the figures of walks long finished go.
  constexpr size_t keep = 256;
  // A picture not drawn for a second is of a figure that moved on or a menu that closed: kept,
  // the backdrops of every place a menu ever opened would pile up. Seen again, it bakes again.
  constexpr uint64_t maxAge = 60;
  if (entries_.size() > keep) {
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.lastUsed + 1 < frame_; });
  } else if (frame_ % maxAge == 0) {
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.lastUsed + maxAge < frame_; });
  }
}

void FigureCache::Draw(Image& dst, bool animal, double x, double y, double w, double h,
                       Color body) {
  const key k{bits(x),      bits(y),     bits(w),      bits(h),
              packed(body), dst.Width(), dst.Height(), animal ? 1 : 0};
  draw(dst, k, animal ? quadruped(x, y, w, h, body) : humanoid(x, y, w, h, body));
}

void FigureCache::Circle(Image& dst, double cx, double cy, double r, Color c) {
  Shapes f;
  f.shapes[f.n++] = {shape::Circle, cx, cy, r, 0, c};  // as given, like a direct FillCircle
  draw(dst, key{bits(cx), bits(cy), bits(r), 0, packed(c), dst.Width(), dst.Height(), 2}, f);
}

void FigureCache::draw(Image& dst, const key& k, const Shapes& f) {
  auto [it, fresh] = entries_.try_emplace(k);
  entry& e = it->second;
  e.lastUsed = frame_;
  if (fresh) {
    paint(dst, f);
    return;
  }
  if (!e.baked) bake(e, dst, f);
  if (e.exact) {
    if (!e.pic.Empty()) dst.DrawImage(e.pic, Geo{1, 1, double(e.ox), double(e.oy)});
    return;
  }
  paint(dst, f);
}

// Each shape is drawn alone on a clear canvas of the target's size (so every coordinate and
// every clip is the target's own) to learn what it lays on each pixel. A pixel that some shape
// covers opaquely ends the same over any background: the picture holds its final value. A pixel
// that exactly one shape covers translucently holds that shape's colour, and copying it over a
// background composites it just as the shape would. More than one translucent layer without an
// opaque one below cannot be held in one pixel.
void FigureCache::bake(entry& e, const Image& dst, const Shapes& f) {
  e.baked = true;
  int x0 = dst.Width(), y0 = dst.Height(), x1 = 0, y1 = 0;
  for (int i = 0; i < f.n; ++i) {
    const IntRect r = reach(f.shapes[i]);
    x0 = std::min(x0, std::max(r.X0, 0));
    y0 = std::min(y0, std::max(r.Y0, 0));
    x1 = std::max(x1, std::min(r.X1, dst.Width()));
    y1 = std::max(y1, std::min(r.Y1, dst.Height()));
  }
  e.exact = true;
  if (x1 <= x0 || y1 <= y0) return;  // wholly off the target
  const int bw = x1 - x0, bh = y1 - y0;
  if (canvas_.Width() != dst.Width() || canvas_.Height() != dst.Height()) {
    canvas_ = Image(dst.Width(), dst.Height());
  }
  const Color clear{0, 0, 0, 0};
  std::vector<uint8_t> layers(size_t(bw) * bh, 0);  // translucent layers since the last opaque
  std::vector<uint8_t> opaque(size_t(bw) * bh, 0);
  for (int i = 0; i < f.n; ++i) {
    Image view = canvas_.Sub(x0, y0, bw, bh);
    view.Fill(clear);
    paint(canvas_, f.shapes[i]);
    for (int py = 0; py < bh; ++py) {
      for (int px = 0; px < bw; ++px) {
        const Color c = view.At(px, py);
        if (c == clear) continue;
        const size_t at = size_t(py) * bw + px;
        if (c.A == 255) {
          opaque[at] = 1;
          layers[at] = 0;
        } else if (!opaque[at]) {
          layers[at]++;
        }
      }
    }
  }
  // The whole figure on the clear canvas: each pixel's final value, or its one layer.
  Image view = canvas_.Sub(x0, y0, bw, bh);
  view.Fill(clear);
  paint(canvas_, f);
  for (size_t at = 0; at < layers.size(); ++at) {
    if (!opaque[at] && layers[at] > 1) {
      e.exact = false;
      return;
    }
  }
  // Only the painted part is kept: clear pixels would cost a copy and paint nothing.
  int tx0 = bw, ty0 = bh, tx1 = 0, ty1 = 0;
  for (int py = 0; py < bh; ++py) {
    for (int px = 0; px < bw; ++px) {
      if (view.At(px, py) == clear) continue;
      tx0 = std::min(tx0, px);
      ty0 = std::min(ty0, py);
      tx1 = std::max(tx1, px + 1);
      ty1 = std::max(ty1, py + 1);
    }
  }
  if (tx1 > tx0) e.pic = view.Sub(tx0, ty0, tx1 - tx0, ty1 - ty0).Clone();
  e.ox = x0 + tx0;
  e.oy = y0 + ty0;
  ++baked_;
}

const Image& MirrorCache::Mirrored(const Image& src) {
  const key k{reinterpret_cast<uintptr_t>(src.PixelsId()), reinterpret_cast<uintptr_t>(src.Row(0)),
              src.Width(), src.Height()};
  entry& e = entries_[k];
  e.lastUsed = frame_;
  if (e.source.PixelsId() == nullptr && !src.Empty()) {
    e.source = src;
    e.flipped = Image(src.Width(), src.Height());
    const size_t row = static_cast<size_t>(src.Width());
    for (int y = 0; y < src.Height(); ++y) {
      const uint32_t* in = reinterpret_cast<const uint32_t*>(src.Row(y));
      uint32_t* out = reinterpret_cast<uint32_t*>(e.flipped.Row(y));
      for (size_t x = 0; x < row; ++x) out[x] = in[row - 1 - x];
    }
  }
  return e.flipped;
}

void MirrorCache::NextFrame() {
  ++frame_;
  std::erase_if(entries_, [&](const auto& kv) { return kv.second.lastUsed + 1 < frame_; });
}

}  // namespace tolvane
