#include "engine/play/use.h"

#include <cmath>

#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/util/format.h"

namespace tolvane {

std::vector<const Hotspot*> PointableHotspots(Game& g) {
  return HotspotsInHitOrder(g);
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
