#include "engine/run/preload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/run/loop.h"
#include "engine/script/actions.h"
#include "platform/gfx/picture.h"
#include "tests/support/arrange.h"
#include "tests/support/game_fixture.h"

namespace tolvane {
namespace {

using namespace testsupport;

// Scenes in a row, hall - study - attic - cellar: the hall's door goes to the study by an action,
// the study has exits up to the attic and back to the hall, the attic's trap door drops to the
// cellar. Each background is a real picture larger than the screen, so it is decoded reduced.
class ScenesInARow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tolvane-preload-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    Image big(64, 40);
    for (int y = 0; y < 40; y++) {
      for (int x = 0; x < 64; x++) {
        big.Set(x, y, Color{uint8_t(x * 4), uint8_t(y * 6), uint8_t(x ^ y), 255});
      }
    }
    ASSERT_FALSE(WritePng(big, (dir_ / "big.png").string()));
    g = MinimalGame(Game{.Width = 32, .Height = 20, .StartScene = "hall"});
    for (const char* name : {"bg/hall", "bg/study", "bg/attic", "bg/cellar", "prop/lamp"}) {
      g->AssetManager->Register(
          Asset{.Name = name, .Path = (dir_ / "big.png").string(), .Kind = AssetImage});
    }
    g->AssetManager->Register(
        Asset{.Name = "spr/owl", .Path = (dir_ / "big.png").string(), .Kind = AssetImage});
    g->CharacterManager->Register(Character{.Name = "owl", .Sprite = "spr/owl"});
    g->SceneManager->Register(
        Scene{.Name = "hall",
              .Background = "bg/hall",
              .Hotspots = {{.Name = "door", .Area = Rectangle{0, 0, 5, 5}, .OnUse = GoTo("study")}},
              .Actors = std::vector<SceneActor>{}});
    g->SceneManager->Register(Scene{.Name = "study",
                                    .Background = "bg/study",
                                    .Exits = {{.To = "attic"}, {.To = "hall", .Side = ExitRight}},
                                    .Actors = std::vector<SceneActor>{{"owl", {10, 10}}},
                                    .Props = {Prop{.Name = "lamp", .Picture = "prop/lamp"}}});
    g->SceneManager->Register(
        Scene{.Name = "attic",
              .Background = "bg/attic",
              .Triggers = {{.Name = "trap", .Do = Seq(Wait(1), GoTo("cellar"))}},
              .Actors = std::vector<SceneActor>{}});
    g->SceneManager->Register(
        Scene{.Name = "cellar", .Background = "bg/cellar", .Actors = std::vector<SceneActor>{}});
  }
  void TearDown() override {
    g.reset();
    std::filesystem::remove_all(dir_);
  }
  bool holds(const std::string& picture) const {
    const loadedAssets& l = *g->rt().draw.loaded;
    return l.images.count(picture) || l.backgrounds.count(picture);
  }
  std::filesystem::path dir_;
  std::unique_ptr<Game> g;
};

TEST_F(ScenesInARow, AScenesPicturesAndTheScenesOneStepAway) {
  using V = std::vector<std::string>;
  EXPECT_EQ(scenePictures(*g, "study"), (V{"bg/study", "prop/lamp", "spr/owl"}));
  EXPECT_EQ(scenePictures(*g, "hall"), (V{"bg/hall"}));
  EXPECT_EQ(scenePictures(*g, "nowhere"), V{});
  EXPECT_EQ(nextScenes(*g, "hall"), (V{"study"}));           // an action's GoTo
  EXPECT_EQ(nextScenes(*g, "study"), (V{"attic", "hall"}));  // its exits
  EXPECT_EQ(nextScenes(*g, "attic"), (V{"cellar"}));         // a trigger, inside a sequence
  EXPECT_EQ(nextScenes(*g, "cellar"), V{});
}

TEST_F(ScenesInARow, NeighboursAreDecodedAheadAndFarScenesAreLetGo) {
  ASSERT_FALSE(prepareRun(*g));
  engine e(*g);
  Image screen(32, 20);
  ASSERT_FALSE(e.Update());
  e.Draw(screen);
  const Image hall = screen.Clone();
  EXPECT_TRUE(holds("bg/hall"));
  // The study starts decoding once the hall has been on screen for a while, before anyone can
  // have walked out of it.
  for (int i = 2; i < kDecodeAheadAfterFrames; i++) e.Draw(screen);
  EXPECT_FALSE(g->rt().draw.loaded->underWay("bg/study"));
  e.Draw(screen);
  EXPECT_TRUE(g->rt().draw.loaded->underWay("bg/study"));
  EXPECT_FALSE(holds("bg/study"));
  SetCurrentScene(*g, "study");
  e.Draw(screen);
  EXPECT_FALSE(g->rt().draw.loaded->underWay("bg/study"));  // taken by that first draw
  EXPECT_TRUE(holds("bg/study"));
  EXPECT_TRUE(holds("prop/lamp"));
  EXPECT_TRUE(holds("bg/hall"));  // one step back: kept
  const size_t atStudy = g->rt().draw.loaded->heldBytes();
  // From the attic the hall and the study are two steps away: their pictures go.
  SetCurrentScene(*g, "attic");
  e.Draw(screen);
  EXPECT_FALSE(holds("bg/hall"));
  EXPECT_FALSE(holds("bg/study"));
  EXPECT_FALSE(holds("prop/lamp"));
  EXPECT_TRUE(holds("bg/attic"));
  EXPECT_LT(g->rt().draw.loaded->heldBytes(), atStudy);
  // The cellar leads nowhere: only its own pictures stay.
  SetCurrentScene(*g, "cellar");
  e.Draw(screen);
  EXPECT_TRUE(holds("bg/cellar"));
  EXPECT_FALSE(holds("bg/attic"));
  // Back in the hall, decoded again: the very same frame.
  SetCurrentScene(*g, "hall");
  e.Draw(screen);
  for (int y = 0; y < 20; y++) {
    for (int x = 0; x < 32; x++)
      ASSERT_EQ(PixelAt(screen, x, y), PixelAt(hall, x, y)) << x << "," << y;
  }
}

}  // namespace
}  // namespace tolvane
