/*
 * A condition that looks its flag up in the game's state at each evaluation, keeping only the
 * name, never a result.
 */
#include "engine/action/queue.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/conditions.h"

namespace tolvane {

class flagCond : public Condition {
 public:
  explicit flagCond(std::string name) : name(std::move(name)) {}
  // ctx.Game must be set: it is dereferenced here.
  bool Eval(Ctx& ctx) const override { return StateOf(*ctx.Game).Flag(name); }
  void Visit(ActionVisitor& v) const override {
    v.Kind("Flag");
    v.Name(RefFlagRead, name);
  }

  std::string name;
};

ConditionPtr Flag(const std::string& name) {
  return std::make_shared<flagCond>(name);
}

}  // namespace tolvane
