// The story explorer at size: a game of N independent levers (each a flag a verb switches in one
// scene, with a line spoken) and a door that needs all of them, explored completely for N = 8
// to 20, against a plain breadth-first search over the same 2^N states with the same moves,
// measured in the same run:
//   explore_levers/N/jobs: states a second, bytes a state (resident memory the search added,
//   and what its result holds), and the time per state over the plain search's
// Budgets, printed when the program ends: one job at most 25 times the plain search's time per
// state; at most 512 bytes a state at N = 20 on one job; all cores at least 8 times one job at
// N = 20; N = 20 on all cores within 2 GB and 60 s. TOLVANE_LEVERS=a-b limits the sizes run.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/explore/search.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace tolvane;

Text en(const std::string& s) {
  return Text{{"en", s}};
}

std::unique_ptr<Game> leverGame(int n) {
  auto g = testsupport::MinimalGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  room.Hotspots.clear();
  std::vector<ConditionPtr> all;
  for (int i = 0; i < n; ++i) {
    const std::string name = "lever" + std::to_string(i);
    Hotspot h{.Name = name, .Area = Rectangle{2.0 + 14 * i, 20, 12, 30}, .Label = en(name)};
    h.OnUse = If(Flag(name), Seq(ClearFlag(name), Say("player", en("Up."))),
                 Seq(SetFlag(name), Say("player", en("Down."))));
    room.Hotspots.push_back(h);
    all.push_back(Flag(name));
  }
  Hotspot door{.Name = "door", .Area = Rectangle{290, 20, 25, 60}, .Label = en("door")};
  door.OnUse = If(And(all), ShowEnd(en("Open")), Say("player", en("Locked.")));
  room.Hotspots.push_back(door);
  g->SceneManager->Set(room);
  return g;
}

// The same story as bits, with the same moves in the same order (every verb on every hotspot;
// only "use" does anything), a parent and a move kept per state.
struct plainResult {
  size_t states = 0;
  double seconds = 0;
};
plainResult plainSearch(int n, const std::vector<std::string>& verbs) {
  const auto t0 = std::chrono::steady_clock::now();
  const uint32_t all = n == 32 ? ~0u : (1u << n) - 1;
  std::unordered_map<uint32_t, int> index;
  std::vector<uint32_t> states{0};
  std::vector<int> parent{-1}, move{-1};
  index.emplace(0, 0);
  size_t endings = 0;
  for (size_t at = 0; at < states.size(); ++at) {
    const uint32_t s = states[at];
    int m = 0;
    for (int h = 0; h <= n; ++h) {
      for (const std::string& v : verbs) {
        ++m;
        if (v != "use") continue;
        if (h == n) {
          endings += s == all;
          continue;
        }
        const uint32_t t = s ^ (1u << h);
        auto [it, fresh] = index.try_emplace(t, static_cast<int>(states.size()));
        if (fresh) {
          states.push_back(t);
          parent.push_back(static_cast<int>(at));
          move.push_back(m);
        }
      }
    }
  }
  benchmark::DoNotOptimize(endings);
  return {states.size(),
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count()};
}

double processCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long residentKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

struct row {
  int n = 0, jobs = 0;
  bool reduce = false;
  long long moves = 0, updates = 0;
  size_t states = 0;
  double seconds = 0, plainSeconds = 0;
  double cpuSeconds = 0;     // of the whole process: what the search cost on every thread
  double residentBytes = 0;  // resident memory added during the search, at its highest
  double peakResident = 0;   // the whole process's resident memory at its highest
  size_t keptBytes = 0;
  bool complete = true;
};

std::map<std::tuple<int, bool, int>, row>& rows() {
  static std::map<std::tuple<int, bool, int>, row> r;
  return r;
}

int cores() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

constexpr double kBudgetRatio = 25;
constexpr double kBudgetBytes = 512;
constexpr double kBudgetSpeedup = 8;
constexpr double kBudgetResident = 2.0 * 1024 * 1024 * 1024;
constexpr double kBudgetSeconds = 60;

