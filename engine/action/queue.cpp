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
  if (!currentScene.empty()) c.Scene = SceneManager->MustGet(currentScene);
  return c;
}

}  // namespace tolvane
