/*
 * Checks the arithmetic that fits a 320 x 200 style screen into a window of arbitrary size, maps
 * window points back to screen pixels, and copies pixels into a window buffer. The fitted view
 * feeds the later steps: the pointer mapping, the full scaler and the partial scaler take the same
 * view, and the tests hold them to each other pixel by pixel. A change to the rounding in one
 * therefore has to be matched in the others.
 */
#include "platform/window/viewport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

TEST(ViewportTest, FitsTheScreenWithItsAspectBetweenEvenBars) {
  struct Case {
    int w, h;
    Viewport want;
  } cases[] = {
      {1280, 800, {0, 0, 1280, 800}},     // the demo's window, 4 x
      {1920, 1080, {96, 0, 1728, 1080}},  // a wide screen, 5.4 x, bars left and right
      {1000, 1000, {0, 187, 1000, 625}},  // a square window, 3.125 x, bars above and below
      {321, 201, {0, 0, 321, 200}},       // barely wider: the odd pixel is a bar
      {1, 1, {0, 0, 1, 1}},
      {0, 800, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitViewport(c.w, c.h, 320, 200), c.want) << c.w << "x" << c.h;
  }
}

// The expected values follow pixel centres: x 101 lies 5 pixels into the view, and 5.5 / 5.4 is
// just past 1, where 5 / 5.4 would still give 0. Points outside the view clamp to the nearest edge
// pixel.
TEST(ViewportTest, PointerMapsToTheLogicalPixelShownUnderIt) {
  const Viewport v = FitViewport(1920, 1080, 320, 200);
  struct Case {
    int x, y, lx, ly;
  } cases[] = {
      {96, 0, 0, 0},          {100, 4, 0, 0},  // 5.4 window pixels a logical pixel
      {101, 6, 1, 1},         {95, 0, 0, 0},   // in the left bar: the edge
      {1823, 1079, 319, 199}, {1900, 2000, 319, 199}, {-50, -50, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowToLogical(v, 320, 200, c.x, c.y), (std::pair{c.lx, c.ly})) << c.x << "," << c.y;
  }
}

// A screen whose every pixel names its own position.
Image positions(int w, int h) {
  Image img(w, h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      // Unique only while both sides stay within 256, since the casts wrap beyond that.
      img.Set(x, y, Color{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
    }
  }
  return img;
}

TEST(ViewportTest, ScaledPixelsAreTheOnesThePointerMapsTo) {
  const Image src = positions(160, 100);
  for (auto [w, h] : {std::pair{640, 400}, {1000, 1000}, {1920, 1080}, {333, 217}}) {
    for (bool swap : {false, true}) {
      const Viewport v = FitViewport(w, h, 160, 100);
      // A scaler that assumed w * 4 bytes a row would drift two pixels further off with each row.
      const int pitch = w * 4 + 8;  // rows may be padded
      std::vector<uint8_t> out(static_cast<size_t>(pitch) * h, 0xab);
      ScaleInto(src, out.data(), pitch, v, swap);
      // The same nearest rule as drawing an image scaled onto another.
      Image ref(w, h);
      // Each axis has its own scale because the view is whole pixels: 333 x 217 gives a 333 x 208
      // view, so 2.08125 across and 2.08 down.
      ref.DrawImage(src, Geo{static_cast<double>(v.W) / 160, static_cast<double>(v.H) / 100,
                             static_cast<double>(v.X), static_cast<double>(v.Y)});
      int wrong = 0, barsTouched = 0;
      for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
          const uint8_t* p = &out[static_cast<size_t>(y) * pitch + x * 4];
          const bool inside = x >= v.X && x < v.X + v.W && y >= v.Y && y < v.Y + v.H;
          if (!inside) {
            barsTouched += p[0] != 0xab || p[1] != 0xab || p[2] != 0xab || p[3] != 0xab;
            continue;
          }
          auto [lx, ly] = WindowToLogical(v, 160, 100, x, y);
          const Color want = src.At(lx, ly);
          // With swap the buffer holds blue first; green and alpha keep their places.
          const uint8_t r = swap ? p[2] : p[0], b = swap ? p[0] : p[2];
          wrong += r != want.R || p[1] != want.G || b != want.B || p[3] != 255;
          wrong += ref.At(x, y) != want;
        }
      }
      EXPECT_EQ(wrong, 0) << w << "x" << h << " swap " << swap;
      EXPECT_EQ(barsTouched, 0) << w << "x" << h;
    }
  }
}

TEST(ViewportTest, ScalingSomeRowsWritesExactlyTheirWindowRows) {
  const Image src = positions(160, 100);
  for (auto [w, h] : {std::pair{640, 400}, {1000, 1000}, {333, 217}}) {
    const Viewport v = FitViewport(w, h, 160, 100);
    const int pitch = w * 4;
    std::vector<uint8_t> whole(static_cast<size_t>(pitch) * h, 0);
    ScaleInto(src, whole.data(), pitch, v, true);
    std::vector<uint8_t> part(static_cast<size_t>(pitch) * h, 0xab);
    // Source rows 30 to 45 are both included, while the returned window rows exclude the end: at
    // 640 x 400, 4 x, they are 120 and 184.
    auto [first, end] = ScaleRowsInto(src, part.data(), pitch, v, true, 30, 45);
    int wantFirst = -1, wantEnd = -1, wrong = 0;
    for (int y = 0; y < h; y++) {
      const int ly = WindowToLogical(v, 160, 100, v.X, y).second;
      const bool inside = y >= v.Y && y < v.Y + v.H && ly >= 30 && ly <= 45;
      if (inside && wantFirst < 0) wantFirst = y;
      if (inside) wantEnd = y + 1;
      const uint8_t* got = &part[static_cast<size_t>(y) * pitch];
      const uint8_t* want = &whole[static_cast<size_t>(y) * pitch];
      for (int x = 0; x < pitch; x++) {
        const bool inView = x / 4 >= v.X && x / 4 < v.X + v.W;
        // Here x counts bytes, so x / 4 is the pixel column; bytes outside the view or the chosen
        // rows must keep the filler.
        wrong += got[x] != (inside && inView ? want[x] : 0xab);
      }
    }
    EXPECT_EQ(first, wantFirst) << w << "x" << h;
    EXPECT_EQ(end, wantEnd) << w << "x" << h;
    EXPECT_EQ(wrong, 0) << w << "x" << h;
  }
}

// The side that moved further leads and the other is derived from it, rounded to nearest: 1500 x
// 900 moved 220 across and 100 down, so the height becomes 1500 * 200 / 320 = 937.5, then 938.
TEST(ViewportTest, ResizedWindowKeepsTheAspectOfTheSideChangedMost) {
  struct Case {
    int w, h, prevW, prevH, wantW, wantH;
  } cases[] = {
      {1600, 800, 1280, 800, 1600, 1000},   // wider
      {1280, 1000, 1280, 800, 1600, 1000},  // taller
      {1500, 900, 1280, 800, 1500, 938},    // both; the width moved more
      {1300, 500, 1280, 800, 800, 500},     // both; the height moved more
      {1280, 800, 640, 400, 1280, 800},     // already right
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeepAspect(c.w, c.h, c.prevW, c.prevH, 320, 200), (std::pair{c.wantW, c.wantH}))
        << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace tolvane
