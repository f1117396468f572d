#include <functional>
#include <memory>

#include "engine/action/queue.h"
#include "engine/model/visit.h"

namespace tolvane {

// Stateless as far as the engine is concerned, so it is its own runner; any state lives in the
// function object, shared by every start.
class immediateAction : public Action,
                        public Runner,
                        public std::enable_shared_from_this<immediateAction> {
 public:
  explicit immediateAction(std::function<Status(Ctx&)> fn) : fn(std::move(fn)) {}
  RunnerPtr Start() const override {
    return std::const_pointer_cast<immediateAction>(shared_from_this());
  }
  Status Tick(Ctx& ctx) override { return fn ? fn(ctx) : StatusDone; }
  // What the function does is out of sight.
  void Visit(ActionVisitor& v) const override {
    v.Kind("Custom");
    v.Opaque();
  }

  const std::function<Status(Ctx&)> fn;
};

ActionPtr Custom(std::function<Status(Ctx&)> fn) {
  return std::make_shared<immediateAction>(std::move(fn));
}

}  // namespace tolvane
