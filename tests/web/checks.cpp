// Checks of the browser build that run its WebAssembly (node, or the page in headless Chromium):
//   checks drawing         random drawing operations give the same pixels with and without the
//                          vector paths
//   checks frames SCRIPT   a story of the demo played with and without them: its expectations
//                          (golden frames too) hold, and its frames are alike
//   checks kitchen [N]     the kitchen frame of bench/demo_bench.cpp (demo_kitchen_update_draw):
//                          the median of N updates and draws, in ms, as "kitchen_median_ms X"
// Exit 0 when the check holds; the first difference is printed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/demo_kitchen.h"
#include "demo/content/setup.h"
#include "demo/content/widget_gamechat.h"
#include "engine/core/view.h"
#include "engine/play/player.h"
#include "engine/play/script.h"
#include "engine/tolvane.h"
#include "platform/gfx/image.h"
#include "platform/sys/files.h"
#include "platform/sys/system.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tolvane::embedded {
const EmbeddedTree& bogrevarAssets();
}

namespace {

using namespace tolvane;

void demoProcess() {
  AssetFS = &embedded::bogrevarAssets();
  Lang = "hu";
  Fallback = "hu";
  loadFont();
}

// A small deterministic generator, so that a failure can be replayed.
struct Rng {
  uint64_t s;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 11);
  }
  int in(int lo, int hi) { return lo + static_cast<int>(next() % uint32_t(hi - lo + 1)); }
  double real(double lo, double hi) { return lo + (hi - lo) * (next() / 4294967296.0); }
  bool chance(int percent) { return in(1, 100) <= percent; }
};

// Premultiplied colour: mostly opaque, transparent or translucent pixels, as pictures have.
Color randomColor(Rng& r) {
  const int kind = r.in(0, 3);
  const int a = kind == 0 ? 255 : kind == 1 ? 0 : r.in(1, 254);
  auto ch = [&] { return static_cast<uint8_t>(r.in(0, a)); };
  return Color{ch(), ch(), ch(), static_cast<uint8_t>(a)};
}

Image randomImage(Rng& r, int w, int h) {
  Image img(w, h);
  const bool runs = r.chance(50);  // whole opaque rows, the fast path
  for (int y = 0; y < h; y++) {
    const Color row = randomColor(r);
    for (int x = 0; x < w; x++)
      img.Set(x, y, runs ? Color{row.R, row.G, row.B, 255} : randomColor(r));
  }
  return img;
}

std::optional<std::string> firstDifference(const Image& a, const Image& b) {
  for (int y = 0; y < a.Height(); y++) {
    for (int x = 0; x < a.Width(); x++) {
      if (a.At(x, y) == b.At(x, y)) continue;
      return "(" + std::to_string(x) + ", " + std::to_string(y) + "): plain " + a.At(x, y).Hex() +
             ", vector " + b.At(x, y).Hex();
    }
  }
  return std::nullopt;
}

int checkDrawing() {
  if (SimdLevelAvailable() == 0) {
    std::printf("no vector paths in this build\n");
    return 1;
  }
  Rng r{0x9e3779b97f4a7c15ull};
  const double scales[] = {1, 1, 0.5, 2, 0.37, 3.1, -1, -0.8, 0.2439};
  int ops = 0;
  for (int round = 0; round < 3000; round++) {
    const Image base = randomImage(r, r.in(1, 70), r.in(1, 40));
    // A view into a larger picture as often as not: rows that do not start at the buffer's start.
    Image backing = randomImage(r, base.Width() + 5, base.Height() + 3);
    const int op = r.in(0, 4);
    const Image src = randomImage(r, r.in(1, 50), r.in(1, 30));
    Geo geo{scales[r.in(0, 8)], scales[r.in(0, 8)], 0, 0};
    geo.TX = r.chance(50) ? r.in(-20, 60) : r.real(-20, 60);
    geo.TY = r.chance(50) ? r.in(-10, 40) : r.real(-10, 40);
    ColorScale cs;
    if (r.chance(50)) {
      auto f = [&] {
        return r.chance(20) ? 1.0f : static_cast<float>(r.real(0, r.chance(15) ? 1.3 : 1));
      };
      cs = ColorScale{f(), f(), f(), f()};
    }
    const Color c = randomColor(r);
    const bool aa = r.chance(50);
    const double x = r.real(-10, 70), y = r.real(-10, 40), w = r.real(0, 60), h = r.real(0, 40);
    const double lw = r.real(0.5, 6);
    const bool view = r.chance(50);
    Image out[2];
    for (int level = 0; level < 2; level++) {
      SetSimdLevel(level == 0 ? 0 : SimdLevelAvailable());
      Image dst = base.Clone();
      if (view) {
        Image big = backing.Clone();
        for (int j = 0; j < base.Height(); j++) {
          for (int i = 0; i < base.Width(); i++) big.Set(i + 2, j + 1, base.At(i, j));
        }
        dst = big.Sub(2, 1, base.Width(), base.Height());
      }
      switch (op) {
        case 0:
          dst.DrawImage(src, geo, cs);
          break;
        case 1:
          dst.FillRect(x, y, w, h, c, aa);
          break;
        case 2:
          dst.StrokeRect(x, y, w, h, lw, c, aa);
          break;
        case 3:
          dst.FillCircle(x, y, w / 2, c, aa);
          break;
        case 4:
          dst.Fill(c);
          break;
      }
      out[level] = dst.Clone();
    }
    SetSimdLevel(SimdLevelAvailable());
    ops++;
    if (auto d = firstDifference(out[0], out[1])) {
      std::printf("drawing: round %d, operation %d differs at %s\n", round, op, d->c_str());
      return 1;
    }
  }
  std::printf("drawing: %d operations, plain and vector paths alike\n", ops);
  return 0;
}

