#include "engine/app/dev.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "engine/asset/fs.h"
#include "engine/core/view.h"
#include "engine/script/actions.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;

void writeFile(const std::string& path, std::span<const uint8_t> bytes) {
  ASSERT_FALSE(WriteFileAtomic(path, bytes, 0644).has_value()) << path;
}

void writePicture(const std::string& path, Color c) {
  Image img(8, 8);
  img.Fill(c);
  auto png = EncodePng(img);
  ASSERT_TRUE(png.ok());
  writeFile(path, *png);
}

void writeText(const std::string& path, const std::string& text) {
  writeFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

Color pixel(const Image& img, int x, int y) {
  const uint8_t* p = img.Row(y) + 4 * x;
  return Color{p[0], p[1], p[2], p[3]};
}

// A room whose background is pics/room.png, read from the disk under the session's root.
std::unique_ptr<Game> paintedRoom() {
  auto g = MinimalGame();
  g->AssetManager->Set(Asset{.Name = "room", .Path = "pics/room.png", .Kind = AssetImage});
  return g;
}

struct Session {
  explicit Session(const std::string& root, GameBuilder build = paintedRoom)
      : s(std::move(build), DevSession::Options{.Roots = {AssetRoot{"", root}}}) {
    auto err = s.Start();
    EXPECT_FALSE(err.has_value()) << err->Text();
  }
  // n updates, each followed by its frame, as the window runs them.
  const Image& frames(int n) {
    for (int i = 0; i < n; ++i) {
      (void)s.Update(FrameInput{});
      screen.Fill(Color{0, 0, 0, 0});
      s.Draw(screen);
    }
    return screen;
  }
  DevSession s;
  Image screen{320, 200};
};

const Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

// The file changes while its first decode is still under way (started before the first frame)
// or after it was drawn and cached: either way the next frames show the new picture.
TEST(DevAssets, ChangedPictureIsDrawnAtTheNextFrame) {
  for (bool drawnFirst : {false, true}) {
    SCOPED_TRACE(drawnFirst ? "cached" : "under way");
    auto dir = TempDir::Make("dev-test");
    ASSERT_TRUE(dir.ok());
    ASSERT_FALSE(MakeDirs(dir->Path() + "/pics", 0755).has_value());
    writePicture(dir->Path() + "/pics/room.png", kRed);
    Session t(dir->Path());
    if (drawnFirst) {
      EXPECT_EQ(pixel(t.frames(1), 100, 50), kRed);
    }
    writePicture(dir->Path() + "/pics/room.png", kBlue);
    // The watch reports a file once it has stopped changing: one poll to see it, one to settle.
    EXPECT_EQ(pixel(t.frames(2), 100, 50), kBlue);
    EXPECT_EQ(t.s.LastMessage(), "reloaded " + dir->Path() + "/pics/room.png");
  }
}

// A picture missing at the start is a placeholder; once the author adds it, it is drawn.
TEST(DevAssets, PictureAddedLaterReplacesItsPlaceholder) {
  auto dir = TempDir::Make("dev-test");
  ASSERT_TRUE(dir.ok());
  Session t(dir->Path());
  EXPECT_NE(pixel(t.frames(1), 100, 50), kBlue);
  ASSERT_FALSE(MakeDirs(dir->Path() + "/pics", 0755).has_value());
  writePicture(dir->Path() + "/pics/room.png", kBlue);
  EXPECT_EQ(pixel(t.frames(2), 100, 50), kBlue);
}

// Content that reads a file of its own as it is built (a text) is built anew when the file
// changes, and the player's place is kept.
TEST(DevAssets, ChangedTextFileRebuildsTheContentKeepingTheState) {
  auto dir = TempDir::Make("dev-test");
  ASSERT_TRUE(dir.ok());
  writeText(dir->Path() + "/title.txt", "first");
  auto build = [] {
    auto g = paintedRoom();
    auto text = openAsset("title.txt");
    g->Title = text ? std::string(text->begin(), text->end()) : "none";
    return g;
  };
  Session t(dir->Path(), build);
  t.frames(1);
  EXPECT_EQ(t.s.Current().Title, "first");
  t.s.Current().State.SetFlag("lit");
  writeText(dir->Path() + "/title.txt", "second");
  t.frames(2);
  EXPECT_EQ(t.s.Current().Title, "second");
  EXPECT_TRUE(View(t.s.Current()).Flag("lit"));
  EXPECT_EQ(t.s.LastMessage(), "content rebuilt");
}

}  // namespace
}  // namespace tolvane
