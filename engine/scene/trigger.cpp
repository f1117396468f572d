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
  if (scriptRunner || currentScene.empty()) return;
  const Scene* s = SceneManager->Find(currentScene);
  if (!s) return;
  Ctx ctx;
  ctx.Game = this;
  ctx.DT = 1.0 / 60.0;
  ctx.Scene = *s;
  // Conditions get the context by reference; walk a list of our own.
  const std::vector<Trigger> triggers = ctx.Scene->Triggers;
  for (const Trigger& tr : triggers) {
    if (tr.Name.empty() || !tr.When) continue;
    const triggerState st = triggerStates[tr.Name];
    if (st.fired && tr.Once) continue;
    const bool now = tr.When->Eval(ctx);
    triggerState& cur = triggerStates[tr.Name];
    if (!now || st.lastTrue) {
      cur.lastTrue = now;
      continue;
    }
    cur.lastTrue = true;
    cur.fired = true;
    if (tr.Do) {
      queueAction(tr.Do, "trigger " + tr.Name);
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
  ctx.Scene = *s;
  const std::vector<Trigger> triggers = ctx.Scene->Triggers;
  for (const Trigger& tr : triggers) {
    if (tr.Name.empty() || !tr.When || !tr.Do) continue;
    auto it = g.triggerStates.find(tr.Name);
    const triggerState st = it == g.triggerStates.end() ? triggerState{} : it->second;
    if (st.fired && tr.Once) continue;
    if (!st.lastTrue && tr.When->Eval(ctx)) return true;
  }
  return false;
}

}  // namespace tolvane
