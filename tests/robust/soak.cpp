// The demo under random input for an hour of game time (216000 updates, each drawn), headless
// and as fast as it runs. Peak memory must stay within 10% of its peak after the first minute:
// growth beyond that is something kept per update (a leak, a cache without bound). The first
// minute's peak holds the start's picture decoding, which can hide a few megabytes of growth;
// so the memory resident at the end must also stay within 10% of that at the first minute's end.
//
//   bogrevar_soak SAVEDIR [MINUTES] [SEED]
//
// Game time, not wall time, decides when the first minute ends, so the verdict does not
// depend on how loaded the machine is.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <random>
#include <string>

#include "demo/content/setup.h"
#include "engine/core/game.h"
#include "engine/core/game_builder.h"
#include "engine/core/view.h"
#include "engine/run/loop.h"
#include "engine/script/actions.h"
#include "platform/gfx/image.h"
#include "platform/sys/files.h"
#include "tests/support/internals.h"

using tolvane::testsupport::LoadedPictures;

namespace tolvane::embedded {
const EmbeddedTree& bogrevarAssets();
}

namespace {

using namespace tolvane;

// A field of /proc/self/status in KiB: VmHWM (the peak resident set size so far), VmRSS (the
// resident set size now).
long statusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

long peakRssKiB() {
  return statusKiB("VmHWM");
}

long rssKiB() {
  return statusKiB("VmRSS");
}

// The heap in use, in KiB, so that growth shows apart from the allocator's own keeping.
long heapKiB() {
#if defined(__GLIBC__)
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>((m.uordblks + m.hblkhd) / 1024);  // small blocks, and mapped ones
#else
  return -1;
#endif
}

class randomPlayer {
 public:
  explicit randomPlayer(unsigned seed) : rng(seed) {}

  FrameInput next() {
    // The pointer drifts with the odd jump, as a hand would move it.
    if (chance(0.02)) {
      x = pick(0, 319);
      y = pick(0, 199);
    } else {
      x = std::clamp(x + pick(-3, 3), 0, 319);
      y = std::clamp(y + pick(-3, 3), 0, 199);
    }
    FrameInput in;
    in.MouseX = x;
    in.MouseY = y;
    in.LeftPressed = chance(0.03);
    in.RightPressed = chance(0.01);
    if (chance(0.005)) in.WheelY = pick(0, 1) ? 1 : -1;
    if (chance(0.01)) in.Keys.push_back(keys[pick(0, sizeof keys / sizeof keys[0] - 1)]);
    if (chance(0.02)) in.Typed.push_back(typed[pick(0, typed.size() - 1)]);
    return in;
  }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  std::mt19937 rng;
  int x = 160, y = 100;
  static constexpr Key keys[] = {Key::F1,     Key::F5,        Key::F9,    Key::Enter,
                                 Key::Escape, Key::Backspace, Key::Space, Key::Tab,
                                 Key::A,      Key::Left,      Key::Up,    Key::Digit1};
  const std::u32string typed = U"abc xyzáéőű?!1";
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bogrevar_soak SAVEDIR [MINUTES] [SEED]\n");
    return 2;
  }
  const int minutes = argc > 2 ? std::atoi(argv[2]) : 60;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoll(argv[3])) : 1;
  AssetFS = &embedded::bogrevarAssets();
  Lang = "hu";
  Fallback = "hu";
  loadFont();
  // From a new morning: the title has nothing to soak.
  auto g = InTheWorld([] { return bogrevar::Build(); })();
  g->SaveDir = argv[1];
  if (auto err = prepareRun(*g)) {
    std::fprintf(stderr, "bogrevar_soak: %s\n", err->Text().c_str());
    return 1;
  }
  engine eng(*g);
  Image screen(g->Width, g->Height);
  // The first minute takes in what a run rightly keeps: every picture, and every room visited
  // once (its music, its characters). Random play may reach a room only much later, and that
  // first visit would look like growth.
  for (const std::string& name : g->AssetManager->Names()) {
    const Asset* a = g->AssetManager->Find(name);
    if (a != nullptr && a->Kind == AssetImage)
      (void)LoadedPictures(*g).image(*g->AssetManager, name);
  }
  const std::string start = View(*g).Scene();
  for (const std::string& name : g->SceneManager->Names()) {
    if (name != start) g->Do(GoTo(name));
  }
  g->Do(GoTo(start));
  const int warmUp = 30 * 60;
  randomPlayer player(seed);
  const int perMinute = 60 * 60;
  long firstMinute = 0, firstResident = 0;
  int restarts = 0, endShown = 0;
  for (int u = 1; u <= minutes * perMinute; ++u) {
    if (auto err = eng.Update(u <= warmUp ? FrameInput{} : player.next())) {
      std::fprintf(stderr, "bogrevar_soak: update %d: %s\n", u, err->Text().c_str());
      return 1;
    }
    eng.Draw(screen);
    // At the end card a player starts again after a while.
    endShown = View(*g).EndCard().empty() ? 0 : endShown + 1;
    if (endShown == 600) {
      g->Restart();
      ++restarts;
    }
    if (u == warmUp) {
      std::printf("bogrevar_soak: warmed up in %s, %zu of %zu scenes visited\n",
                  View(*g).Scene().c_str(), g->State.visited.size(),
                  g->SceneManager->Names().size());
    }
    if (u == perMinute) {
      firstMinute = peakRssKiB();
      firstResident = rssKiB();
    }
    if (u == perMinute || u % (10 * perMinute) == 0) {
      std::printf("bogrevar_soak: minute %d, peak RSS %ld KiB, resident %ld KiB, heap %ld KiB\n",
                  u / perMinute, peakRssKiB(), rssKiB(), heapKiB());
      std::fflush(stdout);
    }
  }
  const long peak = peakRssKiB(), resident = rssKiB();
  std::printf(
      "bogrevar_soak: the story at the end: scene %s, %zu flags, %zu items, %zu scenes "
      "visited\n",
      View(*g).Scene().c_str(), g->State.flags.size(), g->Inventory.items.size(),
      g->State.visited.size());
  const bool peakOk = peak <= firstMinute + firstMinute / 10;
  const bool residentOk = resident <= firstResident + firstResident / 10;
  std::printf(
      "bogrevar_soak: %d game minutes (seed %u, %d restarts at the end card): peak RSS %ld "
      "KiB after the first minute, %ld KiB at the end (%+.1f%%, at most +10%%): %s\n",
      minutes, seed, restarts, firstMinute, peak, 100.0 * (peak - firstMinute) / firstMinute,
      peakOk ? "ok" : "FAILED");
  std::printf(
      "bogrevar_soak: resident %ld KiB after the first minute, %ld KiB at the end (%+.1f%%, at "
      "most +10%%): %s\n",
      firstResident, resident, 100.0 * (resident - firstResident) / firstResident,
      residentOk ? "ok" : "FAILED");
  return peakOk && residentOk ? 0 : 1;
}
