/*
 * Carries out the requests left in stage.pending and holds the world start and stage switch they
 * lead to. applyPending settles a load or restart first and enters the requested stage last, so
 * stage actions are queued after those of the new world.
 */
#include <vector>

#include "engine/core/game.h"
#include "engine/core/reset.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/state/messages.h"
#include "engine/util/log.h"

namespace tolvane {

void applyPending(Game& g) {
  if (g.rt().stage.pending == noChange) return;
  pendingChange p = g.rt().stage.pending;
  // Cleared before anything is carried out, so a request made during the work below stays for the
  // next call.
  g.rt().stage.pending = noChange;
  if (p.restart || p.load >= 0) {
    // The running action is dropped without another tick.
    g.rt().script.queue.clear();
    g.rt().script.runner.reset();
    g.rt().script.ctx.reset();
  }
  if (p.load >= 0) {
    // A load requested together with a restart wins; a failed load does not restart either.
    if (auto err = g.Load(p.load)) {
      logf("load slot %d: %v", {p.load, *err});
      g.FlashLine(LoadFailedLine(*err, g.EngineWords));
    } else {
      g.rt().stage.started = true;
      if (p.afterLoad) queueAction(g, p.afterLoad, "after load");
    }
  } else if (p.restart) {
    startWorld(g);
  }
  if (!p.stage.empty()) enterStage(g, p.stage);
}

void enterStage(Game& g, const std::string& name) {
  // Entering the current stage again queues no leave or enter action and keeps the previous stage.
  if (name == g.rt().stage.current) return;
  if (const Stage* old = g.StageManager->Find(g.rt().stage.current); old && old->OnLeave) {
    queueAction(g, old->OnLeave, "stage leave " + old->Name);
  }
  g.rt().stage.previous = g.rt().stage.current;
  g.rt().stage.current = name;
  if (const Stage* st = g.StageManager->Find(name); st && st->OnEnter) {
    queueAction(g, st->OnEnter, "stage enter " + name);
  }
}

void startWorld(Game& g) {
  g.State = NewState();
  for (const auto& f : g.Flags) g.State.SetFlag(f);
  g.Inventory = NewInventory();
  ResetWorld(g);
  g.rt().hud.selectedVerb = "look";
  g.rt().scene.previous.clear();
  // The scene has to be set before resetTriggers, which reads its triggers from scene.current.
  g.rt().scene.current = g.StartScene;
  g.State.NoteVisit(g.StartScene);
  placeActors(g, g.StartScene);
  resetTriggers(g);
  g.rt().stage.started = true;
  ++g.rt().stage.starts;

  // Copied: playing music or queueing must not hold a reference into the registry.
  Scene start = g.SceneManager->MustGet(g.StartScene);
  if (!start.Music.empty()) g.Audio.PlayMusic(start.Music);
  // Joined into one sequence, queued as a single entry: the scene's OnEnter first, then
  // StartScript, then FinaleScript, leaving out those that are not set.
  std::vector<ActionPtr> opening;
  if (start.OnEnter) opening.push_back(start.OnEnter);
  if (!g.StartScript.empty()) opening.push_back(RunScript(g.StartScript));
  if (!g.FinaleScript.empty()) opening.push_back(RunScript(g.FinaleScript));
  if (!opening.empty()) queueAction(g, Seq(opening), "world start");
}

}  // namespace tolvane
