#include "engine/scene/exit.h"

#include "engine/action/builtin.h"
#include "engine/condition/conditions.h"
#include "engine/core/game.h"
#include "engine/scene/scene.h"

namespace tolvane {

OptionalShape ExitSideArea(ExitSide side, const Rectangle& r) {
  const double edge = 0.0875 * r.W;
  const double door = 0.275 * r.W;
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

Hotspot Exit::hotspot(Game& g) const {
  ActionPtr travel = To.empty() ? Back() : GoTo(To);
  if (!Needs.empty()) {
    std::vector<ActionPtr> els;
    if (Blocked) els.push_back(Blocked);
    travel = If(Flag(Needs), travel, std::move(els));
  }
  Hotspot h;
  h.Name = ExitName(*this);
  h.Label = Label;
  h.Area = Area ? Area : ExitSideArea(Side, g.SceneArea());
  h.Cursor = CursorExit;
  h.OnLook = OnLook ? OnLook : (g.ExitLook ? g.ExitLook(*this) : nullptr);
  h.OnUse = travel;
  h.OnTake = OnTake ? OnTake : (g.ExitTake ? g.ExitTake(*this) : nullptr);
  return h;
}

void Game::resolveDerived() {
  for (const std::string& name : SceneManager->Names()) {
    // A copy of the callable: it may touch the registry while it runs.
    auto derived = SceneManager->MustRef(name).Derived;
    if (!derived) continue;
    std::vector<Exit> extra = derived(*this);
    if (extra.empty()) continue;
    Scene s = SceneManager->MustGet(name);
    s.Exits.insert(s.Exits.end(), extra.begin(), extra.end());
    SceneManager->Set(std::move(s));
  }
}

}  // namespace tolvane
