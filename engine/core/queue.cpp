/*
 * Holds actions in a queue and starts the front one when the script slot is empty, with a fresh
 * context for it. That context refers to the current scene through CurrentSceneRef, which looks
 * the scene up when asked.
 */
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/script/context.h"
#include "engine/util/log.h"

namespace tolvane {

void Game::Do(ActionPtr a) {
  if (!a) return;
  rt().script.queue.push_back(std::move(a));
}

void queueAction(Game& g, ActionPtr a, const std::string& label) {
  if (!a) return;
  logf("queueAction %s", {label});
  g.rt().script.queue.push_back(std::move(a));
}

void pumpQueue(Game& g) {
  // One action at a time: the rest wait while a runner holds the slot.
  if (g.rt().script.runner || g.rt().script.queue.empty()) return;
  ActionPtr a = std::move(g.rt().script.queue.front());
  // Removed before Start, so the queue is already in order if starting adds more.
  g.rt().script.queue.erase(g.rt().script.queue.begin());
  g.rt().script.runner = a->Start();
  g.rt().script.ctx = makeCtx(g);
}

Ctx makeCtx(Game& g) {
  Ctx c;
  c.Game = &g;
  c.DT = frameDT;
  // A current scene that is not registered is a content error, reported here as before.
  if (!g.rt().scene.current.empty()) g.SceneManager->MustRef(g.rt().scene.current);
  c.Scene = CurrentSceneRef(&g);
  return c;
}

CurrentSceneRef& CurrentSceneRef::operator=(tolvane::Scene s) {
  game_ = nullptr;
  own_ = std::make_shared<const tolvane::Scene>(std::move(s));
  return *this;
}

CurrentSceneRef& CurrentSceneRef::operator=(std::nullopt_t) {
  game_ = nullptr;
  own_.reset();
  return *this;
}

const Scene* CurrentSceneRef::get() const {
  // An assigned scene takes precedence; otherwise the result follows the game's current scene from
  // call to call, and is null without one.
  if (own_) return own_.get();
  if (!game_ || game_->rt().scene.current.empty() || !game_->SceneManager) return nullptr;
  return game_->SceneManager->Find(game_->rt().scene.current);
}

}  // namespace tolvane
