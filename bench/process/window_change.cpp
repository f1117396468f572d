// Bögrevár in its real window, sent from room to room: after the intro, the game is asked to go
// to the kitchen, back to the bedroom and so on, and every update and draw from the start of each
// change to a second after it is timed. Run by tolvane_process_budgets under a virtual X server.
//
//   tolvane_window_change WARMUP_S CHANGES
// prints "changes N work_max_ms W interval_max_ms I late L frames F": the longest update plus
// draw, the longest time between two frames, and how many of those were over 17 ms, over the F
// frames watched; then the same on a line "quiet 0 ..." for as long a span without a change.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/demo_process.h"
#include "demo/content/setup.h"
#include "engine/core/game.h"
#include "engine/script/actions.h"
#include "engine/tolvane.h"
#include "platform/window/backend.h"

namespace {

using namespace tolvane;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

class Changing : public LoopHandler {
 public:
  Changing(LoopHandler& inner, Game& g, double warm, int changes)
      : inner_(inner), g_(g), warm_(warm), changes_(changes) {}
  std::pair<int, int> Layout(int w, int h) override { return inner_.Layout(w, h); }
  std::optional<Error> Update(const FrameInput& in) override {
    const double t = std::chrono::duration<double>(Clock::now() - start_).count();
    if (t >= warm_ && !asked_ && done < changes_) {
      // Asked once the room has been quiet for a second; the fade takes its own time.
      asked_ = true;
      g_.Do(GoTo(g_.CurrentScene() == "kitchen" ? "bedroom" : "kitchen"));
      watchUntil_ = updates_ + 150;
      scene_ = g_.CurrentScene();
    }
    if (asked_ && g_.CurrentScene() != scene_) {
      asked_ = false;
      ++done;
      warm_ = t + 1.5;
    }
    // Then as long a span with no change, as the peer of the ones with.
    if (done >= changes_ && !quiet_ && t >= warm_ && updates_ > watchUntil_) {
      quiet_ = true;
      watchUntil_ = updates_ + 150;
    }
    if (quiet_ && updates_ > watchUntil_) return ErrTermination;
    const auto t0 = Clock::now();
    auto r = inner_.Update(in);
    work_ += msSince(t0);
    ++updates_;
    return r;
  }
  void Draw(Image& screen) override {
    const auto t0 = Clock::now();
    inner_.Draw(screen);
    work_ += msSince(t0);
    if (updates_ <= watchUntil_) {
      span& s = quiet_ ? still : changing;
      ++s.frames;
      s.workMax = std::max(s.workMax, work_);
      if (lastDraw_) {
        const double gap = msSince(*lastDraw_);
        s.intervalMax = std::max(s.intervalMax, gap);
        s.late += gap > 17;
      }
      lastDraw_ = Clock::now();
    } else {
      lastDraw_.reset();
    }
    work_ = 0;
  }
  struct span {
    int frames = 0, late = 0;
    double workMax = 0, intervalMax = 0;
  };
  int done = 0;
  span changing, still;

 private:
  LoopHandler& inner_;
  Game& g_;
  double warm_;
  int changes_;
  Clock::time_point start_ = Clock::now();
  std::optional<Clock::time_point> lastDraw_;
  bool asked_ = false, quiet_ = false;
  std::string scene_;
  long updates_ = 0, watchUntil_ = -1;
  double work_ = 0;
};

class ChangingBackend : public Backend {
 public:
  ChangingBackend(Game*& g, double warm, int changes) : g_(g), warm_(warm), changes_(changes) {}
  std::optional<Error> Run(LoopHandler& h, const WindowConfig& cfg) override {
    changing = std::make_unique<Changing>(h, *g_, warm_, changes_);
    return NewSdlBackend()->Run(*changing, cfg);
  }
  std::unique_ptr<Changing> changing;

 private:
  Game*& g_;
  double warm_;
  int changes_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WARMUP_S CHANGES\n", argv[0]);
    return 2;
  }
  benchutil::demoProcess();
  Game* game = nullptr;
  ChangingBackend backend(game, std::atof(argv[1]), std::atoi(argv[2]));
  SetDefaultBackend(&backend);
  auto g = bogrevar::Build();
  game = g.get();
  if (auto err = Run(*g)) {
    std::fprintf(stderr, "%s\n", err->Text().c_str());
    return 1;
  }
  const Changing* c = backend.changing.get();
  if (!c || c->done < std::atoi(argv[2])) {
    std::fprintf(stderr, "the window closed before the changes were made\n");
    return 1;
  }
  for (const auto* s : {&c->changing, &c->still}) {
    std::printf("%s %d work_max_ms %.3f interval_max_ms %.3f late %d frames %d\n",
                s == &c->changing ? "changes" : "quiet", s == &c->changing ? c->done : 0,
                s->workMax, s->intervalMax, s->late, s->frames);
  }
  return 0;
}
