/*
 * Wraps a builder so that a game starting outside the world starts on the first world stage in its
 * stage order; one without such a stage keeps its start.
 */
#include "engine/core/game_builder.h"

#include "engine/core/game.h"

namespace tolvane {

GameBuilder InTheWorld(GameBuilder build) {
  return [build = std::move(build)]() -> std::unique_ptr<Game> {
    std::unique_ptr<Game> g = build();
    if (!g) return g;
    const Stage* start = g->StageManager->Find(g->StartStage);
    if (start && start->World) return g;
    for (const std::string& name : g->StageManager->order) {
      if (g->StageManager->MustRef(name).World) {
        g->StartStage = name;
        break;
      }
    }
    return g;
  };
}

}  // namespace tolvane
