#include <algorithm>
#include <cmath>

#include "engine/scene/scene.h"

namespace tolvane {

namespace {

double usable(double scale) {
  return std::isfinite(scale) && scale > 0 ? scale : 1;
}

}  // namespace

double DepthScaling::At(double y) const {
  if (!std::isfinite(FarY) || !std::isfinite(NearY) || std::isnan(y)) return 1;
  const double far = usable(FarScale), near = usable(NearScale);
  // Lines given in either order: the nearer one is the lower on the screen.
  const double farY = std::min(FarY, NearY), nearY = std::max(FarY, NearY);
  const double farS = FarY <= NearY ? far : near, nearS = FarY <= NearY ? near : far;
  if (y <= farY) return farS;
  if (y >= nearY) return nearS;
  return farS + (nearS - farS) * (y - farY) / (nearY - farY);
}

}  // namespace tolvane
