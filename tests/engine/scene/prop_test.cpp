/*
 * Builds one-room games with props, runs them through a Harness and checks the pixels drawn, the
 * hotspots found and the errors Validate gives. Pixel tests start the room, put a flat-coloured
 * image in under the prop's picture name, set flags or move the hero, then read single pixels from
 * Draw. Script flags link the parts: a prop's When condition decides whether it is drawn, whether
 * its clip runs and whether a hotspot tied to it can be found. The last test needs no Harness,
 * since it hands broken scenes straight to Validate.
 */
#include "engine/scene/prop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/asset/manager.h"
#include "engine/core/game.h"
#include "engine/core/validate.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/play/use.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"

using tolvane::testsupport::PlaceCharacter;
using tolvane::testsupport::PutPicture;

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::MinimalGame;
using testsupport::Rgba;

// Red for props and green for the hero, so that one pixel where the two overlap tells which was
// drawn last.
const Color kChest = Rgba(200, 30, 30);
const Color kBody = Rgba(30, 200, 30);

// A room with the prop list given, its pictures solid squares already in the image cache, and a
// green stand-in figure "hero" standing at (60, 150) when withHero.
std::unique_ptr<Game> roomWith(std::vector<Prop> props, std::vector<Hotspot> hotspots = {},
                               bool withHero = false) {
  auto g = MinimalGame();
  std::vector<SceneActor> actors;
  if (withHero) {
    // The hero is registered with a name and a speech colour but no pictures; the figure drawn in
    // its place takes the speech colour, which is why kBody can be looked for on screen.
    g->CharacterManager->Register(Character{.Name = "hero", .SpeechColor = kBody});
    actors.push_back({"hero", {60, 150}});
  }
  for (const Prop& p : props) {
    // Two props may share a picture, so a name is registered just once. Tests that compare pixels
    // supply the image themselves through solidPicture or PutPicture.
    if (!g->AssetManager->Has(p.Picture)) {
      g->AssetManager->Register(Asset{.Name = p.Picture, .Path = "missing/" + p.Picture + ".png"});
    }
  }
  // The props are moved into the scene here, so the loop above, which reads their picture names,
  // has to come first.
  g->SceneManager->Register(Scene{.Name = "hall",
                                  .Background = "room",
                                  .Hotspots = std::move(hotspots),
                                  .Actors = actors,
                                  .Props = std::move(props)});
  g->StartScene = "hall";
  return g;
}

void solidPicture(Game& g, const std::string& name, int w, int h, Color c) {
  Image img(w, h);
  img.Fill(c);
  PutPicture(g, name, img);
}

TEST(PropTest, DrawnOnlyWhileItsConditionHolds) {
  Harness h(roomWith({Prop{
      .Name = "chest", .Picture = "chest", .At = {10, 20}, .W = 8, .H = 6, .When = Flag("open")}}));
  h.Start();
  solidPicture(h.game(), "chest", 4, 3, kChest);
  h.Step(1);
  // Cloned so that the comparison below does not depend on what the next Draw does to the image.
  const Image shut = h.Draw().Clone();
  // The background must not happen to be chest red at this point, or the checks below would prove
  // nothing.
  EXPECT_NE(shut.At(12, 22), kChest);

  // No Step comes between setting the flag and drawing, so the condition has to be judged at
  // drawing time.
  h.game().State.SetFlag("open");
  const Image& open = h.Draw();
  // Scaled from 4 x 3 to 8 x 6 at (10, 20): exactly that rectangle changes.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Half-open ranges: x runs from 10 to 17 and y from 20 to 25, which is 8 x 6 = 48 pixels.
      const bool inside = x >= 10 && x < 18 && y >= 20 && y < 26;
      if (inside) {
        ASSERT_EQ(open.At(x, y), kChest) << x << "," << y;
      } else {
        ASSERT_EQ(open.At(x, y), shut.At(x, y)) << x << "," << y;
      }
    }
  }

  h.game().State.ClearFlag("open");
  EXPECT_EQ(h.Draw().At(12, 22), shut.At(12, 22));
}

