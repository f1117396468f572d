/*
 * Sets a named flag in the game's state, in one step that reports itself done. Visit gives the
 * same name under RefFlagSet, so a visitor learns which flag is set without running the action.
 */
#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class setFlagAction final : public instantAction {
 public:
  explicit setFlagAction(std::string name) : name(std::move(name)) {}
  void Visit(ActionVisitor& v) const override {
    v.Kind("SetFlag");
    v.Name(RefFlagSet, name);
  }

 protected:
  Status run(Game& g) const override {
    StateOf(g).SetFlag(name);
    return StatusDone;
  }

 private:
  std::string name;
};

}  // namespace

ActionPtr SetFlag(const std::string& name) {
  return std::make_shared<setFlagAction>(name);
}

}  // namespace tolvane
