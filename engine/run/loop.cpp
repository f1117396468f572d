#include "engine/run/loop.h"

#include <vector>

#include "engine/character/draw.h"
#include "engine/core/game.h"
#include "engine/core/idle.h"
#include "engine/core/player_options.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/model/widget.h"
#include "engine/run/preload.h"
#include "engine/scene/prop.h"
#include "engine/script/actions.h"
#include "engine/state/messages.h"
#include "engine/util/log.h"
#include "engine/widget/options.h"

namespace tolvane {

std::pair<int, int> engine::Layout(int, int) {
  return {g->Width, g->Height};
}

std::optional<bool> engine::TakeFullscreenRequest() {
  return tolvane::TakeFullscreenRequest(*g);
}

std::optional<Error> engine::Update(const FrameInput& in) {
  Game& game = *g;
  applyPending(game);
  if (game.rt().stage.quitting) return ErrTermination;
  game.Input.poll(in);
  // The options screen stops the game's time: only it hears the player.
  if (game.rt().options.open) {
    UICtx uctx{.Game = &game, .DT = frameDT};
    game.rt().options.screen->Tick(uctx);
    return std::nullopt;
  }
  // The scene switch happens inside this call when the fade passes its midpoint.
  game.rt().scene.transition.update(frameDT);
  pumpQueue(game);
  // While the screen darkens nothing reacts, so the old scene cannot be played on.
  if (game.rt().scene.transition.fadingOut()) return std::nullopt;
  bool world = game.OnWorldStage();

  if (game.rt().script.runner) {
    tickAwakeWidgets(game, frameDT);
    // Runner and context are held locally: both must outlive the tick whatever it does to the slot
    // (a tick that loads a save stops the running script under it).
    RunnerPtr runner = game.rt().script.runner;
    if (runner && game.rt().script.ctx) {
      Ctx ctx = std::move(*game.rt().script.ctx);
      ctx.DT = frameDT;
      if (!game.rt().scene.current.empty()) game.SceneManager->MustRef(game.rt().scene.current);
      ctx.Scene = CurrentSceneRef(&game);
      Status st = runner->Tick(ctx);
      if (game.rt().script.runner == runner) {
        if (st == StatusRunning) {
          game.rt().script.ctx = std::move(ctx);
        } else {
          game.rt().script.runner.reset();
          game.rt().script.ctx.reset();
        }
      }
    }
    AnnounceDialog(game);
    if (!world) return std::nullopt;
  } else {
    UICtx uctx{.Game = &game, .DT = frameDT};
    game.rt().hud.hoverLabel.clear();
    if (world) tickTriggers(game);
    Ctx vctx = makeCtx(game);
    for (const auto& w : reversedWidgets(*game.WidgetManager)) {
      if (WidgetVisible(vctx, *w)) w->Tick(uctx);
    }
    if (OpenOptionsOnEscape(game)) return std::nullopt;
    if (world) handleSceneInput(game);
    AnnounceHover(game);
    AnnounceDialog(game);
    if (!world) return std::nullopt;
  }
  tickCharacters(game, frameDT);
  return std::nullopt;
}

bool engine::WaitsForPlayer() const {
  return IsIdle(*g);
}

void engine::Draw(Image& screen) {
  Game& game = *g;
  game.rt().draw.figures.NextFrame();
  game.rt().draw.pictures.NextFrame();
  game.rt().draw.mirrors.NextFrame();
  const Theme th = game.Theme();
  if (th.SceneBackdrop) screen.Fill(*th.SceneBackdrop);
  bool world = game.OnWorldStage();

  if (world && !game.rt().scene.current.empty()) {
    const Scene& sc = game.SceneManager->MustRef(game.rt().scene.current);
    drawFullScreen(screen, game, sc.BackgroundAsset());
  } else if (world) {
    screen.Fill(Color{0, 0, 0, 255});
  } else {
    const Stage* st = game.StageManager->Find(game.rt().stage.current);
    if (st && !st->Background.empty()) {
      drawFullScreen(screen, game, st->Background);
    } else if (!th.SceneBackdrop) {
      screen.Fill(Color{0, 0, 0, 255});
    }
  }

  if (world) drawScenePropsAndCharacters(screen, game);

  UICtx uctx{.Game = &game, .DT = frameDT};
  Ctx vctx = makeCtx(game);
  for (const auto& w : orderedWidgets(*game.WidgetManager)) {
    if (WidgetVisible(vctx, *w)) w->Draw(screen, uctx);
  }

  game.rt().scene.transition.draw(screen, game.Width, game.Height);

  // After the frame, so that it never waits on them.
  followScene(game, followed);
  if (!drawnOnce) {
    drawnOnce = true;
    game.Audio.FrameShown();
  }
}

void drawFullScreen(Image& dst, Game& g, const std::string& asset) {
  const Image& img = g.rt().draw.loaded->background(*g.AssetManager, asset, g.Width, g.Height);
  if (img.Width() == 0 || img.Height() == 0) return;
  Geo geo;
  geo.ScaleX = static_cast<double>(g.Width) / img.Width();
  geo.ScaleY = static_cast<double>(g.Height) / img.Height();
  dst.DrawImage(img, geo);
}

void tickAwakeWidgets(Game& g, double dt) {
  UICtx uctx{.Game = &g, .DT = dt};
  Ctx vctx = makeCtx(g);
  for (const auto& w : reversedWidgets(*g.WidgetManager)) {
    // The awake test first: a sleeping widget's condition is not evaluated.
    if (WidgetAwake(*w) && WidgetVisible(vctx, *w)) w->Tick(uctx);
  }
}

}  // namespace tolvane
