// Where the logical screen shows in a window: scaled as large as fits with its aspect kept,
// centred between black bars, nearest sampled. The drawing and the pointer use the same rule, so
// a click lands on the logical pixel shown under it.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/gfx/image.h"

namespace tolvane {

struct Viewport {
  int X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const Viewport&) const = default;
};

// The rectangle of a w x h window that shows an lw x lh screen: full width with bars above and
// below when the window is taller than the screen's aspect, full height with bars left and
// right when it is wider; the scaled side rounds down and the bars split evenly.
Viewport FitViewport(int w, int h, int lw, int lh);

// The logical pixel shown at window pixel (x, y); positions in the bars clamp to the nearest edge.
std::pair<int, int> WindowToLogical(const Viewport& v, int lw, int lh, int x, int y);

// Copies `src` nearest-scaled into the viewport of a 32-bit destination (`pitch` bytes a row);
// with swapRB the destination's bytes are B, G, R, X. Pixels outside the viewport are untouched.
// Window pixel (x, y) shows the source pixel its centre falls in, as WindowToLogical says.
void ScaleInto(const Image& src, uint8_t* dst, int pitch, const Viewport& v, bool swapRB);
// The same for the source rows firstRow to lastRow only; returns the window rows it wrote,
// [first, end), or {0, 0} for none.
std::pair<int, int> ScaleRowsInto(const Image& src, uint8_t* dst, int pitch, const Viewport& v,
                                  bool swapRB, int firstRow, int lastRow);

// The window size closest to w x h that keeps the screen's aspect, following the side the user
// changed most since prevW x prevH.
std::pair<int, int> KeepAspect(int w, int h, int prevW, int prevH, int lw, int lh);

}  // namespace tolvane
