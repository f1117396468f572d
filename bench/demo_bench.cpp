// Bögrevár's budgets, each printed against its figure when the program ends:
//   demo_first_frame_process: bogrevar --play started as a process, to its first drawn frame and
//     its exit (budget 100 ms median)
//   demo_first_frame_in_process, demo_decode_bedroom, demo_decode_player: where that time goes
//     inside the process: Build, the world start, the first update and draw (the pictures
//     decoded anew each time, the font already loaded), and the two largest pictures alone
//   demo_kitchen_update_draw: one update and one draw in the kitchen with the twelve widgets,
//     both characters, a spoken line, two chat lines and the radial menu open (budget 0.5 ms
//     median)
//   demo_peak_rss: the peak resident memory of bogrevar --play playing beans_first.play to the end
//     card (budget 48 MB)
// The process figures need the build's demo/bogrevar next to bench/ and
// the source tree (found through the build's CMakeCache.txt, or TOLVANE_SOURCE_DIR).
#ifdef TOLVANE_HAVE_DEMO

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/demo_kitchen.h"
#include "bench/demo_process.h"
#include "demo/content/setup.h"
#include "demo/content/widget_gamechat.h"
#include "engine/core/view.h"
#include "engine/tolvane.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"

// Each benchmark passes its measurements to record(), which files them under a key in one static
// map; the destructor of the global Summary reads that map at exit and prints the medians. Two
// benchmarks spawn the demo program and measure it from outside, while the others call the engine
// or the picture decoder directly. Those that build the game here call demoProcess() first, since
// it sets the asset tree, the language and the font. A benchmark skipped before it records
// anything leaves no samples, so its row is missing from the printout.
extern char** environ;

namespace tolvane::embedded {
const EmbeddedTree& bogrevarAssets();
}

namespace {

using namespace tolvane;
namespace fs = std::filesystem;

struct Figure {
  const char* label;
  const char* unit;
  double budget;  // 0: no budget of its own (a breakdown)
  // One value per iteration, except for the kitchen, which adds one median per call of its
  // function.
  std::vector<double> samples;
};

// A function-local static, built on the first call, so it is ready even for callers that run
// during static initialisation.
std::map<std::string, Figure>& figures() {
  static std::map<std::string, Figure> f;
  return f;
}

using benchutil::median;

void record(benchmark::State& state, const char* key, const char* label, const char* unit,
            double budget, double value) {
  // try_emplace leaves an existing entry alone: label, unit and budget come from the first call
  // for a key, and later calls only add their value.
  Figure& fig = figures().try_emplace(key, Figure{label, unit, budget, {}}).first->second;
  fig.samples.push_back(value);
  if (budget > 0) {
    state.counters["budget"] = budget;
    // This label judges the single value just recorded and the next call overwrites it; the
    // verdict on the median is made in Summary.
    state.SetLabel(value <= budget ? "within budget" : "OVER BUDGET");
  }
}

// The print order. The strings must match the keys given to record(); a key absent from this list
// is collected but not printed.
const char* const kOrder[] = {"first_frame_process", "first_frame_in_process", "decode_bedroom",
                              "decode_player",       "kitchen_update_draw",    "peak_rss"};

struct Summary {
  Summary() { figures(); }  // the map must outlive this object
  ~Summary() {
    auto& f = figures();
    bool any = false, allOk = true;
    for (const char* key : kOrder) {
      auto it = f.find(key);
      // A benchmark filter may leave some figures without an entry, and those are passed over.
      if (it == f.end() || it->second.samples.empty()) continue;
      if (!any) std::printf("\nBögrevár against its budgets (medians):\n");
      any = true;
      const Figure& fig = it->second;
      const double m = median(fig.samples);
      if (fig.budget > 0) {
        const bool ok = m <= fig.budget;
        // Only figures with a budget can turn the closing verdict; the breakdown rows never reach
        // this line.
        allOk = allOk && ok;
        std::printf("  %-58s %8.3f %s  budget %g %s  %s\n", fig.label, m, fig.unit, fig.budget,
                    fig.unit, ok ? "ok" : "OVER BUDGET");
      } else {
        std::printf("  %-58s %8.3f %s\n", fig.label, m, fig.unit);
      }
    }
    if (any) std::printf("%s\n", allOk ? "all demo figures within budget" : "DEMO OVER BUDGET");
  }
} summary;

using benchutil::demoProcess;

// --- Processes ------------------------------------------------------------------------------

fs::path buildDir() {
  // Resolves the running executable and goes up two levels, from build/bench/program to build. The
  // path is empty when the link cannot be read.
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path().parent_path();
}

std::optional<fs::path> playTool() {
  fs::path p = buildDir() / "demo" / "bogrevar";
  if (access(p.c_str(), X_OK) != 0) return std::nullopt;
  return p;
}

std::optional<fs::path> sourceDir() {
  // The environment variable wins over the cache, but one that is set and empty counts as unset.
  if (const char* s = std::getenv("TOLVANE_SOURCE_DIR"); s && *s) return fs::path(s);
  std::ifstream cache(buildDir() / "CMakeCache.txt");
  const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
  for (std::string line; std::getline(cache, line);) {
    // rfind with position 0 matches only at the start of the line; the rest is the path, so a line
    // ending in "=/src/game" gives "/src/game".
    if (line.rfind(key, 0) == 0) return fs::path(line.substr(key.size()));
  }
  return std::nullopt;
}

// ms is wall time from just before the spawn until the child is reaped. status is the raw wait
// status, to be read with WIFEXITED and WEXITSTATUS.
struct ChildRun {
  double ms = 0;
  long maxRssKB = 0;
  int status = -1;
};

// Runs argv to its end with the output thrown away; silent audio, as in the tests.
std::optional<ChildRun> runChild(const std::vector<std::string>& args) {
  // These pointers borrow the strings in args, which therefore have to stay alive and unchanged
  // until the spawn returns.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    // Drops an inherited audio driver setting, so that the dummy one added below is the only entry
    // of that name.
    if (std::string(*e).rfind("SDL_AUDIODRIVER=", 0) != 0) envStore.emplace_back(*e);
  }
  envStore.emplace_back("SDL_AUDIODRIVER=dummy");
  // Pointers are taken only once envStore is complete, because a growing vector moves its strings
  // and would leave earlier pointers dangling.
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto t0 = std::chrono::steady_clock::now();
  int err = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns its error number directly instead of setting errno.
  if (err != 0) return std::nullopt;
  ChildRun r;
  struct rusage ru {};
  // wait4 reports the usage of this one child. RUSAGE_CHILDREN would give the largest peak among
  // all children reaped so far, mixing the runs.
  if (wait4(pid, &r.status, 0, &ru) != pid) return std::nullopt;
  const auto t1 = std::chrono::steady_clock::now();
  r.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  // Linux gives ru_maxrss in kilobytes.
  r.maxRssKB = ru.ru_maxrss;
  return r;
}

