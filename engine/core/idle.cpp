#include "engine/core/idle.h"

#include <algorithm>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/scene/trigger.h"

namespace tolvane {

bool AwaitingLineClick(const Game& g) {
  if (!g.rt().dialogs.open) return false;
  const runtimeDialog& d = *g.rt().dialogs.open;
  return d.LineIdx >= 0 && d.LineIdx < static_cast<int>(d.Node.Lines.size());
}

bool AwaitingChoice(const Game& g) {
  return g.rt().dialogs.open && !AwaitingLineClick(g);
}

std::string WhyBusy(const Game& g) {
  if (g.rt().stage.pending != noChange) return "a stage change, restart or load is pending";
  if (g.rt().scene.transition.active) return "a scene fade is running";
  if (!g.rt().script.queue.empty()) return "an action is queued";
  // A running script is idle only while it is a dialog or the end card (which never finishes)
  // waiting for the player.
  if (g.rt().script.runner && !g.rt().dialogs.open && g.rt().hud.endCard.empty())
    return "an action is running";
  if (g.rt().hud.speech.Active) return "a line is being spoken";
  // Sorted, so the message names the same character on every run.
  std::vector<std::string> walking;
  for (const auto& [name, c] : g.rt().cast.chars) {
    if (c.moving) walking.push_back(name);
  }
  if (!walking.empty()) return *std::min_element(walking.begin(), walking.end()) + " is walking";
  // Evaluating the conditions changes nothing; they only take the game by non-const reference.
  if (TriggerDue(const_cast<Game&>(g))) return "a trigger is about to fire";
  return "";
}

bool IsIdle(const Game& g) {
  return WhyBusy(g).empty();
}

}  // namespace tolvane
