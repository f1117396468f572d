// Bögrevár's story played in its real window: a play script's lines are the input, the window
// paces, updates, draws and presents as it does for a player (with its sound device), the
// script's expectations are checked on the way, and every present is timed. Run by
// tolvane_process_budgets under a virtual X server, beside tolvane_window_peer.
//
//   tolvane_window_story SCRIPT [TRACE_FILE]
// prints
//   changes N frames F late L max_ms M late_end L2 max_end_ms M2
//   outside 0 frames F late L max_ms M late_end L2 max_end_ms M2
//   causes work K ready_late A slept_late B dropped C work_max_ms W cpu_max_ms U game_cpu_max_ms G
// A frame is "during a change" from the first frame of a scene's fade to 30 frames after its
// last. "late" counts gaps over 17 ms between the starts of two presents, "late_end" between
// their ends (the display's copy included). Each late frame is put down to one cause: it was
// ready only after its due time (its update, draw and scaling, or the wake-up before them, ran
// long: K when its CPU time alone did, A when it waited for a core), the sleep to its due time
// woke late (B), or its due time was over a step after the
// previous one's (an update dropped after a long frame). TRACE_FILE gets one line per late frame
// and per frame that took over 1 ms of CPU, with every step's time from its due time. W is the
// longest wake-up to frame ready, U the longest CPU time this thread spent on it (the rest of W is
// waiting for a core), G the longest of it in the game's own update, draw and scaling (the rest is
// the player's checks).
#include <ucontext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/demo_process.h"
#include "demo/content/setup.h"
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/play/player.h"
#include "engine/tolvane.h"
#include "platform/sys/files.h"
#include "platform/window/backend.h"
#include "platform/window/pacing.h"

namespace {

using namespace tolvane;

constexpr int64_t kStep = 1'000'000'000 / 60;
constexpr int kAfterChange = 30;
constexpr double kLateMs = 17;

int64_t threadCpu() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The player runs on a stack of its own and hands each update to the window's loop, which runs
// it; the player's checks run inside the window's update call. One thread, switched by hand:
// handing over through another thread would add two wake-ups a frame, and a busy machine delays
// wake-ups by milliseconds.
class Handoff {
 public:
  explicit Handoff(std::function<void()> player) : body_(std::move(player)), stack_(8 << 20) {}

  // The player's side: runs `in` in the window and returns what the update returned.
  std::optional<Error> Update(LoopHandler& loop, const FrameInput& in) {
    if (closed_) return ErrTermination;
    loop_ = &loop;
    in_ = in;
    asked_ = true;
    swapcontext(&player_, &window_);
    return std::move(result_);
  }

  // The window's side: runs the player up to its first update; null when it never asks for one.
  LoopHandler* Start() {
    getcontext(&player_);
    player_.uc_stack.ss_sp = stack_.data();
    player_.uc_stack.ss_size = stack_.size();
    player_.uc_link = &window_;
    current = this;
    makecontext(&player_, &Handoff::enter, 0);
    swapcontext(&window_, &player_);
    return asked_ ? loop_ : nullptr;
  }
  std::optional<Error> RunNext() {
    if (pending_) {
      result_ = std::move(*pending_);
      pending_.reset();
      asked_ = false;
      swapcontext(&window_, &player_);
    }
    if (!asked_) return ErrTermination;  // the player is done
    const int64_t cpu = threadCpu();
    std::optional<Error> r = loop_->Update(in_);
    gameCpu += threadCpu() - cpu;
    pending_ = r;
    return r;
  }
  int64_t gameCpu = 0;  // CPU time in the game's updates, the player's checks left out

  // The window is gone: the player is told so at its next update and left to finish.
  void Close() {
    closed_ = true;
    if (!asked_ || finished_) return;
    result_ = pending_ ? std::move(*pending_) : std::optional<Error>(ErrTermination);
    pending_.reset();
    asked_ = false;
    swapcontext(&window_, &player_);
  }

 private:
  static void enter() {
    Handoff* h = current;
    h->body_();
    h->finished_ = true;
    h->asked_ = false;
  }
  static inline Handoff* current = nullptr;