std::string tempScript(const std::string& text) {
  fs::path p = fs::temp_directory_path() / ("bogrevar-bench-" + std::to_string(getpid()) + ".txt");
  // The temporary stream closes at the end of this statement, so the text is flushed before a
  // child opens the file. The process id in the name keeps simultaneous runs apart.
  std::ofstream(p) << text;
  return p.string();
}

void BM_FirstFrameProcess(benchmark::State& state) {
  auto tool = playTool();
  if (!tool) {
    state.SkipWithError("no demo/bogrevar in this build");
    return;
  }
  const std::string script = tempScript("# the first frame only\n");
  for (auto _ : state) {
    auto r = runChild({tool->string(), "--play", script, "--until", "1", "--frames", "1"});
    if (!r || !WIFEXITED(r->status) || WEXITSTATUS(r->status) != 0) {
      state.SkipWithError("bogrevar --play failed");
      // Leaves the loop rather than the function, so the temporary script is still removed below.
      break;
    }
    // Manual time is given in seconds: a run of 85 ms is reported as 0.085.
    state.SetIterationTime(r->ms / 1000);
    record(state, "first_frame_process",
           "process start to first frame (bogrevar --play, --until 1)", "ms", 100, r->ms);
  }
  fs::remove(script);
}
BENCHMARK(BM_FirstFrameProcess)
    ->Name("demo_first_frame_process")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(25);

void BM_PeakRss(benchmark::State& state) {
  auto tool = playTool();
  auto src = sourceDir();
  // Without a source directory the path stays empty, and the check below stops before looking for
  // the file.
  const fs::path script = src ? *src / "tests/data/demo/beans_first.play" : fs::path();
  if (!tool || !src || !fs::exists(script)) {
    state.SkipWithError("needs demo/bogrevar and tests/data/demo/beans_first.play");
    return;
  }
  for (auto _ : state) {
    auto r = runChild({tool->string(), "--play", script.string()});
    if (!r || !WIFEXITED(r->status) || WEXITSTATUS(r->status) != 0) {
      state.SkipWithError("the playthrough failed");
      break;
    }
    state.SetIterationTime(r->ms / 1000);
    // Kilobytes to megabytes: 49152 KB gives 48.0, which still passes because the budget
    // comparison is inclusive.
    const double mb = r->maxRssKB / 1024.0;
    state.counters["peak_rss_MB"] = mb;
    record(state, "peak_rss", "peak RSS of a headless playthrough (beans_first.play)", "MB", 48,
           mb);
  }
}
BENCHMARK(BM_PeakRss)
    ->Name("demo_peak_rss")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// --- In the process -------------------------------------------------------------------------

