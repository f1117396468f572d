// Actions that finish in the tick they start and keep no per-run state: each is its own runner.
#pragma once

#include <memory>

#include "engine/action/queue.h"
#include "engine/model/action.h"

namespace tolvane {

class Game;

class instantAction : public Action,
                      public Runner,
                      public std::enable_shared_from_this<instantAction> {
 public:
  // Nothing in the object changes when it runs, so every start may share it.
  RunnerPtr Start() const override {
    return std::const_pointer_cast<instantAction>(shared_from_this());
  }
  Status Tick(Ctx& ctx) override { return run(*ctx.Game); }

 protected:
  virtual Status run(Game& g) const = 0;
};

}  // namespace tolvane
