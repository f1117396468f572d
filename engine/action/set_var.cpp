#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class setVarAction final : public instantAction {
 public:
  setVarAction(std::string name, Value v) : name(std::move(name)), v(std::move(v)) {}
  void Visit(ActionVisitor& vis) const override {
    vis.Kind("SetVar");
    vis.Name(RefVarSet, name);
    // A text value is shown as it is (a top bar's clock, a panel's stat): translated like any.
    if (const Text* t = std::get_if<Text>(&v)) vis.Words(*t);
  }

 protected:
  Status run(Game& g) const override {
    StateOf(g).SetVar(name, v);
    return StatusDone;
  }

 private:
  std::string name;
  Value v;
};

}  // namespace

ActionPtr SetVar(const std::string& name, Value v) {
  return std::make_shared<setVarAction>(name, std::move(v));
}

}  // namespace tolvane
