#include "engine/action/queue.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class runDialogAction final : public Action, public std::enable_shared_from_this<runDialogAction> {
 public:
  explicit runDialogAction(std::string name) : name(std::move(name)) {}
  RunnerPtr Start() const override;
  void Visit(ActionVisitor& v) const override {
    v.Kind("RunDialog");
    v.Name(RefDialog, name);
  }

  std::string name;
};

// A picked choice is queued while this runner holds the script slot, so on its own it would never
// start, and the EndDialog inside it could never close the dialog. The runner therefore takes the
// oldest pending choice out of the queue and runs it itself, from the tick it is picked (the
// dialog box ticks before the slot), so GotoNode and EndDialog act while the dialog is shown.
// It finishes only with no choice in progress and the dialog closed.
class runDialogRunner final : public Runner {
 public:
  explicit runDialogRunner(std::shared_ptr<const runDialogAction> spec) : spec(std::move(spec)) {}

  Status Tick(Ctx& ctx) override {
    Game& g = *ctx.Game;
    if (!started) {
      started = true;
      startDialog(g, spec->name);
    }
    if (!choice) {
      if (ActionPtr a = takeQueuedChoice(g)) choice = a->Start();
    }
    if (choice) {
      if (choice->Tick(ctx) == StatusRunning) return StatusRunning;
      choice.reset();
    }
    return RuntimeOf(g).dialogs.open ? StatusRunning : StatusDone;
  }

 private:
  std::shared_ptr<const runDialogAction> spec;
  bool started = false;
  RunnerPtr choice;
};

RunnerPtr runDialogAction::Start() const {
  return std::make_shared<runDialogRunner>(shared_from_this());
}

}  // namespace

ActionPtr RunDialog(const std::string& name) {
  return std::make_shared<runDialogAction>(name);
}

}  // namespace tolvane
