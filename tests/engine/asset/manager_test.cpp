/*
 * Tests how loadedAssets turns a registered name into pixels: by a decode on demand, by a prefetch
 * finished on a worker, or by a placeholder when nothing can be read. The first fixture covers
 * lookup and the placeholder rule; the second writes its own picture and checks that prefetching,
 * dropping, sharing between caches and reloading give the right pixels. Names are registered in a
 * Manager that is passed along with the lookups. Some tests also swap the process-wide tree, which
 * has to outlive the decodes that read it.
 */
#include "engine/asset/manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>

#include "asset_test_util.h"
#include "engine/asset/fs.h"
#include "engine/model/manager.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"

namespace tolvane {
namespace {

using assettest::AssetFSScope;
using assettest::Data;

struct PlaceholderCase {
  std::string seed;
  Color want;
};

TEST(PlaceholderImage, ColourComesFromTheNameHash) {
  // The wanted colours are literals, so a change to the hash or to its mapping onto a colour fails
  // here. The empty name must give a colour too.
  const std::vector<PlaceholderCase> cases = {
      {"", {129, 89, 88, 255}},
      {"spr/cat", {103, 184, 64, 255}},
      {"spr/key", {172, 66, 161, 255}},
  };
  for (const auto& c : cases) {
    // Unequal sides would expose a swapped width and height, and each pixel is compared because a
    // placeholder is one flat colour.
    Image img = placeholderImage(c.seed, 5, 3);
    ASSERT_EQ(img.Width(), 5) << c.seed;
    ASSERT_EQ(img.Height(), 3) << c.seed;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) EXPECT_EQ(img.At(x, y), c.want) << c.seed << " at " << x;
    }
  }
}

class ImageCache : public ::testing::Test {
 protected:
  Manager<Asset> am;
  // Placeholders take this size, so a width of 320 below tells one from the test picture, which is
  // 3 pixels wide.
  loadedAssets cache{320, 200};
};

TEST_F(ImageCache, UnregisteredNameGivesGameSizedPlaceholderOnce) {
  EXPECT_FALSE(cache.isPlaceholder("spr/cat"));
  const Image& first = cache.image(am, "spr/cat");
  EXPECT_EQ(first.Width(), 320);
  EXPECT_EQ(first.Height(), 200);
  EXPECT_EQ(first.At(0, 0), (Color{103, 184, 64, 255}));
  EXPECT_TRUE(cache.isPlaceholder("spr/cat"));
  const Image& again = cache.image(am, "spr/cat");
  // The same address shows that the second call found the stored placeholder instead of building
  // another.
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(first.PixelsId(), again.PixelsId());
}

TEST_F(ImageCache, RegisteredPictureIsDecoded) {
  am.Register(Asset{.Name = "pic", .Path = Data("pic.png"), .Kind = AssetImage});
  const Image& img = cache.image(am, "pic");
  EXPECT_FALSE(cache.isPlaceholder("pic"));
  ASSERT_EQ(img.Width(), 3);
  ASSERT_EQ(img.Height(), 2);
  EXPECT_EQ(img.At(0, 0), (Color{255, 0, 0, 255}));
  EXPECT_EQ(img.At(2, 1), (Color{10, 20, 30, 255}));
  EXPECT_EQ(&img, &cache.image(am, "pic"));
}

TEST_F(ImageCache, UnreadablePicturesBecomePlaceholders) {
  // A broken file, a sound asked for as a picture and a missing file all give the placeholder.
  am.Register(Asset{.Name = "broken", .Path = Data("broken.png"), .Kind = AssetImage});
  am.Register(Asset{.Name = "mus/tune", .Path = Data("tune.mp3"), .Kind = AssetAudio});
  am.Register(Asset{.Name = "gone", .Path = Data("no-such.png"), .Kind = AssetImage});
  for (const std::string name : {"broken", "mus/tune", "gone"}) {
    const Image& img = cache.image(am, name);
    EXPECT_TRUE(cache.isPlaceholder(name)) << name;
    EXPECT_EQ(img.Width(), 320) << name;
    // The colour depends on the name alone, so a 1 x 1 placeholder for it gives the colour to
    // expect anywhere in the large one.
    EXPECT_EQ(img.At(10, 10), placeholderImage(name, 1, 1).At(0, 0)) << name;
  }
}

