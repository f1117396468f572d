#include "engine/play/use.h"

#include <cmath>

#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/util/format.h"

namespace tolvane {

std::vector<const Hotspot*> PointableHotspots(Game& g) {
  return HotspotsInHitOrder(g);
}

std::optional<Point> PointOnHotspot(Game& g, const Hotspot& h) {
  if (!h.Area) return std::nullopt;
  const Rectangle b = h.Area->Bounds();
  const int x0 = std::max(0, static_cast<int>(std::floor(b.X)));
  const int y0 = std::max(0, static_cast<int>(std::floor(b.Y)));
  const int x1 = std::min(g.Width, static_cast<int>(std::ceil(b.X + b.W)));
  const int y1 = std::min(g.Height, static_cast<int>(std::ceil(b.Y + b.H)));
  std::vector<const clickBlocker*> blockers;
  Ctx vctx = makeCtx(g);
  for (const WidgetPtr& w : orderedWidgets(*g.WidgetManager)) {
    if (auto* cb = w->asClickBlocker(); cb && WidgetVisible(vctx, *w)) {
      blockers.push_back(cb);
    }
  }
  const double cx = b.X + b.W / 2, cy = b.Y + b.H / 2;
  std::optional<Point> best;
  double bestD = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Point p{double(x), double(y)};
      const double d = (p.X - cx) * (p.X - cx) + (p.Y - cy) * (p.Y - cy);
      if (best && d >= bestD) continue;
      const Hotspot* at = g.HotspotAt(p);
      if (!at || at->Name != h.Name) continue;
      bool blocked = false;
      for (const clickBlocker* cb : blockers) blocked = blocked || cb->BlocksClickAt(p);
      if (blocked) continue;
      best = p;
      bestD = d;
    }
  }
  return best;
}

const Hotspot* FindPointableHotspot(Game& g, const std::string& name) {
  return ActiveHotspotNamed(g, name);
}

std::optional<Error> ApplyUse(Game& g, const std::string& verbOrItem, const std::string& hotspot) {
  const Hotspot* h = FindPointableHotspot(g, hotspot);
  if (!h && g.ItemManager->Find(verbOrItem) && g.ItemManager->Find(hotspot) &&
      g.Inventory.Has(hotspot)) {
    // An item on another one held: combined as a click on it in the inventory would.
    if (!g.Inventory.Has(verbOrItem)) {
      return Errorf("item %q is not in the inventory", {verbOrItem});
    }
    if (!g.ItemsCombine()) return Errorf("no item of the game combines with another", {});
    g.Inventory.Select(verbOrItem);
    g.CombineItems(verbOrItem, hotspot);
    return std::nullopt;
  }
  if (!h) {
    return Errorf("hotspot %q is not in scene %q", {hotspot, g.CurrentScene()});
  }
  if (g.VerbManager->Find(verbOrItem)) {
    // A held item would turn the verb into "use with"; a verb applied by name means the verb.
    g.Inventory.Select("");
    g.InvokeVerb(h, verbOrItem);
    return std::nullopt;
  }
  if (g.ItemManager->Find(verbOrItem)) {
    if (!g.Inventory.Has(verbOrItem)) {
      return Errorf("item %q is not in the inventory", {verbOrItem});
    }
    g.Inventory.Select(verbOrItem);
    g.InvokeVerb(h, "use");
    return std::nullopt;
  }
  return Errorf("%q is neither a verb nor an item", {verbOrItem});
}

}  // namespace tolvane
