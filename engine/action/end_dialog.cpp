#include "engine/action/builtin.h"
#include "engine/action/instant.h"
#include "engine/action/visit.h"
#include "engine/core/game.h"

namespace tolvane {
namespace {

class endDialogAction final : public instantAction {
 public:
  void Visit(ActionVisitor& v) const override { v.Kind("EndDialog"); }

 protected:
  Status run(Game& g) const override {
    g.endDialog();
    return StatusDone;
  }
};

}  // namespace

ActionPtr EndDialog() {
  return std::make_shared<endDialogAction>();
}

}  // namespace tolvane
