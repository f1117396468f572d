// A whole frame of a small game with the default interface, compared with a committed picture.
//
// The picture is tests/data/widget/default_ui_frame.png. When a change to the drawing is meant
// to alter the frame, regenerate it on purpose and review the new picture before committing:
//
//   TOLVANE_UPDATE_GOLDEN=1 build/tests/engine_widget_tests --gtest_filter='GoldenFrame.*'
//
// With the variable set the test writes the frame instead of comparing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/scene/exit.h"
#include "engine/script/actions.h"
#include "engine/widget/widget_test_util.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::KeysDown;
using testsupport::LeftClickAt;
using testsupport::MinimalGame;
using testsupport::MouseAt;
using widgettest::CachePicture;
using widgettest::CountDifferences;
using widgettest::LangScope;

const std::string kGolden = std::string(TOLVANE_TEST_DATA) + "/widget/default_ui_frame.png";

// A key-like 8 x 8 picture with a transparent corner.
Image KeyPicture() {
  Image img(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x + y < 3) continue;
      img.Set(
          x, y,
          Color{static_cast<uint8_t>(150 + 10 * x), static_cast<uint8_t>(120 + 8 * y), 30, 255});
    }
  }
  return img;
}

Image DrawSmallGame() {
  auto g = MinimalGame(Game{.Player = "hero"});
  g->CharacterManager->Register(
      Character{.Name = "hero", .Label = plain("Hero"), .Start = {200, 140}});
  g->ItemManager->Register(Item{.Name = "key", .Sprite = "spr/key", .Description = plain("key")});
  g->ItemManager->Register(Item{.Name = "mug", .Sprite = "spr/mug", .Description = plain("mug")});
  g->SceneManager->Set(Scene{
      .Name = "room",
      .Background = "room",
      .Hotspots = {Hotspot{
                       .Name = "door", .Area = Rectangle{250, 30, 40, 90}, .Label = plain("door")},
                   Hotspot{.Name = "rug",
                           .Area = Polygon{{{60, 110}, {140, 110}, {150, 135}, {50, 135}}},
                           .Label = plain("rug")}},
      .Exits = {Exit{.To = "room", .Label = plain("hall"), .Side = ExitLeft}},
      .Actors = std::vector<SceneActor>{{"hero", {200, 140}}}});
  Harness h(std::move(g));
  h.Start();
  CachePicture(h.game(), "spr/key", KeyPicture());
  h.game().Inventory.Add("key");
  h.game().Inventory.Add("mug");
  h.game().Inventory.Add("stone");  // not registered: an empty-looking slot
  h.Step(2);
  h.Update(KeysDown({Key::F1}));    // overlay on
  h.Update(LeftClickAt(70, 158));   // verb "use"
  h.Update(LeftClickAt(140, 160));  // hold the key
  h.Step(1, MouseAt(270, 104));     // over the door
  h.game().SetSpeech("hero", "Where did I leave my coffee mug?");
  return h.Draw();
}

TEST(GoldenFrame, DefaultInterface) {
  LangScope en("en");
  const Image frame = DrawSmallGame();
  if (const char* update = std::getenv("TOLVANE_UPDATE_GOLDEN"); update && *update == '1') {
    ASSERT_FALSE(WritePng(frame, kGolden).has_value());
    GTEST_SKIP() << "wrote " << kGolden;
  }
  // Opaque everywhere, so the picture file stores it without loss.
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) ASSERT_EQ(frame.At(x, y).A, 255) << x << "," << y;
  }
  auto bytes = ReadFile(kGolden);
  ASSERT_TRUE(bytes) << kGolden << " is missing; see the comment at the top of this file";
  auto golden = DecodePicture(*bytes);
  ASSERT_TRUE(golden);
  ASSERT_EQ(golden->Width(), frame.Width());
  ASSERT_EQ(golden->Height(), frame.Height());
  std::string first;
  EXPECT_EQ(CountDifferences(frame, *golden, &first), 0) << "first difference at " << first;
}

}  // namespace
}  // namespace tolvane