  std::function<void()> body_;
  std::vector<char> stack_;
  ucontext_t window_{}, player_{};
  LoopHandler* loop_ = nullptr;
  FrameInput in_;
  bool asked_ = false, finished_ = false, closed_ = false;
  std::optional<std::optional<Error>> pending_;  // the window's last update, not yet handed back
  std::optional<Error> result_;
};

struct Frame {
  int64_t due = 0, woke = 0, updated = 0, drawn = 0, presenting = 0, presented = 0;
  int64_t cpuWoke = 0, cpuDrawn = 0;  // this thread's CPU time: work, not waiting for a core
  int64_t cpuGame = 0;                // of it, the game's updates, draw and scaling
  bool fading = false;
  long tick = 0;  // the updates run up to this frame
};

class Window : public LoopHandler, public FrameTrace {
 public:
  Window(Handoff& h, LoopHandler& loop, Game& g) : h_(h), loop_(loop), g_(g) {
    frames.reserve(1 << 16);
  }
  std::pair<int, int> Layout(int w, int h) override { return loop_.Layout(w, h); }
  std::optional<Error> Update(const FrameInput&) override {
    ++ticks_;
    return h_.RunNext();
  }
  void Draw(Image& screen) override {
    drawCpu_ = threadCpu();
    loop_.Draw(screen);
    fading_ = g_.rt().scene.transition.active;
  }
  void Stamp(FrameStep step, int64_t now, int64_t due) override {
    switch (step) {
      case FrameStep::Woke:
        frames.push_back(Frame{});
        frames.back().due = due;
        frames.back().woke = now;
        frames.back().cpuWoke = threadCpu();
        h_.gameCpu = 0;
        return;
      case FrameStep::Updated:
        frames.back().updated = now;
        return;
      case FrameStep::Drawn:
        frames.back().drawn = now;
        frames.back().cpuDrawn = threadCpu();
        frames.back().cpuGame = h_.gameCpu + (frames.back().cpuDrawn - drawCpu_);
        frames.back().tick = ticks_;
        frames.back().fading = fading_;
        return;
      case FrameStep::Presenting:
        frames.back().presenting = now;
        return;
      case FrameStep::Presented:
        frames.back().presented = now;
        return;
    }
  }
  std::vector<Frame> frames;

