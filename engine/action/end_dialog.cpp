/*
 * Builds the action that ends the dialog at once; run from a picked choice, it lets the waiting
 * RunDialog runner finish too.
 */
#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class endDialogAction final : public instantAction {
 public:
  void Visit(ActionVisitor& v) const override { v.Kind("EndDialog"); }

 protected:
  Status run(Game& g) const override {
    endDialog(g);
    return StatusDone;
  }
};

}  // namespace

ActionPtr EndDialog() {
  return std::make_shared<endDialogAction>();
}

}  // namespace tolvane
