// How the tools get games: each call returns a game fully registered and not yet run.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tolvane {

class Game;

// Headless modes may call it more than once (a fresh game per run, or one per thread), so it
// must not depend on earlier calls.
using GameBuilder = std::function<std::unique_ptr<Game>()>;

}  // namespace tolvane

namespace tolvane {

// The same games started in the story: one whose start stage is not a world stage (a title)
// starts on its first world stage instead, as its new game would. For the tools that play the
// story rather than the menus: the explorer and the routes of --goto.
GameBuilder InTheWorld(GameBuilder build);
// The start scene of a game that opens on a stage other than the world (a title); empty when it
// opens in the world.
std::string SceneAfterTitle(const GameBuilder& build);

}  // namespace tolvane
