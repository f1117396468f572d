/*
 * Runs a list of actions one after another. Building the action flattens the list once; each Start
 * then makes a runner that holds the position and the current child's runner. A child is started
 * only when its turn comes, so it sees the world as the earlier ones left it, and a failing child
 * ends the whole sequence.
 */
#include "engine/action/seq.h"

#include "engine/action/queue.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class seqRunner final : public Runner {
 public:
  explicit seqRunner(std::shared_ptr<const seqAction> spec) : spec(std::move(spec)) {}

  // Instant children all run in this tick; the sequence waits only at one still running.
  Status Tick(Ctx& ctx) override {
    const auto& children = spec->Children();
    for (;;) {
      if (idx >= children.size()) return StatusDone;
      if (!current) current = children[idx]->Start();
      // A child whose Start gives null counts as done, so it is passed over in the same tick.
      Status s = current ? current->Tick(ctx) : StatusDone;
      if (s == StatusFailed) return StatusFailed;
      if (s != StatusDone) return StatusRunning;
      ++idx;
      // Without this the finished runner would be ticked again in place of the next child's.
      current.reset();
    }
  }

 private:
  std::shared_ptr<const seqAction> spec;
  size_t idx = 0;
  RunnerPtr current;
};

}  // namespace

seqAction::seqAction(const std::vector<ActionPtr>& actions) {
  for (const auto& a : actions) {
    if (!a) continue;
    if (auto inner = std::dynamic_pointer_cast<const seqAction>(a)) {
      // Already flat, so one level of splicing flattens any depth.
      children.insert(children.end(), inner->children.begin(), inner->children.end());
    } else {
      children.push_back(a);
    }
  }
}

RunnerPtr seqAction::Start() const {
  return std::make_shared<seqRunner>(shared_from_this());
}

void seqAction::Visit(ActionVisitor& v) const {
  v.Kind("Seq");
  for (const auto& c : children) v.Child(c);
}

ActionPtr Seq(const std::vector<ActionPtr>& actions) {
  return std::make_shared<seqAction>(actions);
}

}  // namespace tolvane
