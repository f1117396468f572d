#include "engine/action/builtin.h"
#include "engine/action/instant.h"
#include "engine/core/game.h"

namespace tolvane {
namespace {

class endDialogAction final : public instantAction {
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
