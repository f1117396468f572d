// The process-level budgets, each printed against its figure as a ratio or a rate measured in
// this run:
//   start to the first frame drawn with its pictures: the game's headless --play of tick 1 with
//     two pixel checks that only the decoded pictures pass, against tolvane_minimal (a program
//     linking SDL2 and SDL_mixer that exits) and a bare program, alternately, 25 times each;
//     wall and CPU time (budget 1.3x, medians)
//   peak RSS of the story drawn every update (tolvane_memory) against the minimal program plus
//     1.1 times the decoded bytes of the pictures held at the peak plus 2 MiB; resident size 60
//     updates after the last scene change against the program's floor plus the pictures then
//     held (within 10%); the longest update-and-draw around a scene change (17 ms)
//   the real window at rest in the bedroom for 10 s under a virtual X server (after the 7 s
//     intro): CPU time of every thread of the process, from /proc (budget 10% of one core), and
//     presents per second (budget 59 to 61)
//   the demo's two stories played in the real window, every present timed: the frames more than
//     17 ms after the previous one during scene changes and outside them, against a plain SDL
//     program presenting at 60 Hz in the same minutes (tolvane_window_peer), and the longest
//     time from a frame's wake-up to its being ready (budget 17 ms)
// A virtual X server is started when DISPLAY is unset and Xvfb is installed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_util.h"

extern char** environ;