struct Summary {
  Summary() { rows(); }
  ~Summary() {
    auto& r = rows();
    if (r.empty()) return;
    double load[3] = {0, 0, 0};
    const int nl = getloadavg(load, 3);
    std::printf("\nStory explorer on N levers against a plain breadth-first search:\n");
    std::printf(
        "   N reduce jobs   states  seconds  cpu s  states/s  plain states/s  ratio   "
        "bytes/state (resident, kept)  moves/state  updates/move\n");
    bool ok = true;
    int top = 0;
    for (const auto& [key, w] : r) {
      const double ratio = (w.seconds / w.states) / (w.plainSeconds / w.states);
      // The budgets hold for the full search; the reduced one is shown beside it.
      const bool ratioOk = w.jobs != 1 || w.reduce || ratio <= kBudgetRatio;
      ok = ok && ratioOk && w.complete;
      if (!w.reduce) top = std::max(top, w.n);
      std::printf(
          "  %2d %6s %4d %8zu %8.2f %6.1f %9.0f %15.0f %6.0f%s %9.0f %6.0f %19.1f %13.1f%s\n", w.n,
          w.reduce ? "yes" : "no", w.jobs, w.states, w.seconds, w.cpuSeconds, w.states / w.seconds,
          w.states / w.plainSeconds, ratio, ratioOk ? " " : "!", w.residentBytes / w.states,
          static_cast<double>(w.keptBytes) / w.states, static_cast<double>(w.moves) / w.states,
          w.moves ? static_cast<double>(w.updates) / w.moves : 0.0,
          w.complete ? "" : " INCOMPLETE");
    }
    std::printf("  (! over the one-job budget of %.0f times the plain search's time a state)\n",
                kBudgetRatio);
    for (const auto& [key, w] : r) {
      auto solo = r.find({w.n, w.reduce, 1});
      if (w.jobs == 1 || solo == r.end()) continue;
      std::printf("  N=%d%s on %d jobs: %.2f times as fast as one job, processor time %.2f times\n",
                  w.n, w.reduce ? " reduced" : "", w.jobs, solo->second.seconds / w.seconds,
                  w.cpuSeconds / solo->second.cpuSeconds);
    }
    auto one = r.find({top, false, 1}), many = r.find({top, false, cores()});
    if (one != r.end()) {
      // Resident growth undercounts where earlier runs left freed memory to reuse: the larger of
      // it and what the result holds.
      const double b =
          std::max(one->second.residentBytes, static_cast<double>(one->second.keptBytes)) /
          one->second.states;
      const bool m = top < 20 || b <= kBudgetBytes;
      ok = ok && m;
      std::printf("  bytes a state at N=%d, one job: %.0f (budget %.0f at N=20) %s\n", top, b,
                  kBudgetBytes, m ? "ok" : "OVER BUDGET");
    }
    if (one != r.end() && many != r.end()) {
      const double s = one->second.seconds / many->second.seconds;
      const bool m = top < 20 || s >= kBudgetSpeedup;
      ok = ok && m;
      std::printf(
          "  %d jobs / one job at N=%d: %.2f times as fast (budget %.0f at N=20) %s; "
          "processor time %.2f times one job's\n",
          cores(), top, s, kBudgetSpeedup, m ? "ok" : "UNDER BUDGET",
          many->second.cpuSeconds / one->second.cpuSeconds);
    }
    if (many != r.end()) {
      const bool m = top < 20 || (many->second.peakResident <= kBudgetResident &&
                                  many->second.seconds <= kBudgetSeconds);
      ok = ok && m;
      std::printf(
          "  N=%d on %d jobs: %.1f s, %.0f MB resident at most (%.0f MB added) (budget 60 s, "
          "2048 MB at N=20) %s\n",
          top, cores(), many->second.seconds, many->second.peakResident / 1048576,
          many->second.residentBytes / 1048576, m ? "ok" : "OVER BUDGET");
    }
    if (nl == 3) std::printf("  load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::printf("%s\n", ok ? "lever explorer within budget" : "LEVER EXPLORER OVER BUDGET");
  }
} summary;

void BM_Levers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int jobs = state.range(1) == 0 ? cores() : static_cast<int>(state.range(1));
  const bool reduce = state.range(2) != 0;
  int lo = 8, hi = 20;
  if (const char* e = std::getenv("TOLVANE_LEVERS")) std::sscanf(e, "%d-%d", &lo, &hi);
  if (n < lo || n > hi) {
    state.SkipWithError("outside TOLVANE_LEVERS");
    return;
  }
  const std::vector<std::string> verbs = leverGame(1)->VerbManager->Names();
  for (auto _ : state) {
    // The plain search is short: the fastest of three runs.
    plainResult plain = plainSearch(n, verbs);
    for (int k = 0; k < 2; ++k) {
      const plainResult again = plainSearch(n, verbs);
      plain.seconds = std::min(plain.seconds, again.seconds);
    }
    const long before = residentKb();
    const double cpuBefore = processCpuSeconds();
    std::atomic<bool> done{false};
    long peak = before;
    std::thread sampler([&] {
      while (!done) {
        peak = std::max(peak, residentKb());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    exploreResult r = Explore([n] { return leverGame(n); },
                              {.maxStates = (1 << n) + 1, .jobs = jobs, .reduce = reduce});
    done = true;
    sampler.join();
    peak = std::max(peak, residentKb());
    const double cpu = processCpuSeconds() - cpuBefore;
    if (r.error) {
      state.SkipWithError(r.error->Text().c_str());
      return;
    }
    row& w = rows()[{n, reduce, jobs}];
    w = {.n = n,
         .jobs = jobs,
         .reduce = reduce,
         .moves = r.moves,
         .updates = r.updates,
         .states = r.states.size(),
         .seconds = r.seconds,
         .plainSeconds = plain.seconds,
         .cpuSeconds = cpu,
         .residentBytes = (peak - before) * 1024.0,
         .peakResident = peak * 1024.0,
         .keptBytes = r.keptBytes,
         .complete = !r.truncated && r.states.size() == plain.states && r.endings.size() == 1};
    state.counters["states_per_s"] = r.states.size() / r.seconds;
    state.counters["ratio"] = (r.seconds / r.states.size()) / (plain.seconds / plain.states);
  }
}
// TOLVANE_LEVER_JOBS=1,4,8 runs those job counts instead of one job and all cores (0).
std::vector<int64_t> jobCounts() {
  std::vector<int64_t> out;
  if (const char* e = std::getenv("TOLVANE_LEVER_JOBS")) {
    for (const char* p = e; *p;) {
      char* end = nullptr;
      const long v = std::strtol(p, &end, 10);
      if (end == p) break;
      if (v >= 0) out.push_back(v);
      p = *end == ',' ? end + 1 : end;
    }
  }
  if (out.empty()) out = {1, 0};
  return out;
}

const auto* registered =
    benchmark::RegisterBenchmark("explore_levers", BM_Levers)
        -> ArgsProduct({benchmark::CreateDenseRange(8, 20, 2), jobCounts(), {0, 1}})
            -> Unit(benchmark::kMillisecond) -> Iterations(1) -> UseRealTime();

}  // namespace
