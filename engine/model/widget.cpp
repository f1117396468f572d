/*
 * Paints a shape only when its optional colour holds a value, so callers need no check of their
 * own; outlines are one pixel thick.
 */
#include "engine/model/widget.h"

namespace tolvane {

void fillRectIf(Image& dst, const Rectangle& r, const std::optional<Color>& c) {
  if (c) dst.FillRect(r.X, r.Y, r.W, r.H, *c);
}

void strokeRectIf(Image& dst, const Rectangle& r, const std::optional<Color>& c) {
  if (c) dst.StrokeRect(r.X, r.Y, r.W, r.H, 1, *c);
}

void fillDiscIf(Image& dst, double cx, double cy, double r, const std::optional<Color>& c) {
  if (c) dst.FillCircle(cx, cy, r, *c, true);
}

}  // namespace tolvane
