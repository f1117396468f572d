// The default interface at rest: one idle update and one draw of a world scene.
//   idle_default_ui: the default widgets over a scene with five hotspots, a full-screen
//   background picture, the player and two carried items, the pointer over a hotspot
//   (budget 0.3 ms median)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/run/loop.h"
#include "platform/gfx/image.h"
#include "tests/support/arrange.h"

using tolvane::testsupport::PutPicture;

namespace {

using namespace tolvane;

Image picture(int w, int h, uint8_t seed) {
  Image img(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      img.Set(x, y, Color{static_cast<uint8_t>(x + seed), static_cast<uint8_t>(y), seed, 255});
    }
  }
  return img;
}

std::unique_ptr<Game> benchGame() {
  auto g = New(Game{.Title = "bench", .Width = 320, .Height = 200, .Player = "hero"});
  g->AssetManager->Register(Asset{.Name = "bg/room", .Path = "tolvane-bench/room.png"});
  g->AssetManager->Register(Asset{.Name = "spr/key", .Path = "tolvane-bench/key.png"});
  g->CharacterManager->Register(Character{.Name = "hero", .Label = plain("Hero")});
  g->ItemManager->Register(Item{.Name = "key", .Sprite = "spr/key", .Description = plain("key")});
  g->ItemManager->Register(Item{.Name = "mug", .Sprite = "spr/mug", .Description = plain("mug")});
  std::vector<Hotspot> hotspots;
  for (int i = 0; i < 5; ++i) {
    hotspots.push_back(Hotspot{.Name = "spot" + std::to_string(i),
                               .Area = Rectangle{10.0 + 60 * i, 30, 50, 80},
                               .Label = plain("thing " + std::to_string(i))});
  }
  g->SceneManager->Register(Scene{.Name = "room",
                                  .Background = "bg/room",
                                  .Hotspots = hotspots,
                                  .Actors = std::vector<SceneActor>{{"hero", {160, 140}}}});
  g->StageManager->Register(Stage{.Name = "world", .World = true});
  g->StartStage = "world";
  g->StartScene = "room";
  return g;
}

void BM_IdleDefaultUI(benchmark::State& state) {
  auto g = benchGame();
  if (auto err = prepareRun(*g)) {
    state.SkipWithError(err->Text().c_str());
    return;
  }
  // What the frame is about: the status line with the hint and the inventory's slots.
  if (!g->WidgetManager->Find("status") || !g->WidgetManager->Find("inventory")) {
    state.SkipWithError("the default interface is not registered");
    return;
  }
  // Pictures as if decoded from the demo's files: a background the demo's size, one item icon.
  PutPicture(*g, "bg/room", picture(1312, 816, 40));
  PutPicture(*g, "spr/key", picture(16, 16, 200));
  g->Inventory.Add("key");
  g->Inventory.Add("mug");

  engine e(*g);
  Image frame(g->Width, g->Height);
  FrameInput in;
  in.MouseX = 100;  // over a hotspot: the status line shows its hint
  in.MouseY = 60;
  for (int i = 0; i < 3; ++i) e.Update(in);  // the world start sequence is over
  e.Draw(frame);
  if (View(*g).ScriptRunning() || View(*g).Queued() > 0 || g->HoverHint().empty()) {
    state.SkipWithError("the scene is not idle");
    return;
  }
  for (auto _ : state) {
    auto err = e.Update(in);
    benchmark::DoNotOptimize(err);
    frame.Fill(Color{});
    e.Draw(frame);
    benchmark::DoNotOptimize(frame.Row(0));
  }
}
BENCHMARK(BM_IdleDefaultUI)
    ->Name("idle_default_ui")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
