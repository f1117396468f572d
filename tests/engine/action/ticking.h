// Ticking one action's runner directly, outside the loop.
#pragma once

#include <memory>

#include "engine/action/queue.h"
#include "engine/core/game.h"
#include "engine/model/action.h"

namespace tolvane::testsupport {

class Ticker {
 public:
  Ticker(Game& g, const ActionPtr& a) : runner(a->Start()) { ctx.Game = &g; }
  Status Tick() { return runner->Tick(ctx); }
  // Ticks until the runner finishes or max ticks; returns the number of the finishing tick, or
  // 0 when it was still running after max.
  int TicksToFinish(int max, Status* last = nullptr) {
    for (int i = 1; i <= max; ++i) {
      Status s = Tick();
      if (s != StatusRunning) {
        if (last) *last = s;
        return i;
      }
    }
    return 0;
  }

  Ctx ctx;
  RunnerPtr runner;
};

}  // namespace tolvane::testsupport
