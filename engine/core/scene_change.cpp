/*
 * Moves the game from one scene to another behind a fade. changeScene only checks the name and
 * starts the transition; the swap itself is switchScene, run later as the transition's callback.
 */
#include <string>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/util/log.h"

namespace tolvane {

namespace {

// Runs at the darkest moment of the fade.
void switchScene(Game& g, const std::string& prev, const std::string& name,
                 const std::optional<arrival>& in) {
  // Re-entering the same scene keeps the older value: after A to B, going from B to B still leaves
  // A as previous.
  if (!prev.empty() && prev != name) g.rt().scene.previous = prev;
  if (!prev.empty()) {
    ActionPtr leave = g.SceneManager->MustRef(prev).OnLeave;
    if (leave) queueAction(g, leave, "OnLeave");
  }
  g.rt().scene.current = name;
  g.State.NoteVisit(name);
  g.rt().scene.approach.reset();
  g.rt().scene.clickWalk = false;
  placeActors(g, name);
  // Comes after placeActors, so the arrival point overrides the player's usual place.
  if (in && !g.Player.empty() && g.CharacterInScene(g.Player) &&
      g.PlaceCharacter(g.Player, in->at)) {
    if (in->face != FacingNone) g.rt().cast.Find(g.Player)->facing = in->face;
  }
  resetTriggers(g);
  const std::string music = g.SceneManager->MustRef(name).Music;
  if (!music.empty()) g.Audio.PlayMusic(music);
  ActionPtr enter = g.SceneManager->MustRef(name).OnEnter;
  if (enter) queueAction(g, enter, "OnEnter");
}

}  // namespace

void changeScene(Game& g, const std::string& name) {
  changeScene(g, name, std::nullopt);
}

void changeScene(Game& g, const std::string& name, std::optional<arrival> in) {
  if (!g.SceneManager->Has(name)) {
    logf("changeScene: unknown %q", {name});
    return;
  }
  std::string prev = g.rt().scene.current;
  // The strings are captured by copy because the callback can outlive this call.
  g.rt().scene.transition.start([&g, prev, name, in] { switchScene(g, prev, name, in); });
}

}  // namespace tolvane
