/*
 * Builds an action that adds one named item to the inventory and finishes in the tick it runs.
 */
#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/item/inventory.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class giveAction final : public instantAction {
 public:
  explicit giveAction(std::string item) : item(std::move(item)) {}
  void Visit(ActionVisitor& v) const override {
    v.Kind("Give");
    v.Name(RefItemGiven, item);
  }

 protected:
  Status run(Game& g) const override {
    // Whether the item is already held is not checked here; the action reports done either way.
    InventoryOf(g).Add(item);
    return StatusDone;
  }

 private:
  std::string item;
};

}  // namespace

ActionPtr Give(const std::string& item) {
  return std::make_shared<giveAction>(item);
}

}  // namespace tolvane
