// Drawing against peers measured in the same run: SDL's software renderer on a 320 x 200 surface
// doing the same work, and a memcpy of the screen's 256,000 bytes. When the program ends, a summary
// prints each of our medians over its peer's with the load average; budgets:
//   every drawing operation: at most 1x SDL's software renderer (1000 plain glyphs included)
//   the demo's kitchen frame (update + draw, menu open): at most 40x the memcpy
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "engine/character/draw.h"
#include "engine/i18n/font.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

#ifdef TOLVANE_HAVE_DEMO
#include "bench/demo_kitchen.h"
#include "bench/demo_process.h"
#include "engine/tolvane.h"
#endif

namespace {

using namespace tolvane;

// Each operation is run by two benchmarks, one for the engine and one for its peer, which finish
// their setup and then hand a body to timed. It files the mean time of an iteration under a string
// key in the map behind samples(). The static summary's destructor, at program exit, looks up both
// keys of each entry in kPairs and compares their medians. A key must therefore be spelled the
// same in the benchmark and in kPairs, or the pair silently drops out of the report. The SDL
// bodies end with flush, so that both sides are timed to finished pixels.
constexpr int kW = 320, kH = 200;
// 320 * 200 * 4 = 256,000; the size_t cast makes the whole product unsigned and wide.
constexpr size_t kScreenBytes = size_t(kW) * kH * 4;

using benchutil::median;

std::map<std::string, std::vector<double>>& samples() {  // ns per iteration, per repetition
  static std::map<std::string, std::vector<double>> s;
  return s;
}

// The names are keys into samples(), not the names the benchmarks are registered under: "text"
// here is "peer_text" on the command line.
struct Pair {
  const char* ours;
  const char* peer;
  const char* label;
  double budget;  // our median over the peer's at most
};

// The order here is the order of the printed rows. Both sides of a pair must do comparable work
// for a budget of 1 to mean anything; the kitchen entry uses memcpy only as a yardstick for the
// machine's speed, hence its larger factor.
const Pair kPairs[] = {
    {"fill_opaque", "sdl_fill_opaque", "opaque full-screen fill", 1},
    {"fill_translucent", "sdl_fill_translucent", "translucent full-screen fill", 1},
    {"bg_blit", "sdl_bg_blit", "1312x816 picture to the screen, nearest", 1},
    {"glyphs", "sdl_glyphs", "1000 plain 7x16 glyph copies", 1},
    {"text", "sdl_text", "1000 tinted glyphs: drawText / colour-modded copies", 1},
    {"figures", "sdl_figures", "50 standing placeholder figures", 1},
    {"kitchen", "memcpy", "demo kitchen update + draw, menu open", 40},
};

struct Summary {
  // Touching samples() here completes the map's construction before this object's own, so static
  // destruction, which runs in reverse, leaves the map alive until the destructor below has read
  // it.
  Summary() { samples(); }
  ~Summary() {
    // Returns -1 for a key without samples, which a measured time can't be, so that a benchmark
    // filtered out of the run can be told from a fast one.
    auto med = [](const char* k) {
      auto it = samples().find(k);
      return it == samples().end() ? -1.0 : median(it->second);
    };
    bool any = false, allOk = true;
    for (const Pair& p : kPairs) {
      const double a = med(p.ours), b = med(p.peer);
      // Both sides must have run. The peer's median is also the divisor of the printed ratio, so
      // zero is refused for it but not for ours.
      if (a < 0 || b <= 0) continue;
      // The heading waits for the first complete pair, so a run that filters out one side of every
      // pair prints nothing at all.
      if (!any) {
        double load[3] = {0, 0, 0};
        getloadavg(load, 3);
        std::printf("\ndrawing against peers in this run (load average %.2f %.2f %.2f):\n", load[0],
                    load[1], load[2]);
        any = true;
      }
      // Multiplied rather than divided: with a memcpy median of 10,000 ns and a budget of 40, the
      // kitchen passes up to and including 400,000 ns.
      const bool ok = a <= b * p.budget;
      allOk = allOk && ok;
      std::printf("  %-46s %10.0f ns  %-15s %10.0f ns  %6.2fx  budget %gx  %s\n", p.label, a,
                  p.peer, b, a / b, p.budget, ok ? "ok" : "OVER BUDGET");
    }
    if (any)
      std::printf("%s\n", allOk ? "drawing within its peers' budgets" : "DRAWING OVER BUDGET");
  }
} summary;

// The clock is read once on each side of the whole loop, so its cost is spread over the
// iterations. Whatever should not count has to happen before the call or after it.
template <class F>
void timed(benchmark::State& state, const char* key, F body) {
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const auto t1 = std::chrono::steady_clock::now();
  // 50 ms over 10,000 iterations is stored as 5000 ns. The floor of 1 keeps the division defined
  // if the loop never ran.
  samples()[key].push_back(
      std::chrono::duration<double, std::nano>(t1 - t0).count() /
      static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
}

// --- The peer: SDL's software renderer on a 320 x 200 surface ------------------------------

struct Sdl {
  SDL_Surface* screen = nullptr;
  SDL_Renderer* r = nullptr;
  Sdl() {
    // SDL takes the scale quality from this hint when a texture is created, so it has to be set
    // before texture() is called.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest, as ours
    screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (screen) r = SDL_CreateSoftwareRenderer(screen);
  }
  ~Sdl() {
    // The renderer draws into the surface, so it goes first. A texture belongs to the renderer and
    // must be destroyed before this runs, as the benchmarks do at their end.
    if (r) SDL_DestroyRenderer(r);
    if (screen) SDL_FreeSurface(screen);
  }
  // The renderer is only created when the surface was, so this one test covers both failures. On
  // false the benchmark is already marked as skipped and the caller must return without drawing.
  bool ok(benchmark::State& state) const {
    if (r) return true;
    state.SkipWithError(SDL_GetError());
    return false;
  }
  // Runs what was queued, so the time covers the drawing and not just the queueing.
  void flush() {
    SDL_RenderFlush(r);
    benchmark::DoNotOptimize(screen->pixels);
    benchmark::ClobberMemory();
  }
  // In the surface's own format, the peer's fastest copies. Our pixels are premultiplied; the
  // peer blends straight alpha, which costs it the same work.
  SDL_Texture* texture(const Image& img, bool blend) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       img.Width(), img.Height());
    std::vector<uint32_t> px(size_t(img.Width()) * img.Height());
    for (int y = 0; y < img.Height(); ++y) {
      for (int x = 0; x < img.Width(); ++x) {
        const Color c = img.At(x, y);
        // Packed as a number, not as bytes, to match ARGB8888 on either byte order: Color{0x20,
        // 0x30, 0x40, 0xff} becomes 0xff203040.
        px[size_t(y) * img.Width() + x] =
            uint32_t(c.A) << 24 | uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | uint32_t(c.B);
      }
    }
    // The pitch is in bytes, four for each pixel, with no padding between rows. SDL copies the
    // pixels, so px may go when this returns.
    SDL_UpdateTexture(t, nullptr, px.data(), img.Width() * 4);
    // Without blending the copy overwrites its target, which suits an opaque picture; glyph cells
    // need blending for their transparent parts.
    SDL_SetTextureBlendMode(t, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    return t;
  }
};

// The casts keep the low eight bits, so the pattern repeats every 256 pixels: x = 300 gives red
// 44. Every pixel is opaque.
Image gradient(int w, int h) {
  Image bg(w, h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) bg.Set(x, y, Color{uint8_t(x), uint8_t(y), uint8_t(x ^ y), 0xff});
  }
  return bg;
}

