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

class Game;

// Whether the current scene's triggers would queue an action on the next update without a
// script running; changes nothing.
bool TriggerDue(Game& g);

}  // namespace tolvane
