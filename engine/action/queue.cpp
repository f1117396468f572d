/*
 * Holds actions in a first-in, first-out queue and starts them one at a time in the single script
 * slot, with the context they are ticked with. It also resolves a context's scene, either one it
 * owns or the game's current one.
 */
#include "engine/action/queue.h"

#include "engine/core/engine.h"
#include "engine/core/game.h"
#include "engine/core/log.h"

namespace tolvane {

void Game::Do(ActionPtr a) {
  if (!a) return;
  queue.push_back(std::move(a));
}

void Game::queueAction(ActionPtr a, const std::string& label) {
  if (!a) return;
  logf("queueAction %s", {label});
  queue.push_back(std::move(a));
}

void Game::pumpQueue() {
  // While a runner holds the slot, nothing queued starts from here.
  if (scriptRunner || queue.empty()) return;
  ActionPtr a = std::move(queue.front());
  queue.erase(queue.begin());
  scriptRunner = a->Start();
  scriptCtx = makeCtx();
}

Ctx Game::makeCtx() {
  Ctx c;
  c.Game = this;
  c.DT = frameDT;
  // A current scene that is not registered is a content error, reported here as before.
  if (!currentScene.empty()) SceneManager->MustRef(currentScene);
  c.Scene = CurrentSceneRef(this);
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
  // An owned scene wins; otherwise each call looks the scene up again, so an older context follows
  // a scene change.
  if (own_) return own_.get();
  if (!game_ || game_->currentScene.empty() || !game_->SceneManager) return nullptr;
  return game_->SceneManager->Find(game_->currentScene);
}

}  // namespace tolvane
