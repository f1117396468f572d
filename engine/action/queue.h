// Actions from plain functions.
#pragma once

#include <functional>

#include "engine/model/action.h"
#include "engine/script/context.h"

namespace tolvane {

// An action from a function; called once per update until it returns something other than
// StatusRunning. A null function finishes at once.
ActionPtr Custom(std::function<Status(Ctx&)> fn);

}  // namespace tolvane
