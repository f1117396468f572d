#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"

namespace tolvane {

Hotspot Exit::hotspot(Game& g) const {
  ActionPtr travel = To.empty() ? Back() : GoTo(To);
  if (!Needs.empty()) {
    std::vector<ActionPtr> els;
    if (Blocked) els.push_back(Blocked);
    travel = If(Flag(Needs), travel, els);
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

void resolveDerived(Game& g) {
  for (const std::string& name : g.SceneManager->Names()) {
    // A copy of the callable: it may touch the registry while it runs.
    auto derived = g.SceneManager->MustRef(name).Derived;
    if (!derived) continue;
    std::vector<Exit> extra = derived(g);
    if (extra.empty()) continue;
    Scene s = g.SceneManager->MustGet(name);
    s.Exits.insert(s.Exits.end(), extra.begin(), extra.end());
    g.SceneManager->Set(std::move(s));
  }
}

}  // namespace tolvane
