// Bögrevár in its real window, left alone: after a warm-up, the CPU time the whole process spends
// (every thread, from /proc) and the frames it presents over a measured span. Run by
// tolvane_process_budgets under a virtual X server.
//
//   tolvane_window_rest WARMUP_S MEASURE_S
// prints "cpu_seconds presents seconds" on standard output.
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "demo/content/setup.h"
#include "engine/core/game_builder.h"
#include "engine/tolvane.h"
#include "platform/sys/files.h"
#include "platform/window/backend.h"

namespace tolvane::embedded {
const EmbeddedTree& bogrevarAssets();
}

namespace {

using namespace tolvane;
using Clock = std::chrono::steady_clock;

// utime + stime of the whole process, in seconds.
double processCpu() {
  std::ifstream f("/proc/self/stat");
  std::string line;
  std::getline(f, line);
  // Fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; i++) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Passes everything to the game; counts the frames drawn (each one is presented) and ends the
// loop when the measured span is over.
class Counting : public LoopHandler {
 public:
  Counting(LoopHandler& inner, double warm, double span)
      : inner_(inner), warm_(warm), span_(span) {}
  std::pair<int, int> Layout(int w, int h) override { return inner_.Layout(w, h); }
  std::optional<Error> Update(const FrameInput& in) override {
    const double t = std::chrono::duration<double>(Clock::now() - start_).count();
    if (!measuring_ && t >= warm_) {
      measuring_ = true;
      cpu0_ = processCpu();
      t0_ = Clock::now();
      frames_ = 0;
    }
    if (measuring_ && t >= warm_ + span_) {
      cpu = processCpu() - cpu0_;
      seconds = std::chrono::duration<double>(Clock::now() - t0_).count();
      presents = frames_;
      return ErrTermination;
    }
    return inner_.Update(in);
  }
  void Draw(Image& screen) override {
    inner_.Draw(screen);
    frames_++;
  }
  double cpu = 0, seconds = 0;
  long presents = 0;

 private:
  LoopHandler& inner_;
  double warm_, span_;
  Clock::time_point start_ = Clock::now(), t0_;
  bool measuring_ = false;
  double cpu0_ = 0;
  long frames_ = 0;
};

class CountingBackend : public Backend {
 public:
  CountingBackend(double warm, double span) : warm_(warm), span_(span) {}
  std::optional<Error> Run(LoopHandler& h, const WindowConfig& cfg) override {
    counting = std::make_unique<Counting>(h, warm_, span_);
    return NewSdlBackend()->Run(*counting, cfg);
  }
  std::unique_ptr<Counting> counting;

 private:
  double warm_, span_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WARMUP_S MEASURE_S\n", argv[0]);
    return 2;
  }
  AssetFS = &embedded::bogrevarAssets();
  Lang = "hu";
  Fallback = "hu";
  loadFont();
  CountingBackend backend(std::atof(argv[1]), std::atof(argv[2]));
  SetDefaultBackend(&backend);
  // At rest in the bedroom, past the title, as a player leaves the game.
  auto g = InTheWorld([] { return bogrevar::Build(); })();
  if (auto err = Run(*g)) {
    std::fprintf(stderr, "%s\n", err->Text().c_str());
    return 1;
  }
  if (!backend.counting || backend.counting->seconds <= 0) {
    std::fprintf(stderr, "the window closed before the measurement ended\n");
    return 1;
  }
  std::printf("%.4f %ld %.4f\n", backend.counting->cpu, backend.counting->presents,
              backend.counting->seconds);
  return 0;
}
