/*
 * A condition that holds as soon as one of its parts does; the parts after it are not evaluated.
 */
#include "engine/action/queue.h"
#include "engine/model/visit.h"
#include "engine/script/conditions.h"

namespace tolvane {

class orCond : public Condition {
 public:
  explicit orCond(std::vector<ConditionPtr> cs) : cs(std::move(cs)) {}
  bool Eval(Ctx& ctx) const override {
    for (const auto& c : cs) {
      // A null part counts as false and is passed over.
      if (c && c->Eval(ctx)) return true;
    }
    // An empty list ends here too.
    return false;
  }
  void Visit(ActionVisitor& v) const override {
    v.Kind("Or");
    for (const auto& c : cs) v.Child(c);
  }

  std::vector<ConditionPtr> cs;
};

ConditionPtr Or(std::vector<ConditionPtr> cs) {
  return std::make_shared<orCond>(std::move(cs));
}

}  // namespace tolvane
