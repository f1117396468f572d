#include "engine/action/queue.h"
#include "engine/model/visit.h"
#include "engine/script/conditions.h"

namespace tolvane {

// And (any false) and Or (any true): evaluated in order up to the first entry that decides.
class listCond : public Condition {
 public:
  listCond(bool any, std::vector<ConditionPtr> cs) : any(any), cs(std::move(cs)) {}
  // An absent entry reads as false.
  bool Eval(Ctx& ctx) const override {
    for (const auto& c : cs) {
      if ((c && c->Eval(ctx)) == any) return any;
    }
    return !any;
  }
  void Visit(ActionVisitor& v) const override {
    v.Kind(any ? "Or" : "And");
    for (const auto& c : cs) v.Child(c);
  }

  bool any;  // Or: true at the first true one; And: false at the first false one
  std::vector<ConditionPtr> cs;
};

ConditionPtr And(std::vector<ConditionPtr> cs) {
  return std::make_shared<listCond>(false, std::move(cs));
}

ConditionPtr Or(std::vector<ConditionPtr> cs) {
  return std::make_shared<listCond>(true, std::move(cs));
}

}  // namespace tolvane
