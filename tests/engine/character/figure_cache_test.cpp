// A baked placeholder figure must paint what drawing its shapes paints, over any background.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/character/draw.h"
#include "platform/gfx/image.h"
#include "tests/support/noise.h"

namespace tolvane {
namespace {

Image noise(uint64_t seed) {
  return testsupport::Noise(320, 200, seed);
}

struct FigureCase {
  std::string name;
  bool animal;
  double x, y, w, h;
  Color body;
  bool baked;  // one picture can hold it; otherwise it keeps being drawn shape by shape
};

TEST(FigureCacheTest, BakedFiguresPaintTheShapesPixelsOverAnyBackground) {
  const Color grey{200, 200, 200, 255};
  const std::vector<FigureCase> cases = {
      {"person, default box", false, 88, 94, 24, 56, grey, true},
      {"person at fractions of a pixel", false, 101.37, 60.81, 24, 56, Color{255, 230, 160, 255},
       true},
      {"animal", true, 200.5, 150.25, 34, 20, Color{90, 60, 30, 255}, true},
      {"tiny animal, eye over the head's rim", true, 40.6, 40.3, 5, 3, grey, false},
      {"person partly off the left and top", false, -10.4, -20.7, 24, 56, grey, true},
      {"animal partly off the right and bottom", true, 300.2, 190.6, 34, 20, grey, true},
      {"translucent person", false, 150.3, 100.6, 24, 56, Color{100, 20, 20, 128}, true},
      {"translucent animal", true, 60.3, 130.6, 34, 20, Color{10, 60, 10, 100}, false},
      {"wholly off the target", false, 500, 500, 24, 56, grey, false},
  };
  // The seed runs on across the cases, so each of the 27 draws (9 cases, 3 rounds) gets its own
  // background. A baked picture that had caught some of one background would paint wrong pixels
  // over the next.
  uint64_t seed = 0;
  for (const FigureCase& c : cases) {
    FigureCache cache;
    const int bakedBefore = cache.Baked();
    // One draw at a place does not bake, as the walking test below shows, so a single round would
    // cover only drawing shape by shape. The repeats make the cache bake and then paint from its
    // picture.
    for (uint64_t round = 1; round <= 3; ++round) {
      Image want = noise(++seed);
      Image got = want.Clone();
      if (c.animal) {
        drawQuadrupedPlaceholder(want, c.x, c.y, c.w, c.h, c.body);
      } else {
        drawHumanoidPlaceholder(want, c.x, c.y, c.w, c.h, c.body);
      }
      cache.NextFrame();
      cache.Draw(got, c.animal, c.x, c.y, c.w, c.h, c.body);
      int diffs = 0;
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          if (got.At(x, y) == want.At(x, y)) continue;
          // Every differing pixel is counted but only the first three are reported, so a figure
          // that is wrong throughout does not flood the output.
          if (diffs++ < 3) {
            ADD_FAILURE() << c.name << ", draw " << round << ", pixel (" << x << ", " << y
                          << "): " << got.At(x, y).Hex() << " instead of " << want.At(x, y).Hex();
          }
        }
      }
      EXPECT_EQ(diffs, 0) << c.name << ", draw " << round;
    }
    // Opaque figures on the target really come from the baked picture.
    EXPECT_EQ(cache.Baked() - bakedBefore, c.baked ? 1 : 0) << c.name;
  }
}

// The figure moves 0.7 px a step, from x = 10 to 289.3, so no two draws share a position. Both
// images collect all 400 figures before they are compared.
TEST(FigureCacheTest, AWalkingFigureIsDrawnAfreshAtEveryStep) {
  FigureCache cache;
  Image want(320, 200), got(320, 200);
  for (int step = 0; step < 400; ++step) {
    const double x = 10 + step * 0.7;
    cache.NextFrame();
    cache.Draw(got, false, x, 100, 24, 56, Color{200, 200, 200, 255});
    drawHumanoidPlaceholder(want, x, 100, 24, 56, Color{200, 200, 200, 255});
  }
  EXPECT_EQ(cache.Baked(), 0);  // every position was new
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(got.At(x, y), want.At(x, y)) << x << ", " << y;
  }
}

TEST(FigureCacheTest, FiguresNoLongerDrawnAreLetGo) {
  // A menu opened at a new place every few frames, and one backdrop that never moves.
  FigureCache cache;
  Image dst(320, 200);
  const Color c{0, 0, 0, 140};
  // This makes 600 frames. At three frames a place, 120 frames hold 40 places, which together with
  // the still circle stays under the limit of 50.
  for (int place = 0; place < 200; ++place) {
    for (int frame = 0; frame < 3; ++frame) {
      cache.NextFrame();
      cache.Circle(dst, 160, 100, 36, c);
      cache.Circle(dst, 20 + place * 1.25, 50, 36, c);
    }
  }
  EXPECT_EQ(cache.Baked(), 201);  // the still one only once
  EXPECT_LE(cache.Kept(), 50u);   // about the last two seconds' places
  // After 121 frames without it, the last moving place is dropped too. The unchanged bake count
  // shows that the still circle was kept all along and not baked again.
  for (int frame = 0; frame < 121; ++frame) {
    cache.NextFrame();
    cache.Circle(dst, 160, 100, 36, c);
  }
  EXPECT_EQ(cache.Kept(), 1u);
  EXPECT_EQ(cache.Baked(), 201);
}

TEST(FigureCacheTest, ABakedCirclePaintsWhatFillCirclePaints) {
  struct Case {
    double cx, cy, r;
    Color c;
  };
  // One translucent circle inside the target, one cut by its left and bottom edges (x from -15, y
  // to 210.75), and an opaque one little more than a pixel across.
  const std::vector<Case> cases = {{160.3, 100.7, 36, Color{0, 0, 0, 140}},
                                   {5.5, 190.25, 20.5, Color{255, 240, 10, 200}},
                                   {100, 50, 0.6, Color{20, 20, 30, 255}}};
  uint64_t seed = 100;
  for (const Case& c : cases) {
    FigureCache cache;
    for (int round = 0; round < 3; ++round) {
      Image want = noise(++seed);
      Image got = want.Clone();
      want.FillCircle(c.cx, c.cy, c.r, c.c, true);
      // NextFrame is not called between these draws, so repeats within one frame must be enough to
      // bake.
      cache.Circle(got, c.cx, c.cy, c.r, c.c);
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          ASSERT_EQ(got.At(x, y), want.At(x, y))
              << c.cx << ", draw " << round << " at " << x << ", " << y;
        }
      }
    }
    EXPECT_EQ(cache.Baked(), 1);  // one layer: always bakes
  }
}

}  // namespace
}  // namespace tolvane
