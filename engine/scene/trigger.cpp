#include <vector>

#include "engine/action/queue.h"
#include "engine/core/game.h"

namespace tolvane {

void Game::resetTriggers() {
  triggerStates = {};
  if (currentScene.empty()) return;
  const Scene* s = SceneManager->Find(currentScene);
  if (!s) return;
  for (const Trigger& tr : s->Triggers) {
    if (!tr.Name.empty()) triggerStates[tr.Name] = triggerState{};
  }
}

void Game::tickTriggers() {
  if (scriptRunner || currentScene.empty() || !SceneManager->Find(currentScene)) return;
  Ctx ctx;
  ctx.Game = this;
  ctx.DT = 1.0 / 60.0;
  ctx.Scene = CurrentSceneRef(this);
  // The list is read in place, one trigger at a time: a condition may replace the scene (Set) or
  // switch it, and the triggers after it are then those of the scene as it stands.
  for (size_t i = 0;; ++i) {
    const Scene* s = ctx.Scene.get();
    if (!s || i >= s->Triggers.size()) return;
    const Trigger& tr = s->Triggers[i];
    if (tr.Name.empty() || !tr.When) continue;
    const triggerState st = triggerStates[tr.Name];
    if (st.fired && tr.Once) continue;
    // Held while it runs, with the name, since the record may not outlive the evaluation.
    const ConditionPtr when = tr.When;
    const std::string name = tr.Name;
    const ActionPtr act = tr.Do;
    const bool now = when->Eval(ctx);
    triggerState& cur = triggerStates[name];
    if (!now || st.lastTrue) {
      cur.lastTrue = now;
      continue;
    }
    cur.lastTrue = true;
    cur.fired = true;
    if (act) {
      queueAction(act, "trigger " + name);
      return;
    }
  }
}

bool TriggerDue(Game& g) {
  if (g.scriptRunner || g.currentScene.empty() || !g.OnWorldStage()) return false;
  const Scene* s = g.SceneManager->Find(g.currentScene);
  if (!s) return false;
  Ctx ctx;
  ctx.Game = &g;
  ctx.DT = 1.0 / 60.0;
  ctx.Scene = CurrentSceneRef(&g);
  // Read in place as tickTriggers reads it, the condition held while it runs.
  for (size_t i = 0;; ++i) {
    s = ctx.Scene.get();
    if (!s || i >= s->Triggers.size()) return false;
    const Trigger& tr = s->Triggers[i];
    if (tr.Name.empty() || !tr.When || !tr.Do) continue;
    auto it = g.triggerStates.find(tr.Name);
    const triggerState st = it == g.triggerStates.end() ? triggerState{} : it->second;
    if (st.fired && tr.Once) continue;
    const ConditionPtr when = tr.When;
    if (!st.lastTrue && when->Eval(ctx)) return true;
  }
}

}  // namespace tolvane
