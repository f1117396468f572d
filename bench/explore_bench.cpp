// The story explorer on Bögrevár, each figure printed against its budget when the program ends:
//   explore_demo_jobs1: the demo's whole exploration on one thread (budget 20 s median)
//   explore_demo_all_cores: the same with one job per core (budget a quarter of that, 5 s median)
// with the states explored per second and the load average beside them: the machine is shared,
// so the ratio of the two runs, measured in the same process, is the figure to compare.
#ifdef TOLVANE_HAVE_DEMO

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

#include "bench/bench_util.h"
#include "bench/demo_process.h"
#include "demo/content/setup.h"
#include "engine/core/game_builder.h"
#include "engine/explore/search.h"
#include "engine/i18n/font.h"
#include "engine/i18n/text.h"
#include "platform/sys/files.h"

namespace {

using namespace tolvane;

constexpr double kBudgetOneJob = 20.0;                 // seconds
constexpr double kBudgetAllCores = kBudgetOneJob / 4;  // seconds

struct Runs {
  std::vector<double> seconds;
  size_t states = 0;
  bool complete = true;
  int jobs = 0;
};

std::map<int, Runs>& runs() {
  static std::map<int, Runs> r;
  return r;
}

using benchutil::median;

int cores() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

struct Summary {
  Summary() { runs(); }  // the map must outlive this object
  ~Summary() {
    auto& r = runs();
    if (r.empty()) return;
    double load[3] = {0, 0, 0};
    const int nl = getloadavg(load, 3);
    std::printf("\nStory explorer on Bögrevár against its budgets (medians):\n");
    bool allOk = true;
    double one = 0, all = 0;
    for (const auto& [key, run] : r) {
      const double m = median(run.seconds);
      const double budget = key == 1 ? kBudgetOneJob : kBudgetAllCores;
      const bool ok = m <= budget && run.complete;
      allOk = allOk && ok;
      (key == 1 ? one : all) = m;
      std::printf(
          "  whole exploration, %2d %-5s %8.3f s  budget %5.2f s  %6zu states  %10.0f "
          "states/s  %s\n",
          run.jobs, run.jobs == 1 ? "job" : "jobs", m, budget, run.states,
          m > 0 ? run.states / m : 0.0,
          !run.complete ? "INCOMPLETE"
          : ok          ? "ok"
                        : "OVER BUDGET");
    }
    if (one > 0 && all > 0) std::printf("  all cores / one job: %.2f of the time\n", all / one);
    if (nl == 3) std::printf("  load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("%s\n", allOk ? "explorer within budget" : "EXPLORER OVER BUDGET");
  }
} summary;

using benchutil::demoProcess;

void BM_ExploreDemo(benchmark::State& state) {
  demoProcess();
  const int jobs = state.range(0) == 0 ? cores() : static_cast<int>(state.range(0));
  // Keyed 1 for one job and 2 for all cores, so they print in that order.
  Runs& run = runs()[state.range(0) == 0 ? 2 : 1];
  run.jobs = jobs;
  for (auto _ : state) {
    exploreResult r = Explore(InTheWorld([] { return bogrevar::Build(); }), {.jobs = jobs});
    if (r.error) {
      state.SkipWithError(r.error->Text().c_str());
      return;
    }
    run.seconds.push_back(r.seconds);
    run.states = r.states.size();
    run.complete = run.complete && !r.truncated;
    state.counters["states"] = static_cast<double>(r.states.size());
    state.counters["states_per_s"] = r.states.size() / r.seconds;
  }
}
BENCHMARK(BM_ExploreDemo)
    ->Name("explore_demo_jobs1")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_ExploreDemo)
    ->Name("explore_demo_all_cores")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

#endif  // TOLVANE_HAVE_DEMO
