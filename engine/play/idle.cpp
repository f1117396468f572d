#include "engine/play/idle.h"

#include "engine/core/game.h"

namespace tolvane {

bool AwaitingLineClick(const Game& g) {
  if (!g.dialog) return false;
  const runtimeDialog& d = *g.dialog;
  return d.LineIdx >= 0 && d.LineIdx < static_cast<int>(d.Node.Lines.size());
}

bool AwaitingChoice(const Game& g) {
  return g.dialog && !AwaitingLineClick(g);
}

bool IsIdle(const Game& g) {
  if (g.pending != noChange || !g.queue.empty()) return false;
  if (g.transition.active || g.speech.Active) return false;
  for (const auto& [name, c] : g.chars) {
    if (c.moving) return false;
  }
  // A running script is idle only while it is a dialog waiting for the player.
  if (g.scriptRunner) return g.dialog.has_value();
  return true;
}

}  // namespace tolvane
