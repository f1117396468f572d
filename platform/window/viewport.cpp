#include "platform/window/viewport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tolvane {

namespace {

// Source index shown at offset k of a span of n destination pixels over m source pixels: the
// one whose cell holds the destination pixel's centre, floor((k + 0.5) * m / n).
int sourceIndex(long long k, int m, int n) {
  const long long num = (2 * k + 1) * m, den = 2LL * n;
  return static_cast<int>(num >= 0 ? num / den : -((-num + den - 1) / den));
}

}  // namespace

Viewport FitViewport(int w, int h, int lw, int lh) {
  if (w <= 0 || h <= 0 || lw <= 0 || lh <= 0) return {};
  // The same arithmetic as SDL's logical size, so the picture sits where it always did.
  const float want = static_cast<float>(lw) / static_cast<float>(lh);
  const float real = static_cast<float>(w) / static_cast<float>(h);
  if (std::fabs(want - real) < 0.0001f) return {0, 0, w, h};
  if (want > real) {
    const float scale = static_cast<float>(w) / static_cast<float>(lw);
    const int vh = std::max(1, static_cast<int>(std::floor(static_cast<float>(lh) * scale)));
    return {0, (h - vh) / 2, w, vh};
  }
  const float scale = static_cast<float>(h) / static_cast<float>(lh);
  const int vw = std::max(1, static_cast<int>(std::floor(static_cast<float>(lw) * scale)));
  return {(w - vw) / 2, 0, vw, h};
}

std::pair<int, int> WindowToLogical(const Viewport& v, int lw, int lh, int x, int y) {
  if (v.W <= 0 || v.H <= 0 || lw <= 0 || lh <= 0) return {0, 0};
  return {std::clamp(sourceIndex(x - v.X, lw, v.W), 0, lw - 1),
          std::clamp(sourceIndex(y - v.Y, lh, v.H), 0, lh - 1)};
}

std::pair<int, int> ScaleRowsInto(const Image& src, uint8_t* dst, int pitch, const Viewport& v,
                                  bool swapRB, int firstRow, int lastRow) {
  if (src.Empty() || v.W <= 0 || v.H <= 0 || firstRow > lastRow) return {0, 0};
  const int lw = src.Width(), lh = src.Height();
  std::vector<int> cols(static_cast<size_t>(v.W));
  for (int i = 0; i < v.W; i++) cols[i] = sourceIndex(i, lw, v.W);
  int prevRow = -1, first = -1, end = -1;
  uint8_t* prevOut = nullptr;
  for (int j = 0; j < v.H; j++) {
    const int sy = sourceIndex(j, lh, v.H);
    if (sy < firstRow) continue;
    if (sy > lastRow) break;
    if (first < 0) first = v.Y + j;
    end = v.Y + j + 1;
    uint8_t* out = dst + static_cast<size_t>(v.Y + j) * pitch + static_cast<size_t>(v.X) * 4;
    if (sy == prevRow) {
      // Rows of one source row are alike: scale it once, copy it for the rest.
      std::memcpy(out, prevOut, static_cast<size_t>(v.W) * 4);
      continue;
    }
    const auto* in = reinterpret_cast<const uint32_t*>(src.Row(sy));
    auto* o = reinterpret_cast<uint32_t*>(out);
    if (swapRB) {
      for (int i = 0; i < v.W; i++) {
        const uint32_t p = in[cols[i]];
        // Memory order R G B A to B G R X: swap the first and third bytes. The colour is
        // premultiplied over black, so it shows opaque as it is.
        o[i] = 0xff000000u | (p & 0x0000ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
      }
    } else {
      for (int i = 0; i < v.W; i++) o[i] = in[cols[i]] | 0xff000000u;
    }
    prevRow = sy;
    prevOut = out;
  }
  return first < 0 ? std::pair{0, 0} : std::pair{first, end};
}

void ScaleInto(const Image& src, uint8_t* dst, int pitch, const Viewport& v, bool swapRB) {
  ScaleRowsInto(src, dst, pitch, v, swapRB, 0, src.Height() - 1);
}

std::pair<int, int> KeepAspect(int w, int h, int prevW, int prevH, int lw, int lh) {
  if (w <= 0 || h <= 0 || lw <= 0 || lh <= 0) return {w, h};
  if (static_cast<long long>(w) * lh == static_cast<long long>(h) * lw) return {w, h};
  auto round = [](long long num, long long den) { return static_cast<int>((num + den / 2) / den); };
  if (std::abs(w - prevW) * static_cast<long long>(lh) >=
      std::abs(h - prevH) * static_cast<long long>(lw)) {
    return {w, std::max(1, round(static_cast<long long>(w) * lh, lw))};
  }
  return {std::max(1, round(static_cast<long long>(h) * lw, lh)), h};
}

}  // namespace tolvane
