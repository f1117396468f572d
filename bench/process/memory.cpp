// Bögrevár's story played headless, drawing after every update as a window does, with its
// memory and its scene changes watched from inside. Run by tolvane_process_budgets.
//
//   tolvane_memory SCRIPT
// prints one line of "key value" pairs on standard output:
//   end_floor_kb   resident size at the end with every picture let go: the program's floor
//   floor_kb       resident size once the game is built, before any picture is decoded
//   peak_kb        the process's peak resident size (VmHWM) at the end
//   held_peak      decoded picture bytes held at the update where the peak was last raised
//   after_kb       resident size 60 updates after the last scene change
//   held_after     decoded picture bytes held then
//   changes        scene changes seen
//   change_max_ms  the longest update-and-draw from 30 updates before a change to 30 after it
//   switch_max_ms  the longest update-and-draw of the update in which the scene switched
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/demo_process.h"
#include "demo/content/setup.h"
#include "engine/asset/decode.h"
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/view.h"
#include "engine/play/player.h"
#include "engine/play/script.h"
#include "engine/tolvane.h"

namespace {

using namespace tolvane;
using Clock = std::chrono::steady_clock;

// VmRSS and VmHWM from /proc/self/status, in KiB.
std::pair<long, long> residentKb() {
  std::ifstream f("/proc/self/status");
  long rss = 0, hwm = 0;
  for (std::string line; std::getline(f, line);) {
    std::istringstream in(line);
    std::string key;
    long v = 0;
    in >> key >> v;
    if (key == "VmRSS:") rss = v;
    if (key == "VmHWM:") hwm = v;
  }
  return {rss, hwm};
}

size_t held(Game& g) {
  return g.rt().draw.loaded ? g.rt().draw.loaded->heldBytes() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SCRIPT\n", argv[0]);
    return 2;
  }
  std::ifstream f(argv[1]);
  std::stringstream text;
  text << f.rdbuf();
  auto parsed = ParsePlayScript(text.str());
  if (!parsed.ok()) {
    std::fprintf(stderr, "%s\n", parsed.error->Text().c_str());
    return 2;
  }
  benchutil::demoProcess();

  long floorKb = 0, hwmSeen = 0, afterKb = 0;
  size_t heldPeak = 0, heldAfter = 0;
  int changes = 0;
  long long lastChange = -1000;
  double changeMax = 0, switchMax = 0;
  std::deque<double> recent;  // the last 30 steps, for the ones before a change
  std::string scene;
  Clock::time_point last;

  PlayOptions opt;
  opt.scriptName = argv[1];
  opt.baseDir = std::filesystem::path(argv[1]).parent_path().string();
  opt.drawEveryUpdate = true;
  opt.afterUpdate = [&](long long tick, Game& g) {
    const Clock::time_point now = Clock::now();
    const double ms = tick == 1 ? 0 : std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    const auto [rss, hwm] = residentKb();
    if (hwm > hwmSeen) {
      hwmSeen = hwm;
      heldPeak = held(g);
    }
    const std::string& now_scene = View(g).Scene();
    if (tick > 1 && now_scene != scene) {
      ++changes;
      lastChange = tick;
      switchMax = std::max(switchMax, ms);
      for (double r : recent) changeMax = std::max(changeMax, r);
    }
    scene = now_scene;
    if (tick - lastChange <= 30) changeMax = std::max(changeMax, ms);
    if (tick - lastChange == 60) {
      afterKb = rss;
      heldAfter = held(g);
    }
    recent.push_back(ms);
    if (recent.size() > 30) recent.pop_front();
  };
  auto result = Play(
      parsed.script,
      [&] {
        auto g = bogrevar::Build();
        floorKb = residentKb().first;
        return g;
      },
      opt);
  if (!result.ok()) {
    for (const auto& e : result.failures) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  // The program's floor: the same process at the end of the story with every picture let go.
  Game& g = *result.game;
  g.rt().draw.loaded->drop(g.AssetManager->Names());
  g.rt().draw.pictures = PictureCache{};
  g.rt().draw.figures = FigureCache{};
  returnFreedPictureMemory();
  const long endFloorKb = residentKb().first;
  std::printf(
      "end_floor_kb %ld floor_kb %ld peak_kb %ld held_peak %zu after_kb %ld held_after %zu changes "
      "%d "
      "change_max_ms %.3f switch_max_ms %.3f\n",
      endFloorKb, floorKb, residentKb().second, heldPeak, afterKb, heldAfter, changes, changeMax,
      switchMax);
  return 0;
}
