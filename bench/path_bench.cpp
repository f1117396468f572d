// Walkbox pathfinding, the whole call (adjacency rebuilt every time), corner to corner.
//   pathfind_strip_40: 40 walkboxes in a row, from the first to the last (budget 1 ms median)
//   pathfind_grid_10x10: 100 squares in a 10 x 10 grid, opposite corners (budget 1 ms median)
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/scene/path.h"

namespace {

using namespace tolvane;

constexpr double cell = 10;

std::vector<Polygon> strip(int n) {
  std::vector<Polygon> boxes;
  for (int i = 0; i < n; ++i) boxes.push_back(PolyRect(i * cell, 0, cell, cell));
  return boxes;
}

std::vector<Polygon> grid(int n) {
  std::vector<Polygon> boxes;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) boxes.push_back(PolyRect(c * cell, r * cell, cell, cell));
  }
  return boxes;
}

// Through the midpoint of every shared edge of the strip, then the goal.
std::vector<Point> stripWant(int n, Point goal) {
  std::vector<Point> want;
  for (int i = 1; i < n; ++i) want.push_back({i * cell, cell / 2});
  want.push_back(goal);
  return want;
}

// Breadth-first search with ascending neighbour lists reaches each cell first from above, so
// the route runs along the top row and then down the right-hand column.
std::vector<Point> gridWant(int n, Point goal) {
  std::vector<Point> want;
  for (int c = 1; c < n; ++c) want.push_back({c * cell, cell / 2});
  for (int r = 1; r < n; ++r) want.push_back({(n - 0.5) * cell, r * cell});
  want.push_back(goal);
  return want;
}

void run(benchmark::State& state, const std::vector<Polygon>& boxes, Point start, Point goal,
         const std::vector<Point>& want) {
  if (pathfind(boxes, start, goal) != want) {
    state.SkipWithError("pathfind returned an unexpected route");
    return;
  }
  for (auto _ : state) {
    auto path = pathfind(boxes, start, goal);
    benchmark::DoNotOptimize(path.data());
  }
}

void BM_PathfindStrip(benchmark::State& state) {
  const int n = 40;
  const Point goal{(n - 0.5) * cell, cell / 2};
  run(state, strip(n), {cell / 2, cell / 2}, goal, stripWant(n, goal));
}
BENCHMARK(BM_PathfindStrip)
    ->Name("pathfind_strip_40")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_PathfindGrid(benchmark::State& state) {
  const int n = 10;
  const Point goal{(n - 0.5) * cell, (n - 0.5) * cell};
  run(state, grid(n), {cell / 2, cell / 2}, goal, gridWant(n, goal));
}
BENCHMARK(BM_PathfindGrid)
    ->Name("pathfind_grid_10x10")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
