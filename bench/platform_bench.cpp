// Drawing on the 320 x 200 screen, against a memcpy of the screen's 256,000 bytes measured in the
// same run. Each benchmark records its per-repetition times; when the program ends, a summary
// prints the median of each against its budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/gfx/image.h"

namespace {

using tolvane::Color;
using tolvane::ColorScale;
using tolvane::Geo;
using tolvane::Image;

// Times drawing operations on an in-memory screen image and compares them with copying the same
// number of bytes. Each benchmark prepares its images, then hands its drawing code to timed(),
// which runs the measured loop and adds one average to a map shared by the whole program. A static
// Summary object reads that map in its destructor, so the table appears at program exit, after the
// runner has returned. The summary looks figures up by key, while the live counters in timed()
// need the memcpy benchmark to have run earlier.
constexpr int kW = 320, kH = 200;
constexpr size_t kScreenBytes = size_t(kW) * kH * 4;  // 256,000

struct Figure {
  const char* label;
  double budget;                // times the memcpy median; 0 for none
  std::vector<double> samples;  // ns per iteration, one per repetition
};

using benchutil::median;

// Built on the first call, which the Summary constructor makes. Statics are destroyed in reverse
// order of completed construction, so the map is still alive when ~Summary reads it.
std::map<std::string, Figure>& figures() {
  static std::map<std::string, Figure> f;
  return f;
}

// Sets the print order. The strings must match the keys passed to timed(); a figure whose key is
// absent here is recorded but not printed.
const char* const kOrder[] = {"memcpy",  "fill_opaque", "fill_translucent",
                              "bg_blit", "glyphs",      "circles"};

// Prints the summary once the benchmark runner has finished.
struct Summary {
  Summary() { figures(); }  // the map must outlive this object
  ~Summary() {
    auto& f = figures();
    auto base = f.find("memcpy");
    // Without a memcpy sample, for instance when a filter left that benchmark out, there is no
    // base for the ratios and nothing is printed.
    if (base == f.end() || base->second.samples.empty()) return;
    const double mem = median(base->second.samples);
    std::printf("\nmedians against memcpy of %zu bytes (%.0f ns):\n", kScreenBytes, mem);
    bool allOk = true;
    for (const char* key : kOrder) {
      auto it = f.find(key);
      if (it == f.end() || it->second.samples.empty()) continue;
      const Figure& fig = it->second;
      const double m = median(fig.samples), ratio = m / mem;
      if (fig.budget > 0) {
        // With a memcpy median of 10,000 ns and a budget of 2, a median of 25,000 ns gives 2.5 and
        // fails. Figures with budget 0 skip this branch and cannot change the final verdict.
        const bool ok = ratio <= fig.budget;
        allOk = allOk && ok;
        std::printf("  %-40s %10.0f ns  %5.2fx memcpy  budget %.0fx  %s\n", fig.label, m, ratio,
                    fig.budget, ok ? "ok" : "OVER BUDGET");
      } else {
        std::printf("  %-40s %10.0f ns  %5.2fx memcpy\n", fig.label, m, ratio);
      }
    }
    std::printf("%s\n", allOk ? "all drawing figures within budget" : "SOME FIGURES OVER BUDGET");
  }
} summary;

// Runs the loop, timing it as a whole, and records ns per iteration for the summary. The ratio
// to memcpy also shows as a counter when memcpy has already run.
template <class F>
void timed(benchmark::State& state, const char* key, const char* label, double budget, F body) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const auto t1 = std::chrono::steady_clock::now();
  // 50 ms over 5,000 iterations gives 10,000 ns. The max keeps the divisor at 1 or more.
  const double ns = std::chrono::duration<double, std::nano>(t1 - t0).count() /
                    static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  // try_emplace leaves an existing entry alone, so later calls with the same key append to its
  // samples.
  Figure& fig = figures().try_emplace(key, Figure{label, budget, {}}).first->second;
  fig.samples.push_back(ns);
  auto base = figures().find("memcpy");
  if (std::string(key) != "memcpy" && base != figures().end() && !base->second.samples.empty()) {
    state.counters["x_memcpy"] = ns / median(base->second.samples);
    if (budget > 0) state.counters["budget"] = budget;
  }
}

void BM_Memcpy(benchmark::State& state) {
  // Filling both buffers writes every byte before timing starts, which keeps first-touch page
  // faults out of the loop.
  std::vector<uint8_t> a(kScreenBytes, 1), b(kScreenBytes, 2);
  timed(state, "memcpy", "memcpy 256,000 bytes", 0, [&] {
    std::memcpy(b.data(), a.data(), kScreenBytes);
    benchmark::DoNotOptimize(b.data());
    // Together with DoNotOptimize, this makes the compiler treat the written memory as observed,
    // so it cannot drop the copy.
    benchmark::ClobberMemory();
  });
}

