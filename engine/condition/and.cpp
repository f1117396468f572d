#include "engine/action/queue.h"
#include "engine/model/visit.h"
#include "engine/script/conditions.h"

namespace tolvane {

class andCond : public Condition {
 public:
  explicit andCond(std::vector<ConditionPtr> cs) : cs(std::move(cs)) {}
  // Stops at the first false one; an absent entry reads as false.
  bool Eval(Ctx& ctx) const override {
    for (const auto& c : cs) {
      if (!c || !c->Eval(ctx)) return false;
    }
    return true;
  }
  void Visit(ActionVisitor& v) const override {
    v.Kind("And");
    for (const auto& c : cs) v.Child(c);
  }

  std::vector<ConditionPtr> cs;
};

ConditionPtr And(std::vector<ConditionPtr> cs) {
  return std::make_shared<andCond>(std::move(cs));
}

}  // namespace tolvane