 private:
  Handoff& h_;
  LoopHandler& loop_;
  Game& g_;
  bool fading_ = false;
  long ticks_ = 0;
  int64_t drawCpu_ = 0;
};

struct Span {
  int frames = 0, late = 0, lateEnd = 0;
  double maxMs = 0, maxEndMs = 0;
};

double ms(int64_t ns) {
  return static_cast<double>(ns) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s SCRIPT [TRACE_FILE]\n", argv[0]);
    return 2;
  }
  benchutil::demoProcess();
  auto bytes = ReadGameFile(argv[1], 1 << 20);
  if (!bytes) {
    std::fprintf(stderr, "%s\n", bytes.error().Text().c_str());
    return 1;
  }
  ParsedPlayScript parsed = ParsePlayScript(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!parsed.ok() || !parsed.script.gotoWhere.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1],
                 parsed.ok() ? "a script that starts elsewhere (goto) is not a story"
                             : parsed.error->Text().c_str());
    return 1;
  }

  Game* game = nullptr;
  GameBuilder build = [&]() -> std::unique_ptr<Game> {
    auto g = bogrevar::Build();
    game = g.get();
    return g;
  };
  PlayOptions opt;
  opt.scriptName = argv[1];
  opt.baseDir = std::filesystem::path(argv[1]).parent_path().string();
  opt.keepFrames = false;
  PlayResult played;
  Handoff hand([&] { played = Play(parsed.script, build, opt); });
  bool first = true;
  opt.update = [&](LoopHandler& loop, const FrameInput& in) {
    // The player keeps the game silent; a window is heard.
    if (first) game->Audio.noDevice = false;
    first = false;
    return hand.Update(loop, in);
  };
  LoopHandler* loop = hand.Start();
  std::optional<Error> err;
  std::unique_ptr<Window> win;
  if (loop != nullptr) {
    win = std::make_unique<Window>(hand, *loop, *game);
    SetFrameTrace(win.get());
    const int scale = game->WindowScale >= 1 ? game->WindowScale : 4;
    WindowConfig cfg;
    cfg.Width = game->Width * scale;
    cfg.Height = game->Height * scale;
    cfg.Title = game->Title;
    cfg.Resizable = true;
    err = NewSdlBackend()->Run(*win, cfg);
    SetFrameTrace(nullptr);
  }
  hand.Close();
  if (err && !err->Is(ErrTermination)) {
    std::fprintf(stderr, "%s\n", err->Text().c_str());
    return 1;
  }
  if (!played.ok()) {
    for (const std::string& f : played.failures) std::fprintf(stderr, "%s\n", f.c_str());
    return 1;
  }

  std::vector<Frame>& f = win->frames;
  // Frames during a change: the fade's and the 30 after it.
  std::vector<bool> inChange(f.size(), false);
  int changes = 0;
  for (size_t i = 0, after = 0; i < f.size(); i++) {
    if (f[i].fading) {
      if (i == 0 || !f[i - 1].fading) changes++;
      after = kAfterChange;
      inChange[i] = true;
    } else if (after > 0) {
      after--;
      inChange[i] = true;
    }
  }
  Span spans[2];
  int readyLate = 0, readyLateWork = 0, sleptLate = 0, dropped = 0;
  double workMax = 0, cpuMax = 0, gameMax = 0;
  FILE* trace = argc == 3 ? std::fopen(argv[2], "w") : nullptr;
  if (trace) {
    std::fprintf(trace,
                 "# frame tick change gap_ms due_step_ms | from due: woke updated drawn presenting "
                 "presented (ms) | cpu from woke to drawn, of it the game's (ms)\n");
  }
  // The first second opens the window and decodes the first pictures: as for the peer, not
  // counted. The last frame ended the run and was not presented.
  for (size_t i = 60; i + 1 < f.size(); i++) {
    Span& s = spans[inChange[i] ? 0 : 1];
    s.frames++;
    const double gap = ms(f[i].presenting - f[i - 1].presenting);
    const double gapEnd = ms(f[i].presented - f[i - 1].presented);
    s.maxMs = std::max(s.maxMs, gap);
    s.maxEndMs = std::max(s.maxEndMs, gapEnd);
    s.lateEnd += gapEnd > kLateMs;
    workMax = std::max(workMax, ms(f[i].drawn - f[i].woke));
    cpuMax = std::max(cpuMax, ms(f[i].cpuDrawn - f[i].cpuWoke));
    gameMax = std::max(gameMax, ms(f[i].cpuGame));
    const double cpu = ms(f[i].cpuDrawn - f[i].cpuWoke);
    const bool late = gap > kLateMs;
    if (late) {
      s.late++;
      if (f[i].due - f[i - 1].due > kStep + kStep / 2) {
        dropped++;
      } else if (f[i].drawn > f[i].due) {
        // Work that alone ran past the due time from the wake-up is ours; the rest is waiting
        // for a core.
        const bool ours =
            f[i].woke <= f[i].due && f[i].cpuDrawn - f[i].cpuWoke > f[i].due - f[i].woke;
        (ours ? readyLateWork : readyLate)++;
      } else {
        sleptLate++;
      }
    }
    if (trace && (late || cpu > 1)) {
      const int64_t d = f[i].due;
      std::fprintf(trace, "%zu %ld %d %.3f %.3f | %.3f %.3f %.3f %.3f %.3f | %.3f %.3f\n", i,
                   f[i].tick, inChange[i] ? 1 : 0, gap, ms(f[i].due - f[i - 1].due),
                   ms(f[i].woke - d), ms(f[i].updated - d), ms(f[i].drawn - d),
                   ms(f[i].presenting - d), ms(f[i].presented - d), cpu, ms(f[i].cpuGame));
    }
  }
  if (trace) std::fclose(trace);
  for (int k = 0; k < 2; k++) {
    const Span& s = spans[k];
    std::printf("%s %d frames %d late %d max_ms %.3f late_end %d max_end_ms %.3f\n",
                k == 0 ? "changes" : "outside", k == 0 ? changes : 0, s.frames, s.late, s.maxMs,
                s.lateEnd, s.maxEndMs);
  }
  std::printf(
      "causes work %d ready_late %d slept_late %d dropped %d work_max_ms %.3f cpu_max_ms %.3f "
      "game_cpu_max_ms %.3f\n",
      readyLateWork, readyLate, sleptLate, dropped, workMax, cpuMax, gameMax);
  return 0;
}
