// The drawing operations take vector paths where the processor has them; every path must paint
// exactly the pixels of the plain one, or frames would differ from machine to machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/image.h"
#include "platform/sys/system.h"
#include "tests/support/noise.h"

namespace tolvane {
namespace {

using testsupport::Noise;

// Every operation with a vector path, on a background of noise, at several sizes and scales.
std::vector<Image> paintAll() {
  std::vector<Image> out;
  const Image big = Noise(1312, 816, 7, false);
  const Image glyph = Noise(7, 16, 8, false);
  const Image opaque = Noise(61, 37, 9, true);
  const ColorScale tints[] = {{}, {1, 0.5f, 0.25f, 1}, {0.8f, 0.8f, 0.8f, 0.6f}};
  for (const ColorScale& tint : tints) {
    Image dst = Noise(320, 200, 1, false);
    dst.DrawImage(big, {320.0 / 1312, 200.0 / 816, 0, 0}, tint);  // the background blit
    dst.DrawImage(glyph, {1, 1, 13, 17}, tint);                   // unscaled, contiguous rows
    dst.DrawImage(opaque, {2.5, 1.7, -9.3, 40.2}, tint);          // scaled up, clipped
    dst.DrawImage(big, {-0.11, 0.13, 300, 3}, tint);              // mirrored, scaled down
    out.push_back(dst);
  }
  Image fills = Noise(317, 203, 2, false);
  fills.FillRect(0, 0, 317, 203, Color{40, 20, 10, 128});       // translucent, whole rows
  fills.FillRect(3.5, 2, 250.2, 190, Color{255, 255, 0, 200});  // brighter than alpha
  fills.FillRect(10, 10, 301, 5, Color{1, 2, 3, 255});          // opaque
  out.push_back(fills);
  Image whole(123, 45);
  whole.Fill(Color{9, 8, 7, 6});
  out.push_back(whole);
  return out;
}

TEST(ImagePaths, EveryVectorPathPaintsThePlainPathsPixels) {
  const int top = SimdLevelAvailable();
  ASSERT_EQ(SetSimdLevel(0), 0);
  const std::vector<Image> want = paintAll();
  for (int level = 1; level <= top; ++level) {
    ASSERT_EQ(SetSimdLevel(level), level);
    const std::vector<Image> got = paintAll();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      int diffs = 0;
      for (int y = 0; y < want[i].Height(); ++y) {
        for (int x = 0; x < want[i].Width(); ++x) {
          if (!(got[i].At(x, y) == want[i].At(x, y))) {
            if (diffs++ < 3) {
              ADD_FAILURE() << "level " << level << ", picture " << i << ", pixel (" << x << ", "
                            << y << "): " << got[i].At(x, y).Hex() << " instead of "
                            << want[i].At(x, y).Hex();
            }
          }
        }
      }
      EXPECT_EQ(diffs, 0) << "level " << level << ", picture " << i;
    }
  }
  SetSimdLevel(top);
  if (top == 0) GTEST_SKIP() << "this processor has no vector path to compare";
}

// Unscaled draws at whole pixels take a path of their own; nudged by far less than a pixel, the
// same draw goes through the general sampling and must land on the very same pixels.
TEST(ImagePaths, WholePixelBlitsPaintWhatTheSampledPathPaints) {
  const int top = SimdLevelAvailable();
  const Image glyph = Noise(7, 16, 11, false);
  const Image wide = Noise(45, 9, 12, false);
  const ColorScale tints[] = {{}, {1, 0.5f, 0.25f, 1}, {1.5f, 1, 1, 1}};
  const std::pair<int, int> spots[] = {{13, 17}, {0, 0}, {-3, -5}, {316, 195}, {-40, 3}, {400, 1}};
  for (int level = 0; level <= top; ++level) {
    ASSERT_EQ(SetSimdLevel(level), level);
    for (const ColorScale& tint : tints) {
      for (const Image* src : {&glyph, &wide}) {
        for (auto [x, y] : spots) {
          Image fast = Noise(320, 200, 3, false);
          Image sampled = fast.Clone();
          fast.DrawImage(*src, {1, 1, static_cast<double>(x), static_cast<double>(y)}, tint);
          sampled.DrawImage(*src, {1, 1, x + 1e-9, y + 1e-9}, tint);
          for (int py = 0; py < 200; ++py) {
            for (int px = 0; px < 320; ++px) {
              ASSERT_EQ(fast.At(px, py), sampled.At(px, py))
                  << "level " << level << " at (" << x << ", " << y << "), pixel (" << px << ", "
                  << py << ")";
            }
          }
        }
      }
    }
  }
  SetSimdLevel(top);
}

}  // namespace
}  // namespace tolvane
