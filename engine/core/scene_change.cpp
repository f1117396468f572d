#include <string>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/util/log.h"

namespace tolvane {

namespace {

// Runs at the darkest moment of the fade.
void switchScene(Game& g, const std::string& prev, const std::string& name) {
  if (!prev.empty() && prev != name) g.rt().scene.previous = prev;
  if (!prev.empty()) {
    ActionPtr leave = g.SceneManager->MustRef(prev).OnLeave;
    if (leave) queueAction(g, leave, "OnLeave");
  }
  g.rt().scene.current = name;
  g.State.NoteVisit(name);
  placeActors(g, name);
  resetTriggers(g);
  const std::string music = g.SceneManager->MustRef(name).Music;
  if (!music.empty()) g.Audio.PlayMusic(music);
  ActionPtr enter = g.SceneManager->MustRef(name).OnEnter;
  if (enter) queueAction(g, enter, "OnEnter");
}

}  // namespace

void changeScene(Game& g, const std::string& name) {
  if (!g.SceneManager->Has(name)) {
    logf("changeScene: unknown %q", {name});
    return;
  }
  std::string prev = g.rt().scene.current;
  g.rt().scene.transition.start([&g, prev, name] { switchScene(g, prev, name); });
}

}  // namespace tolvane