// A 40 x 40 prop at (40, 100) over the hero's torso; the hero's torso is at about y - 30.
TEST(PropTest, BaselineOrdersThePropWithTheCharacters) {
  struct Case {
    std::optional<double> baseline;
    double feetY;
    bool propInFront;
  };
  // The first two cases put the feet in the same place and differ in the baseline alone, so the
  // changed order can come from nothing else.
  const std::vector<Case> cases = {
      {std::nullopt, 135, false},  // no baseline: lies on the background
      {140, 135, true},            // feet above the baseline: behind the prop
      {140, 140, false},           // on the baseline: in front
      {140, 145, false},
  };
  for (const Case& c : cases) {
    Harness h(roomWith({Prop{.Name = "crate",
                             .Picture = "crate",
                             .At = {40, 100},
                             .W = 40,
                             .H = 40,
                             .Baseline = c.baseline}},
                       {}, true));
    h.Start();
    solidPicture(h.game(), "crate", 2, 2, kChest);
    PlaceCharacter(h.game(), "hero", Point{60, c.feetY});
    // The sampled rows are 105, 110 and 115, all inside the crate's rows 100 to 139, so the pixel
    // shows either crate or hero and not the background.
    EXPECT_EQ(h.Draw().At(60, int(c.feetY) - 30), c.propInFront ? kChest : kBody)
        << "baseline " << c.baseline.value_or(-1) << ", feet at " << c.feetY;
  }
}

TEST(PropTest, CharacterWalkingDownPassesFromBehindToInFront) {
  Harness h(roomWith(
      {Prop{
          .Name = "crate", .Picture = "crate", .At = {40, 80}, .W = 40, .H = 60, .Baseline = 140}},
      {}, true));
  h.Start();
  solidPicture(h.game(), "crate", 2, 2, kChest);
  Game& g = h.game();
  PlaceCharacter(g, "hero", Point{60, 120});
  // The walk goes straight down from 120 to 170 and crosses the baseline at 140.
  walkCharacter(g, "hero", {60, 170});
  EXPECT_EQ(h.Draw().At(60, 90), kChest);
  int behind = 0, inFront = 0;
  while (characterMoving(g, "hero")) {
    h.Step(1);
    // The feet are read after the Step and before the Draw, so the position belongs to the picture
    // being sampled.
    const double feet = View(g).CharacterAt("hero")->Y;
    const Color c = h.Draw().At(60, int(feet) - 30);
    if (feet < 140) {
      EXPECT_EQ(c, kChest) << "feet at " << feet;
      ++behind;
    } else if (int(feet) - 30 < 140) {
      EXPECT_EQ(c, kBody) << "feet at " << feet;
      ++inFront;
    }
  }
  // Without these counts the test would pass even if the walk ended at once or skipped one side of
  // the baseline.
  EXPECT_GT(behind, 0);
  EXPECT_GT(inFront, 0);
}

TEST(PropTest, ClipPlaysFromItsFirstFrameEachTimeThePropAppears) {
  Harness h(roomWith(
      {Prop{.Name = "lamp",
            .Picture = "lamp",
            .At = {0, 0},
            .When = Flag("lit"),
            .Clip = AnimationClip{.Frames = {{0, 0, 2, 2}, {2, 0, 2, 2}}, .FrameTime = 0.1}}}));
  h.Start();
  // The sheet holds two 2 x 2 frames side by side, red then green, so the colour at (1, 1) names
  // the frame shown.
  Image sheet(4, 2);
  sheet.Fill(kChest);
  sheet.FillRect(2, 0, 2, 2, kBody);
  PutPicture(h.game(), "lamp", sheet);

  h.game().State.SetFlag("lit");
  h.Step(1);
  EXPECT_EQ(h.Draw().At(1, 1), kChest);
  EXPECT_EQ(h.Draw().At(2, 1), h.Draw().At(5, 5)) << "one frame, drawn at its own size";
  // A frame lasts 0.1 s, or six steps of 1/60 s. Eleven steps in all make about 0.18 s, which is
  // within the second frame; the 30 after that run well past the clip's end at 0.2 s.
  h.Step(10);
  EXPECT_EQ(h.Draw().At(1, 1), kBody);
  h.Step(30);
  EXPECT_EQ(h.Draw().At(1, 1), kBody) << "a clip that does not loop stays on its last frame";

  // The Step between clearing and setting the flag gives the room one update with the lamp hidden,
  // and the clip starts over when the lamp comes back.
  h.game().State.ClearFlag("lit");
  h.Step(1);
  h.game().State.SetFlag("lit");
  h.Step(1);
  EXPECT_EQ(h.Draw().At(1, 1), kChest);
}

