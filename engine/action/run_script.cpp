/*
 * Runs a registered script by name as if it were a single action. Each start makes its own runner,
 * which finds the script, starts its actions and passes on their status tick by tick.
 */
#include "engine/action/queue.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"
#include "engine/script/script.h"

namespace tolvane {
namespace {

class runScriptAction final : public Action, public std::enable_shared_from_this<runScriptAction> {
 public:
  explicit runScriptAction(std::string name) : name(std::move(name)) {}
  RunnerPtr Start() const override;
  void Visit(ActionVisitor& v) const override {
    v.Kind("RunScript");
    v.Name(RefScript, name);
  }

  std::string name;
};

class runScriptRunner final : public Runner {
 public:
  explicit runScriptRunner(std::shared_ptr<const runScriptAction> spec) : spec(std::move(spec)) {}

  Status Tick(Ctx& ctx) override {
    // Looked up on the first tick, so scripts may be registered after the actions naming them.
    if (!inner) {
      const Script* s = FindScript(*ctx.Game, spec->name);
      // An unknown name or a script without actions fails, unlike a null runner below, which
      // counts as done.
      if (!s || !s->Actions) return StatusFailed;
      inner = s->Actions->Start();
      if (!inner) return StatusDone;
    }
    return inner->Tick(ctx);
  }

 private:
  // Keeps the name alive until the first tick, since pumpQueue drops its own pointer to the action
  // after starting it.
  std::shared_ptr<const runScriptAction> spec;
  RunnerPtr inner;
};

RunnerPtr runScriptAction::Start() const {
  return std::make_shared<runScriptRunner>(shared_from_this());
}

}  // namespace

ActionPtr RunScript(const std::string& name) {
  return std::make_shared<runScriptAction>(name);
}

}  // namespace tolvane
