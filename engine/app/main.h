// The main of every game: the window by default, or one of the headless modes.
#pragma once

#include "engine/core/game_builder.h"

namespace tolvane {

// GAME                 the game in its window (as Run)
// GAME --play SCRIPT   plays a script headless and checks its expectations
// GAME --record FILE   the game in its window, writing every input event to FILE as a script
// GAME --check         checks the content's cross-references
// GAME --explore       explores every state a player can reach
// GAME --help          lists the modes
// Returns the process exit status: 0 success, 1 a failure, 2 a usage error.
int Main(int argc, char** argv, const GameBuilder& build);

}  // namespace tolvane
