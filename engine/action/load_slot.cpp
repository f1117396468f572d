#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

// Only a request: the load happens at the start of the next update and drops whatever then
// holds the script slot, this action's parent included.
class loadSlotAction final : public instantAction {
 public:
  loadSlotAction(int slot, ActionPtr then) : slot(slot), then(std::move(then)) {}
  void Visit(ActionVisitor& v) const override {
    v.Kind("LoadSlot");
    v.Child(then);
  }

 protected:
  Status run(Game& g) const override {
    LoadLater(g, slot, then);
    return StatusDone;
  }

 private:
  int slot;
  ActionPtr then;
};

}  // namespace

ActionPtr LoadSlot(int slot, ActionPtr then) {
  return std::make_shared<loadSlotAction>(slot, std::move(then));
}

}  // namespace tolvane