TEST_F(ImageCache, FailedNameIsNotRetriedWhenTheFileAppears) {
  auto dir = std::filesystem::temp_directory_path() / ("tolvane-asset-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  auto path = (dir / "late.png").string();
  // Registered while the file doesn't exist yet, so the first lookup fails.
  am.Register(Asset{.Name = "late", .Path = path, .Kind = AssetImage});
  const Image& before = cache.image(am, "late");
  ASSERT_TRUE(cache.isPlaceholder("late"));
  std::filesystem::copy_file(Data("pic.png"), path);
  const Image& after = cache.image(am, "late");
  EXPECT_EQ(&before, &after);
  EXPECT_TRUE(cache.isPlaceholder("late"));
  EXPECT_EQ(after.Width(), 320);
  // A fresh cache (a new game) does read it.
  loadedAssets fresh(320, 200);
  EXPECT_EQ(fresh.image(am, "late").Width(), 3);
  std::filesystem::remove_all(dir);
}

TEST_F(ImageCache, TreeMissIsPlaceholderEvenWhenTheDiskHasTheFile) {
  // The tree holds only the copy under "bg/pic.png"; the absolute path exists on disk.
  auto bytes = ReadFile(Data("pic.png"));
  ASSERT_TRUE(bytes.ok());
  // The span only borrows the vector's memory, so bytes has to outlive the tree.
  const std::array<EmbeddedFile, 1> files = {
      EmbeddedFile{"bg/pic.png", std::span<const uint8_t>(bytes->data(), bytes->size())}};
  EmbeddedTree tree(files);
  AssetFSScope scope(&tree);
  am.Register(Asset{.Name = "in-tree", .Path = "bg/pic.png", .Kind = AssetImage});
  am.Register(Asset{.Name = "on-disk", .Path = Data("pic.png"), .Kind = AssetImage});
  EXPECT_EQ(cache.image(am, "in-tree").Width(), 3);
  EXPECT_FALSE(cache.isPlaceholder("in-tree"));
  EXPECT_EQ(cache.image(am, "on-disk").Width(), 320);
  EXPECT_TRUE(cache.isPlaceholder("on-disk"));
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// A 64 x 40 picture with every pixel different, written where the cache reads it.
class DecodedAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side from overwriting each other's file.
    path_ = (std::filesystem::temp_directory_path() /
             ("tolvane-ahead-" + std::to_string(getpid()) + ".png"))
                .string();
    Image pic(64, 40);
    for (int y = 0; y < 40; y++) {
      for (int x = 0; x < 64; x++) {
        // Red and green identify the position without wrapping: x * 4 ends at 252 and y * 6 at
        // 234. Alpha runs from 128 to 167, so the pixels are see-through and a mistake in blending
        // or in handling alpha shows up as well.
        pic.Set(x, y,
                Color{uint8_t(x * 4), uint8_t(y * 6), uint8_t((x * y) & 0x7f), uint8_t(128 + y)});
      }
    }
    // WritePng's result tests true on failure, hence ASSERT_FALSE.
    ASSERT_FALSE(WritePng(pic, path_));
    am.Register(Asset{.Name = "pic", .Path = path_, .Kind = AssetImage});
  }
  void TearDown() override { std::remove(path_.c_str()); }

  static void expectSame(const Image& a, const Image& b, const std::string& what) {
    ASSERT_EQ(a.Width(), b.Width()) << what;
    ASSERT_EQ(a.Height(), b.Height()) << what;
    // Differences are counted and reported once, so a wrong picture gives one failure instead of
    // one for each pixel. The size checks above must come first, or At could be asked for pixels b
    // doesn't have; their ASSERTs leave only this helper, not the calling test.
    int wrong = 0;
    for (int y = 0; y < a.Height(); y++) {
      for (int x = 0; x < a.Width(); x++) wrong += a.At(x, y) != b.At(x, y);
    }
    EXPECT_EQ(wrong, 0) << what;
  }

  std::string path_;
  Manager<Asset> am;
};

TEST_F(DecodedAhead, GivesThePixelsOfADecodeOnDemand) {
  loadedAssets now{16, 10}, ahead{16, 10};
  // The background the old way: the whole picture drawn stretched over the screen.
  Image want(16, 10);
  want.DrawImage(now.image(am, "pic"), Geo{16.0 / 64, 10.0 / 40, 0, 0});
  struct Case {
    const char* what;
    int w, h;
  };
  // Both rounds prefetch for 16 x 10. The second then asks for 7 x 31, so what was prepared
  // doesn't fit and the result must still equal a direct draw, scaled by 7/64 across and 31/40
  // down.
  for (const Case& c : {Case{"at the screen's size", 16, 10}, Case{"at another size", 7, 31}}) {
    loadedAssets a{16, 10};
    a.prefetchBackground(am, "pic", 16, 10);
    a.prefetch(am, "pic");  // already under way: nothing more
    const Image& bg = a.background(am, "pic", c.w, c.h);
    Image expect(c.w, c.h);
    expect.DrawImage(now.image(am, "pic"), Geo{double(c.w) / 64, double(c.h) / 40, 0, 0});
    expectSame(bg, expect, c.what);
    // Reduced on the worker: the whole picture is never held for the background.
    EXPECT_EQ(a.images.count("pic"), 0u) << c.what;
    // At four bytes a pixel this is 640 for 16 x 10 and 868 for 7 x 31; a whole picture left
    // behind would add 10240.
    EXPECT_EQ(a.heldBytes(), size_t(c.w) * c.h * 4) << c.what;
  }
  ahead.prefetch(am, "pic");
  expectSame(ahead.image(am, "pic"), now.image(am, "pic"), "whole");
  expectSame(ahead.background(am, "pic", 16, 10), want, "background of a held picture");
}

