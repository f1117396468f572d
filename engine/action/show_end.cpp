/*
 * Puts up the end card and then holds its place in the script for good. The action carries the
 * text, and its runner writes it to the HUD on the first tick and reports itself running from then
 * on.
 */
#include "engine/action/queue.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class showEndAction final : public Action, public std::enable_shared_from_this<showEndAction> {
 public:
  explicit showEndAction(Text text) : text(std::move(text)) {}
  RunnerPtr Start() const override;
  void Visit(ActionVisitor& v) const override {
    v.Kind("ShowEnd");
    v.Words(text);
  }

  Text text;
};

// Never finishes: the end card keeps the script slot until a restart or a load clears it.
class showEndRunner final : public Runner {
 public:
  explicit showEndRunner(std::shared_ptr<const showEndAction> spec) : spec(std::move(spec)) {}

  Status Tick(Ctx& ctx) override {
    if (!started) {
      started = true;
      RuntimeOf(*ctx.Game).hud.endCard = spec->text.String();
    }
    // Since this is never done, a Seq holding the action stays at it and the children after it do
    // not start.
    return StatusRunning;
  }

 private:
  std::shared_ptr<const showEndAction> spec;
  bool started = false;
};

RunnerPtr showEndAction::Start() const {
  return std::make_shared<showEndRunner>(shared_from_this());
}

}  // namespace

ActionPtr ShowEnd(Text text) {
  return std::make_shared<showEndAction>(std::move(text));
}

}  // namespace tolvane