// The engine's own font atlas, so both sides copy the same cells.
const Image& atlas() {
  // Built once, on first use, which the callers do before timing starts. Cells run row by row from
  // character 0x21: cell i sits in column i % glyphCols and row i / glyphCols, and the benchmarks
  // cut them out by the same formula.
  static const Image a = [] {
    Image img(glyphCellW * glyphCols, GlyphH * 3);
    for (int i = 0; i < glyphCols * 3; ++i) {
      img.Sub(glyphCellW * (i % glyphCols), GlyphH * (i / glyphCols), glyphCellW, GlyphH)
          .DrawImage(glyph(static_cast<char32_t>(0x21 + i)), Geo{1, 1, 0, 0});
    }
    return img;
  }();
  return a;
}

constexpr Color kText{0xe0, 0xc0, 0x40, 0xff};
// Fifty glyphs to a line. Both glyph copy loops take their positions from here and from glyphY, so
// they cover the same pixels.
int glyphX(int i) {
  return (i % 50) * GlyphW + 1;
}
int glyphY(int i) {
  return ((i / 50) % 12) * GlyphH;
}

void BM_Memcpy(benchmark::State& state) {
  // Filling both buffers touches their pages up front, so the first copy does not pay for page
  // faults.
  std::vector<uint8_t> a(kScreenBytes, 1), b(kScreenBytes, 2);
  timed(state, "memcpy", [&] {
    std::memcpy(b.data(), a.data(), kScreenBytes);
    // Nothing reads the copy, so these two calls keep the compiler from dropping it as dead work.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  });
}

void BM_FillOpaque(benchmark::State& state) {
  Image screen(kW, kH);
  timed(state, "fill_opaque", [&] {
    screen.FillRect(0, 0, kW, kH, Color{0x20, 0x30, 0x40, 0xff});
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

void BM_SdlFillOpaque(benchmark::State& state) {
  Sdl sdl;
  if (!sdl.ok(state)) return;
  // Draw state is set once, outside the timed body; NONE makes the fill a plain overwrite.
  SDL_SetRenderDrawBlendMode(sdl.r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl.r, 0x20, 0x30, 0x40, 0xff);
  const SDL_Rect all{0, 0, kW, kH};
  timed(state, "sdl_fill_opaque", [&] {
    SDL_RenderFillRect(sdl.r, &all);
    sdl.flush();
  });
}

void BM_FillTranslucent(benchmark::State& state) {
  Image screen(kW, kH);
  screen.Fill(Color{0x80, 0x90, 0xa0, 0xff});
  timed(state, "fill_translucent", [&] {
    // The screen is not reset between iterations, so it darkens step by step: a channel of 0x80
    // falls to about 0x40 after the first fill.
    screen.FillRect(0, 0, kW, kH, Color{0x00, 0x00, 0x00, 0x80});
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

void BM_SdlFillTranslucent(benchmark::State& state) {
  Sdl sdl;
  if (!sdl.ok(state)) return;
  // Without this mode SDL would write the colour as it is and ignore its alpha as a weight,
  // leaving a plain fill to be timed.
  SDL_SetRenderDrawBlendMode(sdl.r, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(sdl.r, 0x00, 0x00, 0x00, 0x80);
  const SDL_Rect all{0, 0, kW, kH};
  timed(state, "sdl_fill_translucent", [&] {
    SDL_RenderFillRect(sdl.r, &all);
    sdl.flush();
  });
}

void BM_BackgroundBlit(benchmark::State& state) {
  const Image bg = gradient(1312, 816);
  Image screen(kW, kH);
  // Scale factors from picture to screen, about 0.2439 across and 0.2451 down, with no offset, so
  // the picture exactly fills the screen.
  const Geo geo{double(kW) / bg.Width(), double(kH) / bg.Height(), 0, 0};
  timed(state, "bg_blit", [&] {
    screen.DrawImage(bg, geo);
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

void BM_SdlBackgroundBlit(benchmark::State& state) {
  Sdl sdl;
  if (!sdl.ok(state)) return;
  SDL_Texture* t = sdl.texture(gradient(1312, 816), false);
  timed(state, "sdl_bg_blit", [&] {
    // Null for both rectangles stretches the whole texture over the whole target, the counterpart
    // of the scaling in BM_BackgroundBlit.
    SDL_RenderCopy(sdl.r, t, nullptr, nullptr);
    sdl.flush();
  });
  SDL_DestroyTexture(t);
}

void BM_Glyphs(benchmark::State& state) {
  const Image& a = atlas();
  std::vector<Image> cells;
  // The cells are cut out ahead of time, so the loop below times the drawing alone.
  for (int i = 0; i < glyphCols * 3; i++) {
    cells.push_back(
        a.Sub((i % glyphCols) * glyphCellW, (i / glyphCols) * GlyphH, glyphCellW, GlyphH));
  }
  Image screen(kW, kH);
  screen.Fill(Color{0x20, 0x30, 0x40, 0xff});
  timed(state, "glyphs", [&] {
    for (int i = 0; i < 1000; i++) {
      screen.DrawImage(cells[i % cells.size()], Geo{1, 1, double(glyphX(i)), double(glyphY(i))});
    }
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

void BM_Text(benchmark::State& state) {
  // Twenty lines of fifty printable characters: 1000 glyphs in one drawText.
  std::string s;
  for (int i = 0; i < 1000; i++) {
    // The test on i keeps a break from opening the text; breaks come before characters 50, 100 and
    // so on to 950, 19 in all.
    if (i && i % 50 == 0) s += '\n';
    s += static_cast<char>(0x21 + i % (glyphCols * 3));
  }
  Image screen(kW, kH);
  screen.Fill(Color{0x20, 0x30, 0x40, 0xff});
  // Only the glyphs count, not the line breaks' code points.
  timed(state, "text", [&] {
    drawText(screen, s, 0, 0, kText);
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

// The glyph copies, plain (white, as the atlas holds them) or tinted (the text colour).
void sdlGlyphs(benchmark::State& state, const char* key, bool tinted) {
  Sdl sdl;
  if (!sdl.ok(state)) return;
  SDL_Texture* t = sdl.texture(atlas(), true);
  // The modulation multiplies each texel, so white glyphs take on exactly the text colour.
  if (tinted) SDL_SetTextureColorMod(t, kText.R, kText.G, kText.B);
  SDL_SetRenderDrawColor(sdl.r, 0x20, 0x30, 0x40, 0xff);
  SDL_RenderClear(sdl.r);
  timed(state, key, [&] {
    for (int i = 0; i < 1000; i++) {
      const int c = i % (glyphCols * 3);
      const SDL_Rect src{(c % glyphCols) * glyphCellW, (c / glyphCols) * GlyphH, glyphCellW,
                         GlyphH};
      const SDL_Rect dst{glyphX(i), glyphY(i), glyphCellW, GlyphH};
      SDL_RenderCopy(sdl.r, t, &src, &dst);
    }
    sdl.flush();
  });
  SDL_DestroyTexture(t);
}
void BM_SdlGlyphs(benchmark::State& state) {
  sdlGlyphs(state, "sdl_glyphs", false);
}
void BM_SdlText(benchmark::State& state) {
  sdlGlyphs(state, "sdl_text", true);
}

Point figureAt(int i) {
  // The middle of the feet, ten figures to a row. Figure 0 stands at (12, 80) and figure 49 at
  // (282, 176), so their 24 x 56 boxes, up to (294, 176), all fit the screen.
  return {12.0 + (i % 10) * 30, 80.0 + (i / 10) * 24};
}

void BM_Figures(benchmark::State& state) {
  // Standing still, as most characters are most of the time: drawn from the baked pictures.
  FigureCache cache;
  // The cache is declared outside the timed body, so it lives through all iterations as it would
  // through a game's frames; each iteration begins one frame and draws fifty figures in it.
  Image screen(kW, kH);
  screen.Fill(Color{0x20, 0x30, 0x40, 0xff});
  timed(state, "figures", [&] {
    cache.NextFrame();
    for (int i = 0; i < 50; i++) {
      const Point p = figureAt(i);
      cache.Draw(screen, false, p.X - 12, p.Y - 56, 24, 56, Color{200, 200, 200, 255});
    }
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}

void BM_SdlFigures(benchmark::State& state) {
  // The same boxes as six opaque rectangles and one square head each (the peer has no circles).
  Sdl sdl;
  if (!sdl.ok(state)) return;
  SDL_SetRenderDrawBlendMode(sdl.r, SDL_BLENDMODE_NONE);
  timed(state, "sdl_figures", [&] {
    for (int i = 0; i < 50; i++) {
      const Point p = figureAt(i);
      const int x = int(p.X) - 12, y = int(p.Y) - 56;
      // Offsets are from the top left of the figure's box: for figure 0 that is (0, 24), and the
      // last two strips end at y + 56, its foot line. The count passed to the fill below must
      // match this array.
      const SDL_Rect parts[] = {{x + 2, y + 35, 9, 20}, {x + 13, y + 35, 9, 20},
                                {x, y + 17, 24, 18},    {x + 7, y + 1, 9, 16},
                                {x + 1, y + 54, 11, 2}, {x + 13, y + 54, 11, 2}};
      SDL_SetRenderDrawColor(sdl.r, 200, 200, 200, 255);
      SDL_RenderFillRects(sdl.r, parts, 6);
      // The dark outline follows the fills because it lies on the torso's edge and would be
      // painted over if drawn earlier.
      SDL_SetRenderDrawColor(sdl.r, 20, 20, 30, 255);
      const SDL_Rect torso{x, y + 17, 24, 18};
      SDL_RenderDrawRect(sdl.r, &torso);
    }
    sdl.flush();
  });
}

#ifdef TOLVANE_HAVE_DEMO
void BM_Kitchen(benchmark::State& state) {
  benchutil::demoProcess();
  auto g = benchutil::KitchenGame();
  // A failure here or in the next step skips the benchmark before anything is timed, so no kitchen
  // sample exists and the summary leaves the pair out.
  if (auto err = prepareRun(*g)) {
    state.SkipWithError(err->Text().c_str());
    return;
  }
  // Built on the game by reference and declared after it, so it is destroyed before the game is.
  engine e(*g);
  if (auto why = benchutil::IntoKitchenWithMenu(*g, e)) {
    state.SkipWithError(why->c_str());
    return;
  }
  Image screen(kW, kH);
  const FrameInput hover = benchutil::MouseAt(203, 84);
  // The kitchen's pictures are decoded by the first frame drawn there: a cost of entering the
  // scene, not of each frame.
  e.Update(hover);
  e.Draw(screen);
  timed(state, "kitchen", [&] {
    // The same input is given to every iteration, so each one updates with the mouse held at one
    // place.
    auto res = e.Update(hover);
    benchmark::DoNotOptimize(res);
    e.Draw(screen);
    benchmark::DoNotOptimize(screen.Row(0));
    benchmark::ClobberMemory();
  });
}
#endif

// An odd count, so the median can be a measured value and one disturbed repetition does not shift
// it much.
constexpr int kReps = 7;
// Reporting aggregates only shortens the library's own output; timed still records every
// repetition for the summary.
#define PEER_BENCH(fn, name) \
  BENCHMARK(fn)->Name(name)->Repetitions(kReps)->MinTime(0.05)->ReportAggregatesOnly(true)
PEER_BENCH(BM_Memcpy, "peer_memcpy");
PEER_BENCH(BM_FillOpaque, "peer_fill_opaque");
PEER_BENCH(BM_SdlFillOpaque, "peer_sdl_fill_opaque");
PEER_BENCH(BM_FillTranslucent, "peer_fill_translucent");
PEER_BENCH(BM_SdlFillTranslucent, "peer_sdl_fill_translucent");
PEER_BENCH(BM_BackgroundBlit, "peer_bg_blit");
PEER_BENCH(BM_SdlBackgroundBlit, "peer_sdl_bg_blit");
PEER_BENCH(BM_Glyphs, "peer_glyphs");
PEER_BENCH(BM_Text, "peer_text");
PEER_BENCH(BM_SdlGlyphs, "peer_sdl_glyphs");
PEER_BENCH(BM_SdlText, "peer_sdl_text");
PEER_BENCH(BM_Figures, "peer_figures");
PEER_BENCH(BM_SdlFigures, "peer_sdl_figures");
#ifdef TOLVANE_HAVE_DEMO
// Registered only in builds with the demo; elsewhere the kitchen entry in kPairs finds no samples
// and is passed over.
PEER_BENCH(BM_Kitchen, "peer_kitchen_update_draw");
#endif

}  // namespace
