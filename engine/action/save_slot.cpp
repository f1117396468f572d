#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"
#include "engine/state/messages.h"
#include "engine/util/log.h"

namespace tolvane {
namespace {

class saveSlotAction final : public instantAction {
 public:
  explicit saveSlotAction(int slot) : slot(slot) {}
  void Visit(ActionVisitor& v) const override { v.Kind("SaveSlot"); }

 protected:
  Status run(Game& g) const override {
    if (auto err = SaveGame(g, slot)) {
      logf("saveSlot %d: %v", {slot, *err});
      // Otherwise a failed save looks exactly like one that worked.
      FlashLine(g, SaveFailedLine(*err));
      return StatusFailed;
    }
    return StatusDone;
  }

 private:
  int slot;
};

}  // namespace

ActionPtr SaveSlot(int slot) {
  return std::make_shared<saveSlotAction>(slot);
}

}  // namespace tolvane
