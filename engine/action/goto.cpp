#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class gotoAction final : public instantAction {
 public:
  explicit gotoAction(std::string scene) : scene(std::move(scene)) {}
  void Visit(ActionVisitor& v) const override {
    v.Kind("GoTo");
    v.Name(RefScene, scene);
  }

 protected:
  // Only starts the fade; the switch itself happens at its midpoint, updates later.
  Status run(Game& g) const override {
    changeScene(g, scene);
    return StatusDone;
  }

 private:
  std::string scene;
};

}  // namespace

ActionPtr GoTo(const std::string& scene) {
  return std::make_shared<gotoAction>(scene);
}

}  // namespace tolvane