namespace {

struct ChildRun {
  double ms = 0;
  double maxRssMB = 0;
  double cpuMs = 0;  // user + system, every thread
  int status = -1;
  std::string out;
  bool ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

std::vector<std::string> childEnv(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    bool replaced = false;
    for (const auto& x : extra)
      replaced |= s.substr(0, s.find('=') + 1) == x.substr(0, x.find('=') + 1);
    if (!replaced) env.push_back(s);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// Starts args, standard error thrown away and standard output into *out when asked (else
// thrown away too); 0 when it could not start.
pid_t spawnChild(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                 int* out) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto envStore = childEnv(extraEnv);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  int pipeFd[2] = {-1, -1};
  if (out && pipe(pipeFd) != 0) return 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (out) {
    posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (out) {
    close(pipeFd[1]);
    if (err != 0) close(pipeFd[0]);
    *out = err == 0 ? pipeFd[0] : -1;
  }
  return err == 0 ? pid : 0;
}

std::string readAll(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

// Runs args to its end, standard error thrown away and standard output kept when asked.
std::optional<ChildRun> run(const std::vector<std::string>& args,
                            const std::vector<std::string>& extraEnv, bool keepOut = false) {
  int out = -1;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = spawnChild(args, extraEnv, keepOut ? &out : nullptr);
  if (pid == 0) return std::nullopt;
  ChildRun r;
  if (keepOut) r.out = readAll(out);
  struct rusage ru {};
  if (wait4(pid, &r.status, 0, &ru) != pid) return std::nullopt;
  r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  r.maxRssMB = static_cast<double>(ru.ru_maxrss) / 1024.0;
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  r.cpuMs = ms(ru.ru_utime) + ms(ru.ru_stime);
  return r;
}

using benchutil::median;

std::string loadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

bool allOk = true;

void line(const char* label, double value, const char* unit) {
  std::printf("  %-66s %9.2f %s\n", label, value, unit);
}
void ratioLine(const char* label, double ratio, double budget) {
  const bool ok = ratio <= budget;
  allOk = allOk && ok;
  std::printf("  %-66s %9.2fx  budget %.1fx  %s\n", label, ratio, budget,
              ok ? "ok" : "OVER BUDGET");
}

std::string tempFile(const std::string& text) {
  std::string path = "/tmp/tolvane-budgets-" + std::to_string(getpid()) + ".txt";
  std::ofstream(path) << text;
  return path;
}

std::vector<std::string> playCommand(const std::string& script) {
  return {BOGREVAR, "--play", script};
}

// Medians of wall and CPU time over alternating runs of each program.
struct Timed {
  std::vector<double> wall, cpu, rss;
  double Wall() const { return median(wall); }
  double Cpu() const { return median(cpu); }
};

void startBudgets() {
  // The first frame, drawn with its pictures: the title over the bedroom, whose window and door
  // a placeholder or an empty frame would not have (the run fails then).
  const std::string first = tempFile(
      "1 expect pixel 205 50 aacee8\n"
      "1 expect pixel 290 120 aa7040\n");
  const std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy"};
  Timed game, minimal, bare;
  for (int i = 0; i < 25; i++) {
    auto m = run({MINIMAL}, env);
    auto g = run(playCommand(first), env);
    auto b = run({BARE}, env);
    if (!m || !m->ok() || !g || !g->ok() || !b || !b->ok()) {
      std::printf("  start to first frame: a run failed (or the frame lacked its pictures)\n");
      allOk = false;
      std::remove(first.c_str());
      return;
    }
    for (auto [t, r] : {std::pair{&game, &*g}, {&minimal, &*m}, {&bare, &*b}}) {
      t->wall.push_back(r->ms);
      t->cpu.push_back(r->cpuMs);
      t->rss.push_back(r->maxRssMB);
    }
  }
  std::remove(first.c_str());
  std::printf("  start to the first frame drawn with its pictures (medians of 25, load %s)\n",
              loadAverage().c_str());
  std::printf("  %-66s %9.2f ms  cpu %6.2f ms\n", "the game: --play drawing tick 1, checked",
              game.Wall(), game.Cpu());
  std::printf("  %-66s %9.2f ms  cpu %6.2f ms\n",
              "the minimal program linking SDL2 and SDL_mixer, start to exit", minimal.Wall(),
              minimal.Cpu());
  std::printf("  %-66s %9.2f ms  cpu %6.2f ms\n", "a bare C++ program, start to exit", bare.Wall(),
              bare.Cpu());
  ratioLine("  wall time against the minimal program", game.Wall() / minimal.Wall(), 1.3);
  ratioLine("  CPU time (user + system, every thread) against the minimal program",
            game.Cpu() / minimal.Cpu(), 1.3);
}

struct MemoryRun {
  double endFloorMB, floorMB, peakMB, heldPeakMB, afterMB, heldAfterMB, changeMaxMs, switchMaxMs;
  int changes;
};

std::optional<MemoryRun> memoryRun(const std::string& script) {
  auto r = run({MEMORY, script}, {"SDL_AUDIODRIVER=dummy"}, true);
  long endFloorKb = 0, floorKb = 0, peakKb = 0, afterKb = 0;
  unsigned long long heldPeak = 0, heldAfter = 0;
  MemoryRun m{};
  if (!r || !r->ok() ||
      std::sscanf(r->out.c_str(),
                  "end_floor_kb %ld floor_kb %ld peak_kb %ld held_peak %llu after_kb %ld "
                  "held_after %llu changes %d "
                  "change_max_ms %lf switch_max_ms %lf",
                  &endFloorKb, &floorKb, &peakKb, &heldPeak, &afterKb, &heldAfter, &m.changes,
                  &m.changeMaxMs, &m.switchMaxMs) != 9) {
    return std::nullopt;
  }
  m.endFloorMB = endFloorKb / 1024.0;
  m.floorMB = floorKb / 1024.0;
  m.peakMB = peakKb / 1024.0;
  m.afterMB = afterKb / 1024.0;
  m.heldPeakMB = static_cast<double>(heldPeak) / (1024.0 * 1024.0);
  m.heldAfterMB = static_cast<double>(heldAfter) / (1024.0 * 1024.0);
  return m;
}

void memoryBudgets() {
  const std::string script = std::string(SOURCE_DIR) + "/tests/data/demo/beans_first.play";
  std::vector<MemoryRun> runs;
  std::vector<double> playRss, minimalRss;
  for (int i = 0; i < 5; i++) {
    auto m = memoryRun(script);
    auto p = run(playCommand(script), {"SDL_AUDIODRIVER=dummy"});
    auto q = run({MINIMAL}, {"SDL_AUDIODRIVER=dummy"});
    if (!m || !p || !p->ok() || !q || !q->ok()) {
      std::printf("  memory: the playthrough failed\n");
      allOk = false;
      return;
    }
    runs.push_back(*m);
    playRss.push_back(p->maxRssMB);
    minimalRss.push_back(q->maxRssMB);
  }
  auto med = [&](double MemoryRun::*f) {
    std::vector<double> v;
    for (const auto& r : runs) v.push_back(r.*f);
    return median(v);
  };
  const double minimal = median(minimalRss);
  const double peak = med(&MemoryRun::peakMB), heldPeak = med(&MemoryRun::heldPeakMB);
  std::printf(
      "  memory over the story (beans_first.play, drawn every update; medians of 5, load %s)\n",
      loadAverage().c_str());
  line("peak RSS of the playthrough", peak, "MiB");
  line("  decoded bytes of the pictures held at the peak", heldPeak, "MiB");
  line("  the minimal program's peak RSS", minimal, "MiB");
  line("  allowed: minimal + 1.1 x pictures + 2 MiB", minimal + 1.1 * heldPeak + 2, "MiB");
  ratioLine("  peak RSS against that allowance", peak / (minimal + 1.1 * heldPeak + 2), 1.0);
  line("peak RSS of bogrevar --play beans_first.play (draws only when needed)", median(playRss),
       "MiB");

  const double floor = med(&MemoryRun::endFloorMB), after = med(&MemoryRun::afterMB),
               heldAfter = med(&MemoryRun::heldAfterMB);
  line("resident 60 updates after the last scene change", after, "MiB");
  line("  pictures then held", heldAfter, "MiB");
  line("  the program's floor: the story's end with every picture let go", floor, "MiB");
  line("  (for comparison: the game built, before any picture is decoded)",
       med(&MemoryRun::floorMB), "MiB");
  const double ratio = after / (floor + heldAfter);
  std::printf("  %-66s %9.2f MiB\n", "  floor + pictures held", floor + heldAfter);
  const bool within = ratio >= 0.9 && ratio <= 1.1;
  allOk = allOk && within;
  std::printf("  %-66s %9.2fx  budget 0.9x to 1.1x  %s\n", "  resident against that", ratio,
              within ? "ok" : "OUT OF BUDGET");

  std::printf("  scene changes (%d a run), headless, update and draw of each step:\n",
              runs.front().changes);
  const double changeMax = med(&MemoryRun::changeMaxMs), switchMax = med(&MemoryRun::switchMaxMs);
  const bool stepOk = changeMax <= 17;
  allOk = allOk && stepOk;
  std::printf("  %-66s %9.2f ms budget 17 ms  %s\n",
              "  the longest step from 30 before a change to 30 after it", changeMax,
              stepOk ? "ok" : "OVER BUDGET");
  line("  the longest step in which the scene switched (its first frame)", switchMax, "ms");
}

bool onPath(const char* tool) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "");
  for (std::string dir; std::getline(ss, dir, ':');) {
    if (access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A virtual X server of our own, stopped when this object goes.
struct Xvfb {
  pid_t pid = 0;
  std::string display;
  bool Start() {
    for (int n = 191; n < 240; n++) {
      const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      struct stat st {};
      if (stat(sock.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0) continue;
      display = ":" + std::to_string(n);
      std::vector<std::string> args = {"Xvfb",         display,     "-screen", "0",
                                       "1600x1000x24", "-nolisten", "tcp"};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
      const int err = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&fa);
      if (err != 0) return false;
      for (int i = 0; i < 100; i++) {
        if (stat(sock.c_str(), &st) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      return false;
    }
    return false;
  }
  ~Xvfb() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

void storyInWindow(const std::string& display);

void windowBudgets() {
  Xvfb xvfb;
  std::string display;
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    display = d;
  } else if (onPath("Xvfb") && xvfb.Start()) {
    display = xvfb.display;
  } else {
    std::printf("  the window at rest: no display and no Xvfb, not measured\n");
    allOk = false;
    return;
  }
  auto r = run({WINDOW_REST, "7", "10"}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, true);
  double cpu = 0, seconds = 0;
  long presents = 0;
  if (!r || !r->ok() ||
      std::sscanf(r->out.c_str(), "%lf %ld %lf", &cpu, &presents, &seconds) != 3 || seconds <= 0) {
    std::printf("  the window at rest: the run failed\n");
    allOk = false;
    return;
  }
  const double pct = 100 * cpu / seconds, rate = static_cast<double>(presents) / seconds;
  const bool cpuOk = pct <= 10, rateOk = rate >= 59 && rate <= 61;
  allOk = allOk && cpuOk && rateOk;
  std::printf("  %-66s %9.2f %%  budget 10 %%  %s\n",
              "the window at rest for 10 s: CPU time, all threads, of one core", pct,
              cpuOk ? "ok" : "OVER BUDGET");
  std::printf("  %-66s %9.2f /s budget 59 to 61  %s\n", "  presents per second", rate,
              rateOk ? "ok" : "OUT OF BUDGET");

  storyInWindow(display);
}

// A process started and left running; its standard output is read when it is stopped.
struct Background {
  pid_t pid = 0;
  int out = -1;
  bool Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    pid = spawnChild(args, extraEnv, &out);
    return pid != 0;
  }
  // SIGTERM, then what it printed; nothing when it did not end well.
  std::optional<std::string> Stop() {
    if (pid <= 0) return std::nullopt;
    kill(pid, SIGTERM);
    const std::string text = readAll(out);
    int status = 0;
    const bool ended = waitpid(pid, &status, 0) == pid;
    pid = 0;
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
  }
  ~Background() { Stop(); }
};

struct Presents {
  int frames = 0, late = 0, lateEnd = 0;
  double maxMs = 0, maxEndMs = 0;
  void Add(const Presents& o) {
    frames += o.frames;
    late += o.late;
    lateEnd += o.lateEnd;
    maxMs = std::max(maxMs, o.maxMs);
    maxEndMs = std::max(maxEndMs, o.maxEndMs);
  }
  std::string Text() const {
    char b[160];
    std::snprintf(b, sizeof b, "%d of %d over 17 ms (%.2f %%), longest %.2f ms; by their ends %d",
                  late, frames, frames ? 100.0 * late / frames : 0.0, maxMs, lateEnd);
    return b;
  }
};

// The demo's stories played in the real window (their scripts as tests/data/demo has them),
// every present timed, beside a plain SDL program presenting at 60 Hz in a window of the same
// size on a virtual X server of its own, in the same minutes: the peer's late frames are the
// machine's.
void storyInWindow(const std::string& display) {
  Xvfb peerX;
  if (!peerX.Start()) {
    std::printf("  the story in the window: no second virtual X server for the peer\n");
    allOk = false;
    return;
  }
  Background peer;
  const std::string size[] = {"1280", "800"};
  if (!peer.Start({WINDOW_PEER, size[0], size[1]}, {"DISPLAY=" + peerX.display})) {
    std::printf("  the story in the window: the peer did not start\n");
    allOk = false;
    return;
  }
  Presents change, outside;
  int changes = 0, workLate = 0, readyLate = 0, sleptLate = 0, dropped = 0;
  double work = 0, cpu = 0, gameCpu = 0;
  std::string traces;
  std::string loadBefore = loadAverage();
  for (const char* story : {"beans_first.play", "mug_first.play"}) {
    const std::string script = std::string(SOURCE_DIR) + "/tests/data/demo/" + story;
    // Beside the program: one line per late frame, each step's time (window_story.cpp).
    const std::string trace = std::string(WINDOW_STORY) + "-" + story + ".trace";
    traces += (traces.empty() ? "" : ", ") + trace;
    auto c =
        run({WINDOW_STORY, script, trace}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, true);
    Presents a, b;
    int n = 0, k = 0, r = 0, sl = 0, d = 0;
    double w = 0, u = 0, gm = 0;
    if (!c || !c->ok() ||
        std::sscanf(c->out.c_str(),
                    "changes %d frames %d late %d max_ms %lf late_end %d max_end_ms %lf "
                    "outside 0 frames %d late %d max_ms %lf late_end %d max_end_ms %lf "
                    "causes work %d ready_late %d slept_late %d dropped %d work_max_ms %lf "
                    "cpu_max_ms %lf game_cpu_max_ms %lf",
                    &n, &a.frames, &a.late, &a.maxMs, &a.lateEnd, &a.maxEndMs, &b.frames, &b.late,
                    &b.maxMs, &b.lateEnd, &b.maxEndMs, &k, &r, &sl, &d, &w, &u, &gm) != 18) {
      std::printf("  the story in the window: %s did not play through\n", story);
      allOk = false;
      return;
    }
    changes += n;
    change.Add(a);
    outside.Add(b);
    readyLate += r;
    workLate += k;
    sleptLate += sl;
    dropped += d;
    work = std::max(work, w);
    cpu = std::max(cpu, u);
    gameCpu = std::max(gameCpu, gm);
  }
  auto p = peer.Stop();
  Presents peerFrames;
  if (!p || std::sscanf(p->c_str(), "frames %d late %d max_ms %lf late_end %d max_end_ms %lf",
                        &peerFrames.frames, &peerFrames.late, &peerFrames.maxMs,
                        &peerFrames.lateEnd, &peerFrames.maxEndMs) != 5) {
    std::printf("  the story in the window: the peer failed\n");
    allOk = false;
    return;
  }
  const bool workOk = work <= 17;
  allOk = allOk && workOk;
  std::printf("  the stories in the real window, every present timed (load %s before, %s after)\n",
              loadBefore.c_str(), loadAverage().c_str());
  std::printf("  %-66s %9.2f ms budget 17 ms  %s\n",
              "  the longest wake-up to frame ready (update, draw, scaling)", work,
              workOk ? "ok" : "OVER BUDGET");
  std::printf("  %-66s %9.2f ms\n", "    CPU time of the loop's thread in a frame, at most", cpu);
  std::printf("  %-66s %9.2f ms\n", "    of it the game's update, draw and scaling, at most",
              gameCpu);
  std::printf("    during the %d scene changes (fade and 30 frames): %s\n", changes,
              change.Text().c_str());
  std::printf("    outside them:                          %s\n", outside.Text().c_str());
  std::printf("    the peer (60 Hz, same size, every pixel changed every frame): %s\n",
              peerFrames.Text().c_str());
  const double ours = change.frames ? static_cast<double>(change.late) / change.frames : 0;
  const double machine =
      peerFrames.frames ? static_cast<double>(peerFrames.late) / peerFrames.frames : 0;
  if (machine > 0) {
    std::printf("    late frames during changes against the peer's rate: %.2fx\n", ours / machine);
  } else {
    std::printf("    the peer had no late frame; ours during changes: %d\n", change.late);
  }
  std::printf(
      "    our late frames by cause: %d our work past the due time, %d waiting for a core "
      "before it, %d woken late from the sleep to it, %d after a dropped update\n",
      workLate, readyLate, sleptLate, dropped);
  std::printf("    each late frame's steps: %s\n", traces.c_str());
}

}  // namespace

int main() {
  std::printf("\nProcess budgets (load average %s):\n", loadAverage().c_str());
  startBudgets();
  memoryBudgets();
  windowBudgets();
  std::printf("%s (load average %s)\n",
              allOk ? "all process figures within budget" : "PROCESS FIGURES OVER BUDGET",
              loadAverage().c_str());
  return 0;
}
