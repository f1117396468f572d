// The single script slot and the queue of actions waiting for it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/model/action.h"
#include "engine/script/context.h"

namespace tolvane {

struct ScriptSlot {
  std::vector<ActionPtr> queue;  // oldest first
  RunnerPtr runner;              // the action holding the slot, or null
  std::optional<Ctx> ctx;        // the context handed to it
  // Picked dialog choices still queued. Weak, so an entry whose action left the queue (a cleared
  // queue) can never match a new one.
  std::vector<std::weak_ptr<const Action>> pendingChoices;

  bool Busy() const { return runner != nullptr; }
};

}  // namespace tolvane