uint64_t pixelsHash(const Image& img) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < img.Height(); y++) {
    const uint8_t* row = img.Row(y);
    for (int i = 0; i < img.Width() * 4; i++) h = (h ^ row[i]) * 1099511628211ull;
  }
  return h;
}

// The story played to its end, its expectations (the golden frames among them) checked; the
// hash of every seventh frame.
std::optional<std::map<long long, uint64_t>> storyFrames(const PlayScript& script,
                                                         const std::string& dir, int level) {
  SetSimdLevel(level);
  PlayOptions opt;
  opt.scriptName = "story";
  opt.baseDir = dir;
  for (long long t = 1; t <= 6000; t += 7) opt.frames.insert(t);
  PlayResult res = Play(
      script, [] { return bogrevar::Build(); }, opt);
  SetSimdLevel(SimdLevelAvailable());
  for (const auto& f : res.failures) std::printf("%s\n", f.c_str());
  if (!res.ok()) return std::nullopt;
  std::map<long long, uint64_t> hashes;
  for (const auto& [tick, img] : res.frames) hashes[tick] = pixelsHash(img);
  return hashes;
}

int checkFrames(const std::string& path) {
  auto bytes = ReadFile(path);
  if (!bytes) {
    std::printf("%s: %s\n", path.c_str(), bytes.error().Text().c_str());
    return 1;
  }
  auto parsed = ParsePlayScript(std::string(bytes->begin(), bytes->end()));
  if (!parsed.ok()) {
    std::printf("%s: %s\n", path.c_str(), parsed.error->Text().c_str());
    return 1;
  }
  demoProcess();
  const std::string dir = path.substr(0, path.find_last_of('/') + 1);
  const auto plain = storyFrames(parsed.script, dir, 0);
  const auto vector = storyFrames(parsed.script, dir, SimdLevelAvailable());
  if (!plain || !vector) return 1;
  if (plain->empty() || plain->size() != vector->size()) {
    std::printf("frames: %zu plain, %zu vector\n", plain->size(), vector->size());
    return 1;
  }
  for (const auto& [tick, hash] : *plain) {
    if (vector->at(tick) != hash) {
      std::printf("frames: tick %lld differs between the plain and the vector paths\n", tick);
      return 1;
    }
  }
  std::printf(
      "frames: the story's expectations hold, and its %zu frames are alike with and without the "
      "vector paths\n",
      plain->size());
  return 0;
}

double nowMs() {
#ifdef __EMSCRIPTEN__
  return emscripten_get_now();
#else
  return 0;
#endif
}

// Into the kitchen with real input, the radial menu open over the coffee machine: the steps of
// bench/demo_bench.cpp, so the two figures are of one frame.
int kitchen(int n) {
  demoProcess();
  auto g = benchutil::KitchenGame();
  if (auto err = prepareRun(*g)) {
    std::printf("kitchen: %s\n", err->Text().c_str());
    return 1;
  }
  g->Audio.noDevice = true;
  engine e(*g);
  if (auto why = benchutil::IntoKitchenWithMenu(*g, e)) {
    std::printf("kitchen: %s\n", why->c_str());
    return 1;
  }
  auto menu = std::dynamic_pointer_cast<WidgetOf<RadialVerbs>>(g->WidgetManager->MustGet("verbs"));
  Image screen(320, 200);
  const FrameInput hover = benchutil::MouseAt(203, 84);
  // Pictures decoded and code warmed up before timing, as the benchmark's first runs do.
  for (int i = 0; i < 3000; i++) {
    e.Update(hover);
    screen.Fill(Color{});
    e.Draw(screen);
  }
  std::vector<double> samples;
  for (int i = 0; i < n; i++) {
    const double t0 = nowMs();
    e.Update(hover);
    screen.Fill(Color{});
    e.Draw(screen);
    samples.push_back(nowMs() - t0);
  }
  if (!menu->visible) return std::printf("kitchen: the radial menu closed\n"), 1;
  std::sort(samples.begin(), samples.end());
  std::printf("kitchen_median_ms %.6f\n", samples[samples.size() / 2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "drawing") return checkDrawing();
  if (mode == "frames" && argc > 2) return checkFrames(argv[2]);
  if (mode == "kitchen") return kitchen(argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000);
  std::printf("usage: checks drawing | frames SCRIPT | kitchen [N]\n");
  return 2;
}
