// Walkbox pathfinding corner to corner on a grid and on a strip of 40, 100, 400 and 1000 boxes,
// over the graph a game keeps (built once per set of walkboxes; its build is timed on its own).
// When the program ends, a summary prints each median, the budget of 1 ms at 1000 boxes and the
// log-log slope from 40 to 1000 boxes (budget 1.2: no worse than linear), with the load average.
// Click-to-walk: a left click on the far corner of a scene of 1000 walkboxes, through the scene's
// click handling to the player's new path (the same 1 ms budget), beside pathfind in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/run/loop.h"
#include "engine/scene/path.h"

namespace {

using namespace tolvane;

constexpr double cell = 10;
constexpr int kSizes[] = {40, 100, 400, 1000};

// A grid as near square as the count allows: rows of `cols` boxes.
int gridCols(int n) {
  int c = static_cast<int>(std::sqrt(static_cast<double>(n)));
  while (n % c) --c;
  return n / c;
}

std::vector<Polygon> layout(bool grid, int n) {
  std::vector<Polygon> boxes;
  const int cols = grid ? gridCols(n) : n;
  for (int i = 0; i < n; ++i)
    boxes.push_back(PolyRect((i % cols) * cell, (i / cols) * cell, cell, cell));
  return boxes;
}

Point farCorner(bool grid, int n) {
  const int cols = grid ? gridCols(n) : n;
  const int rows = n / cols;
  return {(cols - 0.5) * cell, (rows - 0.5) * cell};
}

using benchutil::median;

std::map<std::string, std::vector<double>>& samples() {  // ns per call, one per repetition
  static std::map<std::string, std::vector<double>> s;
  return s;
}

std::string key(const char* what, bool grid, int n) {
  return std::string(what) + (grid ? "_grid_" : "_strip_") + std::to_string(n);
}

struct Summary {
  Summary() { samples(); }
  ~Summary() {
    if (samples().empty()) return;
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\npathfinding medians (load average %.2f %.2f %.2f):\n", load[0], load[1],
                load[2]);
    bool allOk = true;
    for (bool grid : {true, false}) {
      auto med = [&](const char* what, int n) {
        auto it = samples().find(key(what, grid, n));
        return it == samples().end() ? 0.0 : median(it->second);
      };
      for (int n : kSizes) {
        std::printf("  %-5s %4d boxes: pathfind %9.2f us   graph build %9.2f us\n",
                    grid ? "grid" : "strip", n, med("pathfind", n) / 1e3, med("build", n) / 1e3);
      }
      const double t40 = med("pathfind", 40), t1000 = med("pathfind", 1000);
      if (t40 <= 0 || t1000 <= 0) continue;
      const double slope = std::log(t1000 / t40) / std::log(1000.0 / 40.0);
      const double buildSlope =
          std::log(med("build", 1000) / med("build", 40)) / std::log(1000.0 / 40.0);
      const bool ok = t1000 <= 1e6 && slope <= 1.2;
      allOk = allOk && ok;
      std::printf(
          "  %-5s 1000 boxes %.3f ms (budget 1 ms, %.3fx); log-log slope %.2f (budget 1.2); "
          "build slope %.2f  %s\n",
          grid ? "grid" : "strip", t1000 / 1e6, t1000 / 1e6, slope, buildSlope,
          ok ? "ok" : "OVER BUDGET");
    }
    for (bool grid : {true, false}) {
      auto it = samples().find(key("click_walk", grid, 1000));
      if (it == samples().end()) continue;
      const double t = median(it->second);
      const double pf = median(samples()[key("pathfind", grid, 1000)]);
      const bool ok = t <= 1e6;
      allOk = allOk && ok;
      std::printf(
          "  %-5s click-to-walk 1000 boxes %.3f ms (budget 1 ms, %.3fx; pathfind alone %.3f ms)"
          "  %s\n",
          grid ? "grid" : "strip", t / 1e6, t / 1e6, pf / 1e6, ok ? "ok" : "OVER BUDGET");
    }
    std::printf("%s\n", allOk ? "pathfinding within budget" : "PATHFINDING OVER BUDGET");
  }
} summary;

