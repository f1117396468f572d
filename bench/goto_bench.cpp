// GAME --goto ending on Bögrevár: the shortest route to the end card found by the explorer's
// search, stopping there, and played headless as the command plays it (budget 1 s median, with
// the load average beside it: the machine is shared).
#ifdef TOLVANE_HAVE_DEMO

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "bench/demo_process.h"
#include "demo/content/setup.h"
#include "engine/core/game_builder.h"
#include "engine/explore/goto.h"
#include "engine/play/player.h"

namespace {

using namespace tolvane;

// Each iteration times the whole chain: ParseGoto turns the word into facts, FindRoute searches
// for a route to them, and Play runs the route's lines as a script on a game from the same
// builder. The results go straight into the global summary, whose destructor prints the median and
// the verdict at exit.
constexpr double kBudget = 1.0;  // seconds

struct Summary {
  std::vector<double> seconds;
  size_t moves = 0;
  // Stays true only while every iteration's playthrough succeeds; one failure fails the verdict,
  // however fast the median.
  bool played = true;
  ~Summary() {
    if (seconds.empty()) return;
    double load[3] = {0, 0, 0};
    // getloadavg returns how many averages it filled in, so the line is printed only for a full
    // three.
    const int nl = getloadavg(load, 3);
    const double m = benchutil::median(seconds);
    const bool ok = m <= kBudget && played;
    std::printf("\n--goto ending on Bögrevár against its budget (median):\n");
    std::printf("  route found and played %8.3f s  budget %4.2f s  %zu moves  %s\n", m, kBudget,
                moves,
                !played ? "NOT PLAYED"
                : ok    ? "ok"
                        : "OVER BUDGET");
    if (nl == 3) std::printf("  load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("%s\n", ok ? "goto within budget" : "GOTO OVER BUDGET");
  }
} summary;

void BM_GotoEnding(benchmark::State& state) {
  benchutil::demoProcess();
  const GameBuilder build = InTheWorld([] { return bogrevar::Build(); });
  // hardware_concurrency may return 0 when the count is unknown; the search then gets one job.
  const int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto facts = ParseGoto("ending");
    auto route = FindRoute(build, *facts, jobs);
    if (!route) {
      state.SkipWithError(route.error().Text().c_str());
      return;
    }
    std::string text;
    for (const std::string& l : route->lines) text += l + "\n";
    // Makes the playthrough itself check the ending; the result must then count exactly one
    // expectation.
    text += "expect ended\n";
    PlayResult r = Play(ParsePlayScript(text).script, build, PlayOptions{});
    summary.seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    summary.moves = route->moves.size();
    summary.played = summary.played && r.ok() && r.expectations == 1;
  }
}
BENCHMARK(BM_GotoEnding)
    ->Name("goto_demo_ending")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

#endif  // TOLVANE_HAVE_DEMO
