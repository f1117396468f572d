/*
 * Builds an action that clears one named flag in the game's state and finishes in the tick it
 * runs.
 */
#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class clearFlagAction final : public instantAction {
 public:
  explicit clearFlagAction(std::string name) : name(std::move(name)) {}
  void Visit(ActionVisitor& v) const override {
    v.Kind("ClearFlag");
    v.Name(RefFlagCleared, name);
  }

 protected:
  Status run(Game& g) const override {
    // Nothing here checks that the flag was set, so clearing an unset one still reports done.
    StateOf(g).ClearFlag(name);
    return StatusDone;
  }

 private:
  std::string name;
};

}  // namespace

ActionPtr ClearFlag(const std::string& name) {
  return std::make_shared<clearFlagAction>(name);
}

}  // namespace tolvane
