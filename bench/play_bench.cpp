// The headless player's budget, printed against its figure when the program ends:
//   play_story_per_update: the CPU time of this thread per update while the whole demo story is
//     played from its scripts (beans_first.play, then mug_first.play), as `bogrevar --play`
//     does without --frames or --out: the updates, the frames drawn only where a click or an
//     expectation needs one, and every expectation checked (budget 0.02 ms on average)
//   play_story_startup: the part before the first update (Build, validation, the world start),
//     not counted above
// The scripts are read from the source tree (found through the build's CMakeCache.txt, or
// TOLVANE_SOURCE_DIR).
#ifdef TOLVANE_HAVE_DEMO

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "demo/content/setup.h"
#include "engine/play/player.h"
#include "engine/play/script.h"
#include "engine/tolvane.h"
#include "platform/sys/files.h"

namespace tolvane::embedded {
const EmbeddedTree& bogrevarAssets();
}

namespace {

using namespace tolvane;
namespace fs = std::filesystem;

constexpr double kBudgetMs = 0.02;

using benchutil::threadCpuMs;

std::optional<fs::path> sourceDir() {
  if (const char* s = std::getenv("TOLVANE_SOURCE_DIR"); s && *s) return fs::path(s);
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  std::ifstream cache(exe.parent_path().parent_path() / "CMakeCache.txt");
  const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  for (std::string line; std::getline(cache, line);) {
    if (line.rfind(key, 0) == 0) return fs::path(line.substr(key.size()));
  }
  return std::nullopt;
}

struct Story {
  std::string name, dir;
  PlayScript script;
};

std::vector<Story> loadStories(std::string& error) {
  std::vector<Story> out;
  auto src = sourceDir();
  if (!src) {
    error = "no source tree (set TOLVANE_SOURCE_DIR)";
    return out;
  }
  for (const char* name : {"beans_first.play", "mug_first.play"}) {
    const fs::path p = *src / "tests/data/demo" / name;
    auto bytes = ReadFile(p.string());
    if (!bytes) {
      error = bytes.error().Text();
      return {};
    }
    auto parsed = ParsePlayScript(std::string(bytes->begin(), bytes->end()));
    if (!parsed.ok()) {
      error = p.string() + ": " + parsed.error->Text();
      return {};
    }
    out.push_back({name, p.parent_path().string(), parsed.script});
  }
  return out;
}

std::vector<double> perUpdate, startup;

void BM_PlayStory(benchmark::State& state) {
  AssetFS = &embedded::bogrevarAssets();
  Lang = "hu";
  Fallback = "hu";
  loadFont();
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string error;
  const std::vector<Story> stories = loadStories(error);
  if (stories.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    double updatesMs = 0, startMs = 0;
    long long updates = 0;
    bool failed = false;
    for (const Story& s : stories) {
      PlayOptions opt;
      opt.scriptName = s.name;
      opt.baseDir = s.dir;
      double t0 = threadCpuMs(), first = 0;
      opt.afterUpdate = [&](long long tick, Game&) {
        if (tick == 1) first = threadCpuMs();
      };
      PlayResult r = Play(
          s.script, [] { return bogrevar::Build(); }, opt);
      const double t1 = threadCpuMs();
      if (!r.ok()) {
        failed = true;
        break;
      }
      // From the end of the first update: startup is Build, the world start and update 1.
      startMs += first - t0;
      updatesMs += t1 - first;
      updates += r.ticks - 1;
    }
    if (failed) {
      state.SkipWithError("a story script failed; run it with bogrevar --play");
      break;
    }
    const double ms = updatesMs / updates;
    perUpdate.push_back(ms);
    startup.push_back(startMs);
    state.SetIterationTime(updatesMs / 1000);
    state.counters["ms_per_update"] = ms;
    state.counters["updates"] = static_cast<double>(updates);
    state.counters["budget"] = kBudgetMs;
    state.SetLabel(ms <= kBudgetMs ? "within budget" : "OVER BUDGET");
  }
}
BENCHMARK(BM_PlayStory)
    ->Name("play_story_per_update")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

using benchutil::median;

struct Summary {
  ~Summary() {
    if (perUpdate.empty()) return;
    const double m = median(perUpdate);
    double load[3] = {0, 0, 0};
    const bool haveLoad = getloadavg(load, 3) > 0;
    std::printf("\nThe headless player against its budget (medians of %zu runs):\n",
                perUpdate.size());
    std::printf("  %-58s %8.4f ms  budget %g ms  %s\n", "CPU per update, the whole story played", m,
                kBudgetMs, m <= kBudgetMs ? "ok" : "OVER BUDGET");
    std::printf("  %-58s %8.1f ms\n", "startup of the two runs (Build, world start, update 1)",
                median(startup));
    if (haveLoad) std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  }
} summary;

}  // namespace

#endif  // TOLVANE_HAVE_DEMO
