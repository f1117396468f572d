#include "engine/scene/transition.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/gfx/image.h"

namespace tolvane {

namespace {
constexpr double fadeSeconds = 0.25;
}

void transition::start(std::function<void()> mid) {
  active = true;
  out = true;
  t = 0;
  duration = fadeSeconds;
  onMid = std::move(mid);
}

void transition::update(double dt) {
  if (!active) return;
  t += dt;
  if (t < duration) return;
  if (out) {
    // Taken out first so the callable is not destroyed while it runs.
    auto mid = std::move(onMid);
    onMid = nullptr;
    if (mid) mid();
    out = false;
    t = 0;
    return;
  }
  active = false;
}

void transition::draw(Image& dst, int w, int h) const {
  if (!active) return;
  double alpha;
  if (duration > 0) {
    alpha = out ? t / duration : 1 - t / duration;
  } else {
    alpha = out ? 1 : 0;  // a zero-length phase is already over
  }
  alpha = std::clamp(alpha, 0.0, 1.0);
  const auto a = static_cast<uint8_t>(alpha * 255);
  dst.FillRect(0, 0, w, h, Color{0, 0, 0, a}, false);
}

}  // namespace tolvane
