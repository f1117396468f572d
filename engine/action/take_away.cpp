/*
 * Takes a named item out of the inventory in a single step. Visit gives the name under
 * RefItemTaken, so a visitor can learn of it without running the action.
 */
#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/item/inventory.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class takeAwayAction final : public instantAction {
 public:
  explicit takeAwayAction(std::string item) : item(std::move(item)) {}
  void Visit(ActionVisitor& v) const override {
    v.Kind("TakeAway");
    v.Name(RefItemTaken, item);
  }

 protected:
  Status run(Game& g) const override {
    // Remove also clears the selection when it names this item.
    InventoryOf(g).Remove(item);
    // Remove's outcome is not looked at, so the script goes on either way.
    return StatusDone;
  }

 private:
  std::string item;
};

}  // namespace

ActionPtr TakeAway(const std::string& item) {
  return std::make_shared<takeAwayAction>(item);
}

}  // namespace tolvane
