// Large pictures drawn small are kept at the size they are drawn: the pixels must be the ones the
// direct draw paints, over any background.
#include "engine/asset/picture_cache.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "asset_test_util.h"
#include "engine/asset/manager.h"
#include "engine/model/manager.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"
#include "tests/support/noise.h"

namespace tolvane {
namespace {

using testsupport::Noise;

// The first differing pixel, or "" when the two are equal.
std::string firstDifference(const Image& a, const Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (!(a.At(x, y) == b.At(x, y))) return "at " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  return "";
}

struct DrawCase {
  std::string name;
  int sub[4];  // x, y, w, h of the view drawn; w = 0 for the whole picture
  Geo geo;
  ColorScale scale;
  bool baked;  // kept at the drawn size (not when it falls wholly off the target)
};

TEST(PictureCacheTest, KeptPicturesPaintWhatTheDirectDrawPaints) {
  const Image sheet = Noise(720, 1456, 5);
  const Image big = Noise(1312, 816, 6, true);
  const ColorScale none;
  const std::vector<DrawCase> cases = {
      {"figure at whole pixels", {0, 0, 0, 0}, {28.0 / 720, 62.0 / 1456, 88, 94}, none, true},
      {"figure at fractions of a pixel",
       {0, 0, 0, 0},
       {28.0 / 720, 62.0 / 1456, 101.37, 60.81},
       none,
       true},
      {"between one and two pixels in", {0, 0, 0, 0}, {0.05, 0.03, 1.75, 1.02}, none, true},
      {"partly off the left and top", {0, 0, 0, 0}, {0.05, 0.05, -10.4, -20.7}, none, true},
      {"partly off the right and bottom", {0, 0, 0, 0}, {0.05, 0.05, 300.2, 190.6}, none, true},
      {"one frame of a sheet", {360, 728, 360, 728}, {0.1, 0.1, 40.5, 30.25}, none, true},
      {"dimmed and see-through", {0, 0, 0, 0}, {0.04, 0.04, 50.3, 50.6}, {0.5, 1, 0.25, 0.7}, true},
      {"brighter than the picture", {0, 0, 0, 0}, {0.04, 0.04, 70.1, 20.9}, {1.6, 1, 1, 1}, true},
      {"wholly off the target", {0, 0, 0, 0}, {0.05, 0.05, 500, 500}, none, false},
  };
  uint64_t seed = 100;
  for (const DrawCase& c : cases) {
    const Image src = c.sub[2] ? sheet.Sub(c.sub[0], c.sub[1], c.sub[2], c.sub[3]) : sheet;
    ASSERT_TRUE(PictureCache::Worthwhile(src, c.geo)) << c.name;
    PictureCache cache;
    for (int round = 1; round <= 3; ++round) {
      Image want = Noise(320, 200, ++seed);
      Image got = want.Clone();
      want.DrawImage(src, c.geo, c.scale);
      cache.Draw(got, src, c.geo, c.scale);
      EXPECT_EQ(firstDifference(got, want), "") << c.name << ", round " << round;
      cache.NextFrame();
    }
    EXPECT_EQ(cache.Baked(), c.baked ? 1 : 0) << c.name;
  }
  // A background stretched over the screen, the case the loader keeps.
  PictureCache cache;
  const Geo screen{320.0 / 1312, 200.0 / 816, 0, 0};
  for (int round = 1; round <= 2; ++round) {
    Image want = Noise(320, 200, ++seed);
    Image got = want.Clone();
    want.DrawImage(big, screen);
    cache.Draw(got, big, screen);
    EXPECT_EQ(firstDifference(got, want), "") << "background, round " << round;
  }
  EXPECT_EQ(cache.Baked(), 1);
}

TEST(PictureCacheTest, OnlyWhatStandsStillIsKept) {
  const Image sheet = Noise(720, 1456, 7);
  PictureCache cache;
  // Walking: a new position at every frame is drawn directly.
  for (int step = 0; step < 10; ++step) {
    Image want = Noise(320, 200, step), got = want.Clone();
    const Geo geo{28.0 / 720, 62.0 / 1456, 40 + 1.33 * step, 90};
    want.DrawImage(sheet, geo);
    cache.Draw(got, sheet, geo);
    EXPECT_EQ(firstDifference(got, want), "") << "step " << step;
    cache.NextFrame();
  }
  EXPECT_EQ(cache.Baked(), 0);
  // Standing: kept once; after a frame without it, it is gone and kept again when it returns.
  const Geo still{28.0 / 720, 62.0 / 1456, 60, 90};
  Image dst(320, 200);
  for (int frame = 0; frame < 3; ++frame) {
    cache.Draw(dst, sheet, still);
    cache.NextFrame();
  }
  EXPECT_EQ(cache.Baked(), 1);
  cache.NextFrame();
  cache.Draw(dst, sheet, still);
  cache.Draw(dst, sheet, still);
  EXPECT_EQ(cache.Baked(), 2);
  // Pictures drawn near their own size are never copied.
  const Image small = Noise(40, 40, 8);
  for (int frame = 0; frame < 3; ++frame) cache.Draw(dst, small, Geo{0.8, 0.8, 10, 10});
  EXPECT_FALSE(PictureCache::Worthwhile(small, Geo{0.8, 0.8, 10, 10}));
  EXPECT_EQ(cache.Baked(), 2);
}

class Backgrounds : public ::testing::Test {
 protected:
  void SetUp() override {
    auto png = EncodePng(Noise(1312, 816, 9, true));
    ASSERT_TRUE(png.ok());
    bytes = std::move(*png);
    file = {EmbeddedFile{"bg/room.png", std::span<const uint8_t>(bytes.data(), bytes.size())}};
    am.Register(Asset{.Name = "bg/room", .Path = "bg/room.png", .Kind = AssetImage});
  }
  Image stretched(const Image& whole) {
    Image out = Noise(320, 200, 10);
    out.DrawImage(whole, Geo{320.0 / whole.Width(), 200.0 / whole.Height(), 0, 0});
    return out;
  }
  Image drawn(const Image& bg) {
    Image out = Noise(320, 200, 10);
    out.DrawImage(bg, Geo{320.0 / bg.Width(), 200.0 / bg.Height(), 0, 0});
    return out;
  }
  std::vector<uint8_t> bytes;
  std::array<EmbeddedFile, 1> file;
  Manager<Asset> am;
  loadedAssets cache{320, 200};
};

TEST_F(Backgrounds, ALargeBackgroundIsKeptAtTheScreensSizeOnly) {
  EmbeddedTree tree(file);
  assettest::AssetFSScope scope(&tree);
  auto whole = DecodePicture(bytes);
  ASSERT_TRUE(whole.ok());
  const Image& bg = cache.background(am, "bg/room", 320, 200);
  EXPECT_EQ(bg.Width(), 320);
  EXPECT_EQ(bg.Height(), 200);
  EXPECT_EQ(firstDifference(drawn(bg), stretched(*whole)), "");
  EXPECT_EQ(cache.images.count("bg/room"), 0u) << "the whole picture stays in memory";
  EXPECT_EQ(&cache.background(am, "bg/room", 320, 200), &bg);
  EXPECT_FALSE(cache.isPlaceholder("bg/room"));

  // Drawn elsewhere too, the whole picture is decoded for that use.
  EXPECT_EQ(cache.image(am, "bg/room").Width(), 1312);
  EXPECT_EQ(firstDifference(drawn(cache.background(am, "bg/room", 320, 200)), stretched(*whole)),
            "");
  // A picture put in its place is the one drawn from then on.
  const Image other = Noise(1312, 816, 11, true);
  cache.images["bg/room"] = other;
  EXPECT_EQ(firstDifference(drawn(cache.background(am, "bg/room", 320, 200)), stretched(other)),
            "");
}

TEST_F(Backgrounds, SmallOrMissingPicturesAreKeptAsTheyAre) {
  const Image tiny = Noise(160, 100, 12, true);
  cache.images["bg/tiny"] = tiny;
  EXPECT_EQ(cache.background(am, "bg/tiny", 320, 200).PixelsId(), tiny.PixelsId());
  const Image& missing = cache.background(am, "bg/none", 320, 200);
  EXPECT_TRUE(cache.isPlaceholder("bg/none"));
  EXPECT_EQ(&missing, &cache.images.at("bg/none"));
}

}  // namespace
}  // namespace tolvane
