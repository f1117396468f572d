#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/script/context.h"

namespace tolvane {

void resetTriggers(Game& g) {
  g.rt().scene.triggerStates = {};
  if (g.rt().scene.current.empty()) return;
  const Scene* s = g.SceneManager->Find(g.rt().scene.current);
  if (!s) return;
  for (const Trigger& tr : s->Triggers) {
    if (!tr.Name.empty()) g.rt().scene.triggerStates[tr.Name] = triggerState{};
  }
}

void tickTriggers(Game& g) {
  if (g.rt().script.runner || g.rt().scene.current.empty() ||
      !g.SceneManager->Find(g.rt().scene.current))
    return;
  Ctx ctx;
  ctx.Game = &g;
  ctx.DT = 1.0 / 60.0;
  ctx.Scene = CurrentSceneRef(&g);
  // The list is read in place, one trigger at a time: a condition may replace the scene (Set) or
  // switch it, and the triggers after it are then those of the scene as it stands.
  for (size_t i = 0;; ++i) {
    const Scene* s = ctx.Scene.get();
    if (!s || i >= s->Triggers.size()) return;
    const Trigger& tr = s->Triggers[i];
    if (tr.Name.empty() || !tr.When) continue;
    const triggerState st = g.rt().scene.triggerStates[tr.Name];
    if (st.fired && tr.Once) continue;
    // Held while it runs, with the name, since the record may not outlive the evaluation.
    const ConditionPtr when = tr.When;
    const std::string name = tr.Name;
    const ActionPtr act = tr.Do;
    const bool now = when->Eval(ctx);
    triggerState& cur = g.rt().scene.triggerStates[name];
    if (!now || st.lastTrue) {
      cur.lastTrue = now;
      continue;
    }
    cur.lastTrue = true;
    cur.fired = true;
    if (act) {
      queueAction(g, act, "trigger " + name);
      return;
    }
  }
}

bool TriggerDue(Game& g) {
  if (g.rt().script.runner || g.rt().scene.current.empty() || !g.OnWorldStage()) return false;
  const Scene* s = g.SceneManager->Find(g.rt().scene.current);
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
    auto it = g.rt().scene.triggerStates.find(tr.Name);
    const triggerState st = it == g.rt().scene.triggerStates.end() ? triggerState{} : it->second;
    if (st.fired && tr.Once) continue;
    const ConditionPtr when = tr.When;
    if (!st.lastTrue && when->Eval(ctx)) return true;
  }
}

}  // namespace tolvane