void BM_FirstFrameInProcess(benchmark::State& state) {
  // Called before the loop, so that loading the font is not part of any sample.
  demoProcess();
  Image screen(320, 200);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto g = bogrevar::Build();
    if (auto err = prepareRun(*g)) {
      state.SkipWithError(err->Text().c_str());
      break;
    }
    engine e(*g);
    auto res = e.Update(FrameInput{});
    benchmark::DoNotOptimize(res);
    screen.Fill(Color{});
    e.Draw(screen);
    benchmark::DoNotOptimize(screen.Row(0));
    // The clock is read while the engine and the game still exist; their destruction at the end of
    // the iteration is not in the recorded sample.
    const auto t1 = std::chrono::steady_clock::now();
    record(state, "first_frame_in_process", "  in process: Build, world start, update, draw", "ms",
           0, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
}
BENCHMARK(BM_FirstFrameInProcess)
    ->Name("demo_first_frame_in_process")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(25);

// Opens the embedded file once and decodes the same bytes in every iteration, so only the decoding
// is timed. The budget of 0 makes it a breakdown row.
void decode(benchmark::State& state, const char* path, const char* key, const char* label) {
  auto bytes = embedded::bogrevarAssets().Open(path);
  if (!bytes) {
    state.SkipWithError(bytes.error().Text().c_str());
    return;
  }
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto img = DecodePicture(*bytes);
    benchmark::DoNotOptimize(img);
    const auto t1 = std::chrono::steady_clock::now();
    record(state, key, label, "ms", 0, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
}

void BM_DecodeBedroom(benchmark::State& state) {
  decode(state, "assets/bg/bedroom.png", "decode_bedroom", "  of which: decoding bg/bedroom.png");
}
BENCHMARK(BM_DecodeBedroom)
    ->Name("demo_decode_bedroom")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(25);

void BM_DecodePlayer(benchmark::State& state) {
  decode(state, "assets/spr/player.png", "decode_player", "  of which: decoding spr/player.png");
}
BENCHMARK(BM_DecodePlayer)
    ->Name("demo_decode_player")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(25);

void BM_KitchenUpdateDraw(benchmark::State& state) {
  demoProcess();
  auto g = benchutil::KitchenGame();
  if (auto err = prepareRun(*g)) {
    state.SkipWithError(err->Text().c_str());
    return;
  }
  engine e(*g);
  if (auto why = benchutil::IntoKitchenWithMenu(*g, e)) {
    state.SkipWithError(why->c_str());
    return;
  }
  // IntoKitchenWithMenu has already checked that this widget has this type and is visible.
  auto menu = std::dynamic_pointer_cast<WidgetOf<RadialVerbs>>(g->WidgetManager->MustGet("verbs"));
  Image screen(320, 200);
  // Both buttons default to not pressed, so the timed frames hover without clicking.
  const FrameInput hover = benchutil::MouseAt(203, 84);  // over the "Vedd" sector
  std::vector<double> samples;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    auto res = e.Update(hover);
    benchmark::DoNotOptimize(res);
    screen.Fill(Color{});
    e.Draw(screen);
    benchmark::DoNotOptimize(screen.Row(0));
    const auto t1 = std::chrono::steady_clock::now();
    samples.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  // Frames without the menu would be cheaper and flatter the figure, so a run that ends with it
  // closed records nothing.
  if (!menu->visible) {
    state.SkipWithError("the radial menu closed during the run");
    return;
  }
  // The library chooses how many frames to run; their median becomes one sample, and Summary then
  // prints the median of those medians.
  const double m = median(samples);
  state.counters["median_ms"] = m;
  record(state, "kitchen_update_draw", "kitchen update + draw, 12 widgets, 2 characters, menu open",
         "ms", 0.5, m);
}
BENCHMARK(BM_KitchenUpdateDraw)
    ->Name("demo_kitchen_update_draw")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

#endif  // TOLVANE_HAVE_DEMO
