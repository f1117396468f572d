#include "engine/action/queue.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class waitAction final : public Action {
 public:
  explicit waitAction(double seconds) : seconds(seconds) {}
  RunnerPtr Start() const override;
  void Visit(ActionVisitor& v) const override { v.Kind("Wait"); }

  double seconds;
};

// Accumulates the step rather than counting ticks, so Wait(0.5) takes 31 ticks: thirty
// additions of 1/60 stay just below 0.5.
class waitRunner final : public Runner {
 public:
  explicit waitRunner(double seconds) : seconds(seconds) {}

  Status Tick(Ctx& ctx) override {
    elapsed += ctx.DT;
    return elapsed >= seconds ? StatusDone : StatusRunning;
  }

 private:
  double seconds;
  double elapsed = 0;
};

RunnerPtr waitAction::Start() const {
  return std::make_shared<waitRunner>(seconds);
}

}  // namespace

ActionPtr Wait(double seconds) {
  return std::make_shared<waitAction>(seconds);
}

}  // namespace tolvane
