#include "engine/action/queue.h"
#include "engine/model/visit.h"
#include "engine/script/conditions.h"

namespace tolvane {

class notCond : public Condition {
 public:
  explicit notCond(ConditionPtr c) : c(std::move(c)) {}
  // An absent inner condition reads as false (as in If), so its negation holds; a null is never
  // dereferenced.
  bool Eval(Ctx& ctx) const override { return !(c && c->Eval(ctx)); }
  void Visit(ActionVisitor& v) const override {
    v.Kind("Not");
    v.Child(c);
  }

  ConditionPtr c;
};

ConditionPtr Not(ConditionPtr c) {
  return std::make_shared<notCond>(std::move(c));
}

}  // namespace tolvane
