/*
 * Queues an action at the moment a condition turns from false to true, which is why the last
 * result is kept per trigger; one without a name or condition is skipped.
 */
#pragma once

#include <string>

#include "engine/model/action.h"

namespace tolvane {

struct Trigger {
  std::string Name;
  ConditionPtr When;
  ActionPtr Do;
  bool Once = false;
};

struct triggerState {
  bool lastTrue = false;
  bool fired = false;
};

}  // namespace tolvane
