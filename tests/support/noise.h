// Premultiplied noise pictures for drawing tests: every compositing case shows in them.
#pragma once

#include <cstdint>

#include "platform/gfx/image.h"
#include "platform/sys/system.h"

namespace tolvane::testsupport {

// Mostly premultiplied colours, some "brighter than alpha", some clear, some opaque.
inline Image Noise(int w, int h, uint64_t seed, bool opaqueOnly = false) {
  Random r(seed);
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      auto a = static_cast<uint8_t>(opaqueOnly ? 255 : (r.Intn(4) == 0 ? 0 : r.Intn(256)));
      auto ch = [&] { return static_cast<uint8_t>(r.Intn(8) == 0 ? r.Intn(256) : r.Intn(a + 1)); };
      img.Set(x, y, Color{ch(), ch(), ch(), a});
    }
  }
  return img;
}

}  // namespace tolvane::testsupport
