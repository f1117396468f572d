/*
 * Computes an exit's default doorway as fractions of the scene rectangle, and its hotspot name
 * from the target scene.
 */
#include "engine/scene/exit.h"

#include "engine/scene/scene.h"

namespace tolvane {

OptionalShape ExitSideArea(ExitSide side, const Rectangle& r) {
  const double edge = 0.0875 * r.W;
  const double door = 0.275 * r.W;
  // Centres the door: for X 0 and W 320, door is 88 and doorX is 0.5 * 232 = 116.
  const double doorX = r.X + 0.5 * (r.W - door);
  switch (side) {
    case ExitLeft:
      return Rectangle{r.X, r.Y + 0.08 * r.H, edge, 0.876 * r.H};
    case ExitRight:
      return Rectangle{r.X + r.W - edge, r.Y + 0.08 * r.H, edge, 0.876 * r.H};
    case ExitBack:
      return Rectangle{doorX, r.Y + 0.033 * r.H, door, 0.347 * r.H};
    case ExitNear:
    default:
      return Rectangle{doorX, r.Y + 0.802 * r.H, door, 0.198 * r.H};
  }
}

std::string ExitName(const Exit& e) {
  return e.To.empty() ? "exit:back" : "exit:" + e.To;
}

}  // namespace tolvane