// The point (10, 10) lies in both areas and the doorway is listed first, so finding the wall there
// means the doorway was passed over. Lookup by point, the list of pointable hotspots and use by
// name must all agree on this.
TEST(PropTest, HotspotTiedToAHiddenPropIsNotThere) {
  Harness h(
      roomWith({Prop{.Name = "open_door", .Picture = "door", .When = Flag("open")}},
               {Hotspot{.Name = "doorway", .Area = Rectangle{0, 0, 50, 50}, .Prop = "open_door"},
                Hotspot{.Name = "wall", .Area = Rectangle{0, 0, 100, 100}}}));
  h.Start();
  Game& g = h.game();
  ASSERT_NE(g.HotspotAt({10, 10}), nullptr);
  EXPECT_EQ(g.HotspotAt({10, 10})->Name, "wall");
  ASSERT_EQ(PointableHotspots(g).size(), 1u);
  // ApplyUse returns an error when it refuses and nullopt when it accepts, so a hidden hotspot
  // cannot be reached by its name either.
  EXPECT_TRUE(ApplyUse(g, "look", "doorway").has_value());

  g.State.SetFlag("open");
  ASSERT_NE(g.HotspotAt({10, 10}), nullptr);
  EXPECT_EQ(g.HotspotAt({10, 10})->Name, "doorway");
  EXPECT_EQ(PointableHotspots(g).size(), 2u);
  EXPECT_EQ(ApplyUse(g, "look", "doorway"), std::nullopt);
}

// Both clicks land on the same point. The key comes first in the list and takes the first click;
// once "taken" makes its prop's condition false, the second click falls through to the table.
TEST(PropTest, HotspotTiedToAShownPropTakesTheClick) {
  testsupport::Trace trace = testsupport::NewTrace();
  Harness h(roomWith({Prop{.Name = "key_on_table", .Picture = "key", .When = Not(Flag("taken"))}},
                     {Hotspot{.Name = "key",
                              .Area = Rectangle{0, 0, 50, 50},
                              .OnLook = testsupport::TraceAction(trace, "key"),
                              .Prop = "key_on_table"},
                      Hotspot{.Name = "table",
                              .Area = Rectangle{0, 0, 100, 100},
                              .OnLook = testsupport::TraceAction(trace, "table")}}));
  h.Start();
  h.Click(10, 10, 3);
  h.game().State.SetFlag("taken");
  h.Click(10, 10, 3);
  EXPECT_EQ(*trace, (std::vector<std::string>{"key", "table"}));
}

TEST(PropValidationTest, ReportsBrokenProps) {
  struct Case {
    const char* what;
    std::vector<Prop> props;
    std::vector<Hotspot> hotspots;
    // Points at the error expected, or is null when the scene should validate.
    const Error* want;
  };
  const AnimationClip noFrames{.FrameTime = 0.1};
  const AnimationClip noTime{.Frames = {{0, 0, 1, 1}}};
  // A picture name that belongs to an audio asset is reported with the same error as a name that
  // is not registered at all.
  const std::vector<Case> cases = {
      {"valid", {{.Name = "a", .Picture = "pic"}}, {{.Name = "h", .Prop = "a"}}, nullptr},
      {"no name", {{.Picture = "pic"}}, {}, &ErrBadProp},
      {"twice",
       {{.Name = "a", .Picture = "pic"}, {.Name = "a", .Picture = "pic"}},
       {},
       &ErrBadProp},
      {"unknown picture", {{.Name = "a", .Picture = "nope"}}, {}, &ErrUnknownAsset},
      {"audio picture", {{.Name = "a", .Picture = "tune"}}, {}, &ErrUnknownAsset},
      {"clip without frames", {{.Name = "a", .Picture = "pic", .Clip = noFrames}}, {}, &ErrBadProp},
      {"clip without time", {{.Name = "a", .Picture = "pic", .Clip = noTime}}, {}, &ErrBadProp},
      {"hotspot on unknown prop",
       {{.Name = "a", .Picture = "pic"}},
       {{.Name = "h", .Prop = "b"}},
       &ErrUnknownProp},
  };
  for (const Case& c : cases) {
    auto g = MinimalGame();
    g->AssetManager->Register(Asset{.Name = "pic", .Path = "pic.png"});
    g->AssetManager->Register(Asset{.Name = "tune", .Path = "tune.ogg", .Kind = AssetAudio});
    Scene s{.Name = "hall", .Background = "room", .Hotspots = c.hotspots, .Props = c.props};
    g->SceneManager->Register(s);
    auto err = g->Validate();
    if (!c.want) {
      // The message text is built only when the check fails, and then err does hold an error to
      // read.
      EXPECT_EQ(err, std::nullopt) << c.what << ": " << err->Text();
    } else {
      ASSERT_TRUE(err.has_value()) << c.what;
      EXPECT_TRUE(Is(*err, *c.want)) << c.what << ": " << err->Text();
      // The message must quote the scene's name, so that whoever wrote the scene can find the
      // broken prop.
      EXPECT_NE(err->Text().find("\"hall\""), std::string::npos) << err->Text();
    }
  }
}

}  // namespace
}  // namespace tolvane
