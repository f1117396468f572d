#include "engine/core/engine.h"

#include <vector>

#include "engine/action/builtin.h"
#include "engine/character/draw.h"
#include "engine/core/game.h"
#include "engine/core/log.h"
#include "engine/model/widget.h"
#include "engine/scene/prop.h"
#include "engine/state/messages.h"

namespace tolvane {

std::pair<int, int> engine::Layout(int, int) {
  return {g->Width, g->Height};
}

std::optional<Error> engine::Update(const FrameInput& in) {
  Game& game = *g;
  game.applyPending();
  if (game.quitting) return ErrTermination;
  game.Input.poll(in);
  // The scene switch happens inside this call when the fade passes its midpoint.
  game.transition.update(frameDT);
  game.pumpQueue();
  // While the screen darkens nothing reacts, so the old scene cannot be played on.
  if (game.transition.fadingOut()) return std::nullopt;
  bool world = game.OnWorldStage();

  if (game.scriptRunner) {
    game.tickAwakeWidgets(frameDT);
    // Runner and context are held locally: both must outlive the tick whatever it does to the slot
    // (a tick that loads a save stops the running script under it).
    RunnerPtr runner = game.scriptRunner;
    if (runner && game.scriptCtx) {
      Ctx ctx = std::move(*game.scriptCtx);
      ctx.DT = frameDT;
      if (!game.currentScene.empty()) game.SceneManager->MustRef(game.currentScene);
      ctx.Scene = CurrentSceneRef(&game);
      Status st = runner->Tick(ctx);
      if (game.scriptRunner == runner) {
        if (st == StatusRunning) {
          game.scriptCtx = std::move(ctx);
        } else {
          game.scriptRunner.reset();
          game.scriptCtx.reset();
        }
      }
    }
    if (!world) return std::nullopt;
  } else {
    UICtx uctx{.Game = &game, .DT = frameDT};
    game.hoverLabel.clear();
    if (world) game.tickTriggers();
    Ctx vctx = game.makeCtx();
    for (const auto& w : reversedWidgets(*game.WidgetManager)) {
      if (WidgetVisible(vctx, *w)) w->Tick(uctx);
    }
    if (!world) return std::nullopt;
    game.handleSceneInput();
  }
  game.tickCharacters(frameDT);
  return std::nullopt;
}

void engine::Draw(Image& screen) {
  Game& game = *g;
  game.figures.NextFrame();
  game.pictures.NextFrame();
  const Theme th = game.Theme();
  if (th.SceneBackdrop) screen.Fill(*th.SceneBackdrop);
  bool world = game.OnWorldStage();

  if (world && !game.currentScene.empty()) {
    const Scene& sc = game.SceneManager->MustRef(game.currentScene);
    drawFullScreen(screen, game, sc.BackgroundAsset());
  } else if (world) {
    screen.Fill(Color{0, 0, 0, 255});
  } else {
    const Stage* st = game.StageManager->Find(game.currentStage);
    if (st && !st->Background.empty()) {
      drawFullScreen(screen, game, st->Background);
    } else if (!th.SceneBackdrop) {
      screen.Fill(Color{0, 0, 0, 255});
    }
  }

  if (world) drawScenePropsAndCharacters(screen, game);

  UICtx uctx{.Game = &game, .DT = frameDT};
  Ctx vctx = game.makeCtx();
  for (const auto& w : orderedWidgets(*game.WidgetManager)) {
    if (WidgetVisible(vctx, *w)) w->Draw(screen, uctx);
  }

  game.transition.draw(screen, game.Width, game.Height);
}

void drawFullScreen(Image& dst, Game& g, const std::string& asset) {
  const Image& img = g.loaded->background(*g.AssetManager, asset, g.Width, g.Height);
  if (img.Width() == 0 || img.Height() == 0) return;
  Geo geo;
  geo.ScaleX = static_cast<double>(g.Width) / img.Width();
  geo.ScaleY = static_cast<double>(g.Height) / img.Height();
  dst.DrawImage(img, geo);
}

void Game::applyPending() {
  if (pending == noChange) return;
  pendingChange p = pending;
  pending = noChange;
  if (p.restart || p.load >= 0) {
    // The running action is dropped without another tick.
    queue.clear();
    scriptRunner.reset();
    scriptCtx.reset();
  }
  if (p.load >= 0) {
    // A load requested together with a restart wins; a failed load does not restart either.
    if (auto err = Load(p.load)) {
      logf("load slot %d: %v", {p.load, *err});
      FlashLine(LoadFailedLine(*err));
    } else {
      started = true;
    }
  } else if (p.restart) {
    startWorld();
  }
  if (!p.stage.empty()) enterStage(p.stage);
}

void Game::enterStage(const std::string& name) {
  if (name == currentStage) return;
  if (const Stage* old = StageManager->Find(currentStage); old && old->OnLeave) {
    queueAction(old->OnLeave, "stage leave " + old->Name);
  }
  previousStage = currentStage;
  currentStage = name;
  if (const Stage* st = StageManager->Find(name); st && st->OnEnter) {
    queueAction(st->OnEnter, "stage enter " + name);
  }
}

void Game::startWorld() {
  State = NewState();
  for (const auto& f : Flags) State.SetFlag(f);
  Inventory = NewInventory();
  chars.clear();
  dialog.reset();
  activeDialog.clear();
  ClearSpeech();
  endCard.clear();
  flash.clear();
  flashTimer = 0;
  selectedVerb = "look";
  previousScene.clear();
  currentScene = StartScene;
  State.NoteVisit(StartScene);
  placeActors(StartScene);
  resetTriggers();
  started = true;

  // Copied: playing music or queueing must not hold a reference into the registry.
  Scene start = SceneManager->MustGet(StartScene);
  if (!start.Music.empty()) Audio.PlayMusic(start.Music);
  std::vector<ActionPtr> opening;
  if (start.OnEnter) opening.push_back(start.OnEnter);
  if (!StartScript.empty()) opening.push_back(RunScript(StartScript));
  if (!FinaleScript.empty()) opening.push_back(RunScript(FinaleScript));
  if (!opening.empty()) queueAction(Seq(std::move(opening)), "world start");
}

void Game::tickAwakeWidgets(double dt) {
  UICtx uctx{.Game = this, .DT = dt};
  Ctx vctx = makeCtx();
  for (const auto& w : reversedWidgets(*WidgetManager)) {
    // The awake test first: a sleeping widget's condition is not evaluated.
    if (WidgetAwake(*w) && WidgetVisible(vctx, *w)) w->Tick(uctx);
  }
}

}  // namespace tolvane
