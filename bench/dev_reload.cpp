// The time to reload a rebuilt content module in GAME --dev, without the compiler: from the
// module file in place (renamed over the old one, as a finished link leaves it) to the first
// frame drawn with the new content, the player's place kept. The starter's module and the same
// module with one text changed take turns; the session is driven as the window drives it, minus
// the 60 Hz pacing (which adds at most the two updates the watch needs, 33 ms). Budget 0.5 s,
// median of 20; the slowest is printed too.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "engine/app/dev_host.h"
#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/play/use.h"
#include "platform/sys/process.h"

using namespace tolvane;
namespace fs = std::filesystem;

int main() {
  auto dir = TempDir::Make("dev-reload-bench");
  if (!dir) return 1;
  const std::string path = dir->Path() + "/starter-content.so";
  auto install = [&](const char* from) {
    fs::copy_file(from, path + ".part", fs::copy_options::overwrite_existing);
    fs::rename(path + ".part", path);
  };
  install(STARTER_MODULE);
  auto first = LoadModuleContent(path);
  if (!first) {
    std::printf("  module reload: %s\n", first.error().Text().c_str());
    return 1;
  }
  std::vector<double> ms;
  {
    DevSession s(first->Build,
                 DevSession::Options{.Roots = {AssetRoot{"assets/", STARTER_ASSETS}},
                                     .ModulePath = path,
                                     .LoadModule = [&] { return LoadModuleContent(path); }});
    if (auto err = s.Start()) return 1;
    Image screen(320, 200);
    for (int i = 0; i < 30; ++i) {
      (void)s.Update(FrameInput{});
      s.Draw(screen);
    }
    (void)ApplyUse(s.Current(), "take", "crate");
    for (int i = 0; i < 600 && !View(s.Current()).HasItem("key"); ++i) {
      (void)s.Update(FrameInput{});
      s.Draw(screen);
    }
    for (int i = 0; i < 20; ++i) {
      const Game* before = &s.Current();
      const auto t0 = std::chrono::steady_clock::now();
      install(i % 2 == 0 ? CHANGED_MODULE : STARTER_MODULE);
      int updates = 0;
      while (&s.Current() == before && updates < 600) {
        (void)s.Update(FrameInput{});
        s.Draw(screen);
        ++updates;
      }
      const double took =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (&s.Current() == before || !View(s.Current()).HasItem("key")) {
        std::printf("  module reload: not reloaded, or the state lost (%s)\n",
                    s.LastMessage().c_str());
        return 1;
      }
      ms.push_back(took);
    }
  }
  double load[1] = {0};
  getloadavg(load, 1);
  const double median = benchutil::median(ms);
  double slowest = 0;
  for (double v : ms) slowest = std::max(slowest, v);
  std::printf("  %-66s %9.2f ms  budget 500 ms  %.3fx  %s (slowest %.1f ms, load %.1f)\n",
              "module reload in --dev, file in place to the new frame (median of 20)", median,
              median / 500, median <= 500 ? "ok" : "OVER", slowest, load[0]);
  return median <= 500 ? 0 : 1;
}
