// The frame loop's floor: one idle update and one draw, as the headless backend drives them.
//   idle_empty_world_stage: a world stage with no scene started and no widget (budget 0.05 ms)
//   idle_empty_scene: the world started in a scene with only its (placeholder) background
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/run/loop.h"
#include "tests/support/arrange.h"

using tolvane::testsupport::SetCurrentStage;

namespace {

using namespace tolvane;

std::unique_ptr<Game> benchGame() {
  auto g = New(Game{.Title = "bench", .Width = 320, .Height = 200});
  g->AssetManager->Register(Asset{.Name = "room", .Path = "tolvane-bench-missing/room.png"});
  g->SceneManager->Register(Scene{.Name = "room", .Actors = std::vector<SceneActor>{}});
  g->StageManager->Register(Stage{.Name = "world", .World = true});
  g->StartStage = "world";
  g->StartScene = "room";
  return g;
}

// What the headless backend does per step: layout, update, clear the frame, draw.
void step(benchmark::State& state, Game& g) {
  engine e(g);
  Image frame(g.Width, g.Height);
  FrameInput in;
  in.MouseX = 160;
  in.MouseY = 100;
  e.Update(in);  // applies the pending stage change
  e.Draw(frame);
  for (auto _ : state) {
    auto [w, h] = e.Layout(1280, 800);
    benchmark::DoNotOptimize(w + h);
    auto err = e.Update(in);
    benchmark::DoNotOptimize(err);
    frame.Fill(Color{});
    e.Draw(frame);
    benchmark::DoNotOptimize(frame.Row(0));
  }
}

void BM_IdleEmptyWorldStage(benchmark::State& state) {
  auto g = benchGame();
  g->GoToStage("world");
  step(state, *g);
}
BENCHMARK(BM_IdleEmptyWorldStage)
    ->Name("idle_empty_world_stage")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_IdleEmptyScene(benchmark::State& state) {
  auto g = benchGame();
  SetCurrentStage(*g, "world");
  startWorld(*g);
  step(state, *g);
}
BENCHMARK(BM_IdleEmptyScene)
    ->Name("idle_empty_scene")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
