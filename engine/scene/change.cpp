/*
 * Changes the scene behind a fade: changeScene rejects unknown names, then leaves the actual
 * switch to a callback that queues OnLeave before OnEnter.
 */
#include <string>

#include "engine/core/game.h"
#include "engine/core/log.h"

namespace tolvane {

namespace {

// Runs at the darkest moment of the fade.
void switchScene(Game& g, const std::string& prev, const std::string& name) {
  // Re-entering a scene leaves previousScene at the one before it.
  if (!prev.empty() && prev != name) g.previousScene = prev;
  if (!prev.empty()) {
    ActionPtr leave = g.SceneManager->MustRef(prev).OnLeave;
    if (leave) g.queueAction(leave, "OnLeave");
  }
  g.currentScene = name;
  g.State.NoteVisit(name);
  g.placeActors(name);
  g.resetTriggers();
  const std::string music = g.SceneManager->MustRef(name).Music;
  if (!music.empty()) g.Audio.PlayMusic(music);
  ActionPtr enter = g.SceneManager->MustRef(name).OnEnter;
  if (enter) g.queueAction(enter, "OnEnter");
}

}  // namespace

void Game::changeScene(const std::string& name) {
  if (!SceneManager->Has(name)) {
    logf("changeScene: unknown %q", {name});
    return;
  }
  std::string prev = currentScene;
  // Both names are captured by value, since the callback can outlive this call's arguments.
  transition.start([this, prev, name] { switchScene(*this, prev, name); });
}

}  // namespace tolvane
