// A frame (one update and one draw, as the headless backend drives them) of a scene where 10
// characters walk back and forth, each carrying a hotspot, the pointer over the scene so every
// update hit-tests them, each drawn from a 24 x 56 sprite. Beside it in the same run: the same
// scene without characters, and the same characters without hotspots. The summary prints the
// frame's cost per character against its budget (2 us) and what carrying a hotspot adds, with
// the load average.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/run/loop.h"
#include "engine/script/actions.h"
#include "tests/support/arrange.h"

namespace {

using namespace tolvane;

constexpr int kChars = 10;

std::map<std::string, std::vector<double>>& samples() {  // ns per frame, one per repetition
  static std::map<std::string, std::vector<double>> s;
  return s;
}

struct Summary {
  Summary() { samples(); }
  ~Summary() {
    if (samples().size() < 3) return;
    using benchutil::median;
    const double none = median(samples()["none"]);
    const double plain = median(samples()["walking"]);
    const double clickable = median(samples()["clickable"]);
    const double perChar = (clickable - none) / kChars;
    const double carried = (clickable - plain) / kChars;
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\nclickable walking characters (load average %.2f %.2f %.2f):\n", load[0], load[1],
                load[2]);
    std::printf("  frame: empty scene %.2f us, %d walking %.2f us, %d clickable walking %.2f us\n",
                none / 1e3, kChars, plain / 1e3, kChars, clickable / 1e3);
    std::printf(
        "  per clickable walking character %.3f us (budget 2 us, %.3fx); the hotspot's share "
        "%.3f us  %s\n",
        perChar / 1e3, perChar / 2e3, carried / 1e3, perChar <= 2e3 ? "ok" : "OVER BUDGET");
  }
} summary;

std::unique_ptr<Game> crowdGame(int chars, bool clickable) {
  auto g = New(Game{
      .Title = "bench", .Width = 320, .Height = 200, .StartStage = "world", .StartScene = "room"});
  g->AssetManager->Register(Asset{.Name = "room", .Path = "tolvane-bench-missing/room.png"});
  g->AssetManager->Register(Asset{.Name = "walker", .Path = "tolvane-bench-missing/walker.png"});
  std::vector<SceneActor> actors;
  for (int i = 0; i < chars; ++i) {
    const std::string name = "walker" + std::to_string(i);
    Character c{.Name = name, .Sprite = "walker", .Speed = 60.0 + 5 * i, .W = 24, .H = 56};
    if (clickable) c.Hotspot = MakeHotspot({.OnLook = Say(name, plain("Hello."))});
    g->CharacterManager->Register(c);
    actors.push_back({name, {20.0 + 25 * i, 100.0 + 3 * i}});
  }
  g->SceneManager->Register(Scene{.Name = "room",
                                  .Walkboxes = std::vector<Polygon>{PolyRect(0, 90, 320, 50)},
                                  .Actors = actors});
  g->StageManager->Register(Stage{.Name = "world", .World = true});
  Image sprite(24, 56);
  sprite.Fill(Color{200, 120, 60, 255});
  testsupport::PutPicture(*g, "walker", std::move(sprite));
  return g;
}

// One game of the crowd with its engine, stepped frame by frame.
struct crowd {
  crowd(int chars, bool clickable)
      : g(crowdGame(chars, clickable)), e(*g), frame(g->Width, g->Height), legs(chars, 0) {
    ok = !prepareRun(*g);
    in.MouseX = 300;  // over the floor, off every character: each one is tested
    in.MouseY = 60;
  }
  void step() {
    for (size_t i = 0; i < legs.size(); ++i) {
      const std::string name = "walker" + std::to_string(i);
      if (characterMoving(*g, name)) continue;
      walkCharacter(*g, name, {legs[i] % 2 ? 20.0 : 300.0, 100.0 + 3 * i});
      ++legs[i];
    }
    auto err = e.Update(in);
    benchmark::DoNotOptimize(err);
    frame.Fill(Color{});
    e.Draw(frame);
    benchmark::DoNotOptimize(frame.Row(0));
  }

  std::unique_ptr<Game> g;
  engine e;
  Image frame;
  FrameInput in;
  std::vector<int> legs;
  bool ok = false;
};

// The three scenes in turn, a block of frames each, timed on this thread's CPU clock so that
// other work on a shared machine and any drift over the run fall on all three alike.
void BM_Crowd(benchmark::State& state) {
  crowd none(0, false), walking(kChars, false), clickable(kChars, true);
  if (!none.ok || !walking.ok || !clickable.ok) {
    state.SkipWithError("a game did not start");
    return;
  }
  constexpr int kBlock = 50;
  std::vector<double> a, b, c;
  auto block = [](crowd& cr, std::vector<double>& out) {
    const double t0 = benchutil::threadCpuMs();
    for (int i = 0; i < kBlock; ++i) cr.step();
    out.push_back((benchutil::threadCpuMs() - t0) * 1e6 / kBlock);
  };
  for (auto _ : state) {
    block(none, a);
    block(walking, b);
    block(clickable, c);
  }
  samples()["none"].push_back(benchutil::median(a));
  samples()["walking"].push_back(benchutil::median(b));
  samples()["clickable"].push_back(benchutil::median(c));
}

BENCHMARK(BM_Crowd)
    ->Name("crowd_frames_0_10_10clickable")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