template <class F>
void timed(benchmark::State& state, const std::string& k, F body) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const auto t1 = std::chrono::steady_clock::now();
  samples()[k].push_back(
      std::chrono::duration<double, std::nano>(t1 - t0).count() /
      static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
}

void BM_Pathfind(benchmark::State& state, bool grid) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Polygon> boxes = layout(grid, n);
  const Point start{cell / 2, cell / 2}, goal = farCorner(grid, n);
  WalkGraphCache cache;
  const WalkGraph& graph = cache.For(boxes);
  // The route crosses every box of the strip, or a row and a column of the grid.
  const size_t want = grid ? static_cast<size_t>(gridCols(n) + n / gridCols(n) - 1) : n;
  if (pathfind(graph, start, goal).size() != want || pathfind(boxes, start, goal).size() != want) {
    state.SkipWithError("pathfind returned an unexpected route");
    return;
  }
  timed(state, key("pathfind", grid, n), [&] {
    // What a walk does: the game's graph checked against the scene's boxes, then the search.
    auto path = pathfind(cache.For(boxes), start, goal);
    benchmark::DoNotOptimize(path.data());
  });
}

void BM_GraphBuild(benchmark::State& state, bool grid) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Polygon> boxes = layout(grid, n);
  timed(state, key("build", grid, n), [&] {
    WalkGraph g(boxes);
    benchmark::DoNotOptimize(&g);
  });
}

// A game whose one scene has the boxes and walks the player where a click lands.
std::unique_ptr<Game> clickGame(const std::vector<Polygon>& boxes) {
  auto g = New(Game{.Title = "bench",
                    .Width = 320,
                    .Height = 200,
                    .StartStage = "world",
                    .StartScene = "room",
                    .Player = "hero",
                    .WalkOnClick = true});
  // The layout is larger than the screen: the scene area takes it all.
  g->SceneRect = Rectangle{0, 0, 1e5, 1e5};
  g->CharacterManager->Register(Character{.Name = "hero"});
  g->AssetManager->Register(Asset{.Name = "room", .Path = "tolvane-bench-missing/room.png"});
  g->SceneManager->Register(
      Scene{.Name = "room",
            .Walkboxes = boxes,
            .Actors = std::vector<SceneActor>{{"hero", {cell / 2, cell / 2}}}});
  g->StageManager->Register(Stage{.Name = "world", .World = true});
  return g;
}

void BM_ClickWalk(benchmark::State& state, bool grid) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Polygon> boxes = layout(grid, n);
  auto g = clickGame(boxes);
  if (prepareRun(*g)) {
    state.SkipWithError("the game did not start");
    return;
  }
  const Point start{cell / 2, cell / 2}, goal = farCorner(grid, n);
  FrameInput click;
  click.MouseX = static_cast<int>(goal.X);
  click.MouseY = static_cast<int>(goal.Y);
  click.LeftPressed = true;
  g->Input.poll(click);
  handleSceneInput(*g);
  if (!View(*g).CharacterWalking("hero")) {
    state.SkipWithError("the click did not walk the player");
    return;
  }
  timed(state, key("click_walk", grid, n), [&] {
    g->PlaceCharacter("hero", start);
    g->Input.poll(click);
    handleSceneInput(*g);
    benchmark::DoNotOptimize(g.get());
  });
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int n : kSizes) b->Arg(n);
  b->Unit(benchmark::kMicrosecond)->Repetitions(7)->MinTime(0.05)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(BM_Pathfind, grid, true)->Name("pathfind_grid")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Pathfind, strip, false)->Name("pathfind_strip")->Apply(sizes);
BENCHMARK_CAPTURE(BM_ClickWalk, grid, true)
    ->Name("click_walk_grid")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->MinTime(0.05)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ClickWalk, strip, false)
    ->Name("click_walk_strip")
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->MinTime(0.05)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_GraphBuild, grid, true)->Name("walk_graph_build_grid")->Apply(sizes);
BENCHMARK_CAPTURE(BM_GraphBuild, strip, false)->Name("walk_graph_build_strip")->Apply(sizes);

}  // namespace
