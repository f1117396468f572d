/*
 * Picks one of two actions on the first tick and runs the picked one to its end. The action is
 * only the shared description; the choice and its progress live in a runner made afresh by each
 * Start, so overlapping runs do not disturb each other.
 */
#include "engine/action/queue.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class ifAction final : public Action, public std::enable_shared_from_this<ifAction> {
 public:
  ifAction(ConditionPtr cond, ActionPtr then, ActionPtr els)
      : cond(std::move(cond)), then(std::move(then)), els(std::move(els)) {}
  RunnerPtr Start() const override;
  void Visit(ActionVisitor& v) const override {
    v.Kind("If");
    v.Child(cond);
    v.Child(then);
    v.Child(els);
  }

  ConditionPtr cond;
  ActionPtr then;
  ActionPtr els;
};

class ifRunner final : public Runner {
 public:
  explicit ifRunner(std::shared_ptr<const ifAction> spec) : spec(std::move(spec)) {}

  Status Tick(Ctx& ctx) override {
    // The branch is chosen once; later changes to the condition do not switch it.
    if (!started) {
      started = true;
      // A null condition counts as false and takes the else branch.
      bool yes = spec->cond && spec->cond->Eval(ctx);
      const ActionPtr& branch = yes ? spec->then : spec->els;
      if (!branch) return StatusDone;
      inner = branch->Start();
    }
    // The first tick falls through to here, so the branch begins in the update that chose it.
    return inner ? inner->Tick(ctx) : StatusDone;
  }

 private:
  std::shared_ptr<const ifAction> spec;
  bool started = false;
  RunnerPtr inner;
};

RunnerPtr ifAction::Start() const {
  return std::make_shared<ifRunner>(shared_from_this());
}

}  // namespace

ActionPtr If(ConditionPtr cond, ActionPtr then, const std::vector<ActionPtr>& els) {
  // An empty list leaves the else branch null, which the runner treats as done.
  ActionPtr elseBranch = els.empty() ? nullptr : Seq(els);
  return std::make_shared<ifAction>(std::move(cond), std::move(then), std::move(elseBranch));
}

}  // namespace tolvane
