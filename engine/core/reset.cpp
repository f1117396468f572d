/*
 * Puts the run-time parts back to their defaults in place. The current scene, selected verb,
 * theme, settings and draw caches are untouched, so a caller that needs them changed sets them
 * itself.
 */
#include "engine/core/reset.h"
#include "engine/core/game.h"
#include "engine/core/runtime.h"

namespace tolvane {

void ResetWorld(Game& g) {
  Runtime& rt = g.rt();
  rt.cast.chars.clear();
  rt.scene.approach.reset();
  rt.scene.clickWalk = false;
  rt.dialogs = DialogRuntime{};
  rt.hud.speech = speechState{};
  rt.hud.endCard.clear();
  rt.hud.flash.clear();
  rt.hud.flashTimer = 0;
}

void ResetSession(Game& g) {
  Runtime& rt = g.rt();
  rt.stage.pending = noChange;
  rt.stage.quitting = false;
  rt.script = ScriptSlot{};
  rt.scene.transition = tolvane::transition{};
  rt.log.lines.clear();
  rt.hud.hoverLabel.clear();
}

}  // namespace tolvane
