#include "engine/character/runtime.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tolvane {

namespace {

// Truncation towards zero that stays defined for coordinates beyond int and for NaN.
int truncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(std::trunc(v));
}

}  // namespace

bool runtimeChar::currentFrameRect(IntRect& out) const {
  if (currentClip.empty()) return false;
  auto it = def.Animations.find(currentClip);
  if (it == def.Animations.end()) return false;
  const std::vector<Rectangle>& frames = it->second.Frames;
  if (clipFrame < 0 || clipFrame >= static_cast<int>(frames.size())) return false;
  out = FramePixels(frames[clipFrame]);
  return true;
}

IntRect FramePixels(const Rectangle& r) {
  const int x0 = truncToInt(r.X), y0 = truncToInt(r.Y);
  const int x1 = truncToInt(r.X + r.W), y1 = truncToInt(r.Y + r.H);
  return IntRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

namespace {

// More whole frames than this in one tick only happens with a frame time so small that
// subtracting it may not change the elapsed time at all; the loop is then done in one step.
constexpr double kMaxFrameSteps = 1e6;

const char* directionName(Facing f) {
  switch (f) {
    case FacingUp:
      return "_up";
    case FacingLeft:
      return "_left";
    case FacingRight:
      return "_right";
    default:
      return "_down";
  }
}

// Facing follows the step being taken; a step mostly up or down faces that way, any other the
// side it goes to. Standing still keeps the last facing.
void updateFacing(runtimeChar& c) {
  if (!c.moving) return;
  const Point next = c.path.empty() ? c.target : c.path.front();
  const double dx = next.X - c.pos.X, dy = next.Y - c.pos.Y;
  if (!(std::fabs(dx) > 0 || std::fabs(dy) > 0)) return;  // no step, or not a number
  if (std::fabs(dy) > std::fabs(dx)) {
    c.facing = dy > 0 ? FacingDown : FacingUp;
  } else {
    c.facing = dx > 0 ? FacingRight : FacingLeft;
  }
}

}  // namespace

std::string directionalClip(const Character& def, const std::string& state, Facing f,
                            bool& mirrored) {
  mirrored = false;
  std::string name = state + directionName(f);
  if (def.Animations.contains(name)) return name;
  if (f == FacingLeft && def.MirrorLeft) {
    name = state + directionName(FacingRight);
    if (def.Animations.contains(name)) {
      mirrored = true;
      return name;
    }
  }
  if (def.Animations.contains(state)) return state;
  return "";
}

void tickAnimation(runtimeChar& c, double dt, bool speaking) {
  updateFacing(c);
  static const std::vector<std::string> walking{"walk", "idle"}, talking{"talk", "idle", "walk"},
      standing{"idle", "walk"};
  const std::vector<std::string>& states = c.moving ? walking : speaking ? talking : standing;
  std::string desired;
  bool mirrored = false;
  // Many figures have no clip at all: nothing to look up.
  for (size_t i = 0; i < states.size() && !c.def.Animations.empty(); ++i) {
    desired = directionalClip(c.def, states[i], c.facing, mirrored);
    if (!desired.empty()) break;
  }
  auto it = c.def.Animations.find(desired);
  if (it == c.def.Animations.end() || it->second.Frames.empty() || !(it->second.FrameTime > 0)) {
    c.currentClip.clear();
    c.clipMirrored = false;
    c.clipElapsed = 0;
    c.clipFrame = 0;
    return;
  }
  const AnimationClip& clip = it->second;
  if (c.currentClip != desired || c.clipMirrored != mirrored) {
    c.currentClip = desired;
    c.clipMirrored = mirrored;
    c.clipElapsed = 0;
    c.clipFrame = 0;
  }
  c.clipElapsed += dt;
  const int n = static_cast<int>(clip.Frames.size());
  if (clip.Loop && c.clipElapsed / clip.FrameTime > kMaxFrameSteps) {
    const double steps = std::floor(c.clipElapsed / clip.FrameTime);
    c.clipElapsed = std::fmod(c.clipElapsed, clip.FrameTime);
    const long long start = std::clamp(c.clipFrame, 0, n - 1);
    c.clipFrame = static_cast<int>((start + static_cast<long long>(std::fmod(steps, n))) % n);
    return;
  }
  while (c.clipElapsed >= clip.FrameTime) {
    c.clipElapsed -= clip.FrameTime;
    c.clipFrame += 1;
    if (c.clipFrame < n) continue;
    if (clip.Loop) {
      c.clipFrame = 0;
      continue;
    }
    c.clipFrame = n - 1;
    c.clipElapsed = 0;
    break;
  }
}

}  // namespace tolvane
