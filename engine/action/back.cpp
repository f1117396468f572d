/*
 * Builds the action that returns to the previously recorded scene, finishing in the tick it starts
 * without waiting for the change.
 */
#include "engine/action/instant.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class backAction final : public instantAction {
 public:
  void Visit(ActionVisitor& v) const override { v.Kind("Back"); }

 protected:
  Status run(Game& g) const override {
    // A copy: the scene change rewrites previousScene.
    std::string to = RuntimeOf(g).scene.previous;
    // With no previous scene recorded, nothing happens and the action still reports done.
    if (!to.empty()) changeScene(g, to);
    return StatusDone;
  }
};

}  // namespace

ActionPtr Back() {
  return std::make_shared<backAction>();
}

}  // namespace tolvane