TEST_F(DecodedAhead, DroppedPicturesGoAndComeBackTheSame) {
  loadedAssets cache{16, 10};
  // The clone has its own pixels, so keeping it doesn't hold on to the cached picture that drop is
  // meant to release.
  const Image first = cache.image(am, "pic").Clone();
  cache.background(am, "pic", 16, 10);
  // A placeholder counts at full size: 640 bytes here, besides 10240 for the whole picture and 640
  // for its screen copy, 11520 in all.
  cache.image(am, "spr/missing");
  // The whole picture, its screen copy and the placeholder.
  EXPECT_EQ(cache.heldBytes(), size_t(64 * 40 * 4 + 2 * 16 * 10 * 4));
  cache.drop({"pic", "spr/missing"});
  EXPECT_EQ(cache.heldBytes(), 0u);
  EXPECT_TRUE(cache.isPlaceholder("spr/missing"));  // still known: not looked for again
  expectSame(cache.image(am, "pic"), first, "decoded again");
}

TEST_F(DecodedAhead, OnePictureIsDecodedOnceWhileAnyGameHoldsIt) {
  // A second name for the same path: sharing goes by the file, across names and across caches.
  am.Register(Asset{.Name = "alias", .Path = path_, .Kind = AssetImage});
  {
    loadedAssets one{16, 10}, two{16, 10};
    // PixelsId is compared rather than content, since two separate decodes of one file would have
    // equal pixels too.
    const void* first = one.image(am, "pic").PixelsId();
    EXPECT_EQ(two.image(am, "pic").PixelsId(), first);
    EXPECT_EQ(one.image(am, "alias").PixelsId(), first);
    two.prefetch(am, "alias");
    EXPECT_EQ(two.image(am, "alias").PixelsId(), first);
  }
  // Held by no game any more: a changed file is read afresh.
  Image red(2, 2);
  red.Fill(Color{255, 0, 0, 255});
  ASSERT_FALSE(WritePng(red, path_));
  loadedAssets three{16, 10};
  EXPECT_EQ(three.image(am, "pic").Width(), 2);
}

// The file changed under a running game: its next draw shows the new picture, whether the old
// one was held, under way, a placeholder, or still held by another holder (a drawing cache, or
// another game) that would otherwise hand the old pixels back.
TEST_F(DecodedAhead, AReloadedPictureIsReadAgain) {
  Image red(2, 2);
  red.Fill(Color{255, 0, 0, 255});
  for (const char* held : {"held", "under way", "held elsewhere too", "placeholder"}) {
    SCOPED_TRACE(held);
    // Every round starts from the 2 x 2 red file again, because the round before left a 3 x 3 blue
    // one.
    ASSERT_FALSE(WritePng(red, path_));
    loadedAssets game{16, 10}, other{16, 10};
    const std::string h = held;
    if (h == "placeholder") {
      // With the file gone the lookup fails and the name is remembered as a placeholder, which
      // plain lookups don't retry; reload has to clear that as well.
      std::remove(path_.c_str());
      (void)game.image(am, "pic");
      ASSERT_TRUE(game.isPlaceholder("pic"));
    } else if (h == "under way") {
      // Nothing waits for the worker, so this decode may be finished or still running when the
      // file is rewritten. The new picture is expected in either case.
      game.prefetch(am, "pic");
    } else {
      EXPECT_EQ(game.image(am, "pic").Width(), 2);
      if (h == "held elsewhere too") {
        EXPECT_EQ(other.image(am, "pic").Width(), 2);
      }
    }
    // Size and colour both differ from the red picture, so stale pixels can't pass for new ones.
    Image changed(3, 3);
    changed.Fill(Color{0, 0, 255, 255});
    ASSERT_FALSE(WritePng(changed, path_));
    game.reload(am, {"pic"});
    EXPECT_EQ(game.image(am, "pic").Width(), 3);
    EXPECT_EQ(game.image(am, "pic").At(1, 1), (Color{0, 0, 255, 255}));
  }
}

TEST_F(DecodedAhead, AGameGoingAwayWaitsForItsDecodes) {
  auto bytes = ReadFile(path_);
  ASSERT_TRUE(bytes.ok());
  // There is nothing to compare at the end: a worker outliving its data would show as a crash or a
  // memory checker's report. That depends on thread timing, hence the repeats.
  for (int i = 0; i < 20; i++) {
    // The tree, which the worker reads, goes right after the cache.
    const std::array<EmbeddedFile, 1> files = {
        EmbeddedFile{"p.png", std::span<const uint8_t>(bytes->data(), bytes->size())}};
    EmbeddedTree tree(files);
    AssetFSScope scope(&tree);
    Manager<Asset> inTree;
    inTree.Register(Asset{.Name = "p", .Path = "p.png", .Kind = AssetImage});
    // Declared last, so destroyed first, ahead of inTree, scope, tree and files. Its destructor
    // must wait for the decodes started below, whose results are never asked for; moving this
    // declaration above the tree would free the tree while a worker may still read it.
    loadedAssets cache{16, 10};
    cache.prefetch(inTree, "p");
    cache.prefetchBackground(inTree, "p", 16, 10);
  }
}

}  // namespace
}  // namespace tolvane
