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
  explicit loadSlotAction(int slot) : slot(slot) {}
  void Visit(ActionVisitor& v) const override { v.Kind("LoadSlot"); }

 protected:
  Status run(Game& g) const override {
    LoadLater(g, slot);
    return StatusDone;
  }

 private:
  int slot;
};

}  // namespace

ActionPtr LoadSlot(int slot) {
  return std::make_shared<loadSlotAction>(slot);
}

}  // namespace tolvane
