// How the tools get games: each call returns a game fully registered and not yet run.
#pragma once

#include <functional>
#include <memory>

namespace tolvane {

class Game;

// Headless modes may call it more than once (a fresh game per run, or one per thread), so it
// must not depend on earlier calls.
using GameBuilder = std::function<std::unique_ptr<Game>()>;

}  // namespace tolvane
