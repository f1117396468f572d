// The machine's own late frames: a plain SDL program with a window of the game's size that
// changes every pixel every frame and presents at 60 Hz, sleeping to an absolute deadline as the
// game's loop does (the frame prepared first, presented at its due time). Run beside
// tolvane_window_story until SIGTERM.
//
//   tolvane_window_peer WIDTH HEIGHT
// prints "frames F late L max_ms M late_end L2 max_end_ms M2": the gaps between the presents'
// starts (and ends) over 17 ms, of F frames.
#include <SDL.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile sig_atomic_t stop = 0;

int64_t now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleepUntil(int64_t t) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(t / 1'000'000'000);
  ts.tv_nsec = static_cast<long>(t % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0 && !stop) {
  }
}

struct Gaps {
  int frames = 0, late = 0;
  double maxMs = 0;
  int64_t last = 0;
  // The window's first second is its opening, not counted.
  void Add(int64_t t, bool counted) {
    if (!counted) {
      last = t;
      return;
    }
    if (last != 0) {
      const double ms = static_cast<double>(t - last) / 1e6;
      maxMs = std::max(maxMs, ms);
      late += ms > 17;
    }
    last = t;
    frames++;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  signal(SIGTERM, [](int) { stop = 1; });
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* w = SDL_CreateWindow("peer", 0, 0, std::atoi(argv[1]), std::atoi(argv[2]), 0);
  SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
  if (s == nullptr) {
    std::fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  const int64_t step = 1'000'000'000 / 60;
  Gaps starts, ends;
  int64_t due = now();
  for (int frame = 0; !stop; frame++) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    // Every pixel changes, as in a fade: the whole window is sent each frame.
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, static_cast<Uint8>(frame * 3), 0));
    due += step;
    if (now() > due + step) due = now();  // a stall is not caught up
    sleepUntil(due);
    starts.Add(now(), frame >= 60);
    SDL_UpdateWindowSurface(w);
    ends.Add(now(), frame >= 60);
  }
  std::printf("frames %d late %d max_ms %.3f late_end %d max_end_ms %.3f\n", starts.frames,
              starts.late, starts.maxMs, ends.late, ends.maxMs);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
