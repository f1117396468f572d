// The process-level budgets, each printed against its figure as a ratio or a rate measured in
// this run:
//   start to first frame: the game's headless --play of an empty script with --until 1, against
//     tolvane_minimal (a program linking the same libraries that exits), run side by side,
//     25 times each, alternately (budget 1.5x, medians)
//   peak RSS of the headless demo playthrough (beans_first.play) against the minimal program's
//     (budget 1.5x)
//   the real window at rest in the bedroom for 10 s under a virtual X server (after the 7 s
//     intro): CPU time of every thread of the process, from /proc (budget 10% of one core), and
//     presents per second (budget 59 to 61)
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

// Runs args to its end, standard error thrown away and standard output kept when asked.
std::optional<ChildRun> run(const std::vector<std::string>& args,
                            const std::vector<std::string>& extraEnv, bool keepOut = false) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto envStore = childEnv(extraEnv);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  int pipeFd[2] = {-1, -1};
  if (keepOut && pipe(pipeFd) != 0) return std::nullopt;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (keepOut) {
    posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
  } else {
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int err = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ChildRun r;
  if (keepOut) {
    close(pipeFd[1]);
    if (err == 0) {
      char buf[4096];
      for (ssize_t n; (n = read(pipeFd[0], buf, sizeof buf)) > 0;)
        r.out.append(buf, static_cast<size_t>(n));
    }
    close(pipeFd[0]);
  }
  if (err != 0) return std::nullopt;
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

void startBudgets() {
  const std::string empty = tempFile("# nothing: the first frame only\n");
  auto cmd = playCommand(empty);
  cmd.push_back("--until");
  cmd.push_back("1");
  std::vector<double> game, minimal, minimalRss, gameCpu, minimalCpu;
  for (int i = 0; i < 25; i++) {
    auto m = run({MINIMAL}, {"SDL_AUDIODRIVER=dummy"});
    auto g = run(cmd, {"SDL_AUDIODRIVER=dummy"});
    if (!m || !m->ok() || !g || !g->ok()) {
      std::printf("  start to first frame: a run failed\n");
      allOk = false;
      std::remove(empty.c_str());
      return;
    }
    minimal.push_back(m->ms);
    minimalCpu.push_back(m->cpuMs);
    gameCpu.push_back(g->cpuMs);
    minimalRss.push_back(m->maxRssMB);
    game.push_back(g->ms);
  }
  std::remove(empty.c_str());
  line("process start to first frame (--play of an empty script, --until 1)", median(game), "ms");
  line("a minimal program linking the same libraries, start to exit", median(minimal), "ms");
  ratioLine("  start to first frame against the minimal program", median(game) / median(minimal),
            1.5);
  // On a loaded machine the wall clock mostly measures waiting for a core; the CPU time does not.
  std::printf("  %-66s %9.2f ms against %.2f ms: %.2fx\n", "  the same in CPU time (user + system)",
              median(gameCpu), median(minimalCpu), median(gameCpu) / median(minimalCpu));

  const std::string script = std::string(SOURCE_DIR) + "/tests/data/demo/beans_first.play";
  std::vector<double> rss;
  for (int i = 0; i < 3; i++) {
    auto g = run(playCommand(script), {"SDL_AUDIODRIVER=dummy"});
    if (!g || !g->ok()) {
      std::printf("  peak RSS: the playthrough failed\n");
      allOk = false;
      return;
    }
    rss.push_back(g->maxRssMB);
  }
  line("peak RSS of the headless playthrough (beans_first.play)", median(rss), "MB");
  line("peak RSS of the minimal program", median(minimalRss), "MB");
  ratioLine("  peak RSS against the minimal program", median(rss) / median(minimalRss), 1.5);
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
}

}  // namespace

int main() {
  std::printf("\nProcess budgets (load average %s):\n", loadAverage().c_str());
  startBudgets();
  windowBudgets();
  std::printf("%s (load average %s)\n",
              allOk ? "all process figures within budget" : "PROCESS FIGURES OVER BUDGET",
              loadAverage().c_str());
  return 0;
}
