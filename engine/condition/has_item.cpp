/*
 * A condition that asks the game's inventory for a named item at each evaluation, so an item
 * gained or lost since the last one counts.
 */
#include "engine/action/queue.h"
#include "engine/core/world.h"
#include "engine/item/inventory.h"
#include "engine/model/visit.h"
#include "engine/script/conditions.h"

namespace tolvane {

class hasItemCond : public Condition {
 public:
  explicit hasItemCond(std::string name) : name(std::move(name)) {}
  bool Eval(Ctx& ctx) const override { return InventoryOf(*ctx.Game).Has(name); }
  void Visit(ActionVisitor& v) const override {
    v.Kind("HasItem");
    // Visiting hands over the stored name without needing a game, unlike Eval.
    v.Name(RefItemRead, name);
  }

  std::string name;
};

ConditionPtr HasItem(const std::string& name) {
  return std::make_shared<hasItemCond>(name);
}

}  // namespace tolvane