void BM_FillOpaque(benchmark::State& state) {
  Image screen(kW, kH);
  timed(state, "fill_opaque", "opaque full-screen FillRect", 2, [&] {
    screen.FillRect(0, 0, kW, kH, Color{0x20, 0x30, 0x40, 0xff});
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

void BM_FillTranslucent(benchmark::State& state) {
  Image screen(kW, kH);
  // Filled once, outside the loop: each iteration draws over the result of the one before.
  screen.Fill(Color{0x80, 0x90, 0xa0, 0xff});
  timed(state, "fill_translucent", "translucent full-screen FillRect", 6, [&] {
    screen.FillRect(0, 0, kW, kH, Color{0x00, 0x00, 0x00, 0x80});
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

void BM_BackgroundBlit(benchmark::State& state) {
  Image bg(1312, 816);
  for (int y = 0; y < bg.Height(); y++) {
    for (int x = 0; x < bg.Width(); x++) {
      // The casts wrap at 256: x = 300, y = 10 gives 44, 10, 38.
      bg.Set(x, y, Color{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 0xff});
    }
  }
  Image screen(kW, kH);
  // The casts to double matter, since 320 / 1312 in integers would be 0 instead of about 0.244.
  const Geo geo{double(kW) / bg.Width(), double(kH) / bg.Height(), 0, 0};
  timed(state, "bg_blit", "1312x816 -> 320x200 nearest DrawImage", 10, [&] {
    screen.DrawImage(bg, geo);
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

void BM_Glyphs(benchmark::State& state) {
  // A font-atlas-like sheet of 7 x 16 cells: white bodies with a black shadow.
  Image atlas(7 * 16, 16 * 6);
  for (int y = 0; y < atlas.Height(); y++) {
    for (int x = 0; x < atlas.Width(); x++) {
      // Any five neighbouring pixels in a row give five different values of k: one white, one
      // black and three left as the new image had them.
      const int k = (x * 7 + y * 13) % 5;
      if (k == 0) atlas.Set(x, y, Color{255, 255, 255, 255});
      if (k == 1) atlas.Set(x, y, Color{0, 0, 0, 255});
    }
  }
  std::vector<Image> cells;
  // Sixteen cells to a row: i = 37 is column 5, row 2, so its corner is at (35, 32).
  for (int i = 0; i < 96; i++) cells.push_back(atlas.Sub((i % 16) * 7, (i / 16) * 16, 7, 16));
  Image screen(kW, kH);
  screen.Fill(Color{0x20, 0x30, 0x40, 0xff});
  const Color text{0xe0, 0xc0, 0x40, 0xff};
  const ColorScale scale{text.R / 255.f, text.G / 255.f, text.B / 255.f, text.A / 255.f};
  timed(state, "glyphs", "1000 colour-scaled 7x16 glyph DrawImages", 0, [&] {
    for (int i = 0; i < 1000; i++) {
      // 45 columns reach x = 315 and 12 rows reach y = 192, so every glyph fits on the screen.
      // From i = 540 the rows start again at the top, over earlier glyphs.
      const double x = (i % 45) * 7, y = ((i / 45) % 12) * 16;
      screen.DrawImage(cells[i % 96], Geo{1, 1, x, y}, scale);
    }
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

void BM_Circles(benchmark::State& state) {
  Image screen(kW, kH);
  screen.Fill(Color{0x20, 0x30, 0x40, 0xff});
  timed(state, "circles", "50 anti-aliased circles of radius 11", 0, [&] {
    for (int i = 0; i < 50; i++) {
      // i / 10 is an integer row from 0 to 4. The fractional steps vary the centres' sub-pixel
      // positions, and the last circle, centred at (284.7, 154.8), still lies inside the screen.
      screen.FillCircle(12 + (i % 10) * 30.3, 12 + (i / 10) * 35.7, 11,
                        Color{0x60, 0x50, 0x10, 0xa0}, true);
    }
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

constexpr int kReps = 9;
// Registered first because benchmarks run in registration order by default, and the x_memcpy
// counter needs these samples.
BENCHMARK(BM_Memcpy)->Repetitions(kReps)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(BM_FillOpaque)->Repetitions(kReps)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(BM_FillTranslucent)->Repetitions(kReps)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(BM_BackgroundBlit)->Repetitions(kReps)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(BM_Glyphs)->Repetitions(kReps)->MinTime(0.05)->ReportAggregatesOnly(true);
BENCHMARK(BM_Circles)->Repetitions(kReps)->MinTime(0.05)->ReportAggregatesOnly(true);

}  // namespace
