// The top bar, the character panel and the value formatting they share.
#include "engine/widget/topbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/character/draw.h"
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/widget/charpanel.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;
using widgettest::Blank;
using widgettest::CachePicture;
using widgettest::DrawAlone;
using widgettest::LangScope;
using widgettest::Painted;
using widgettest::SameImage;
using widgettest::Solid;

// The two functions differ for an empty value alone: valueForm writes "<nil>", varText nothing.
// Whole doubles print like integers, so a number keeps its look after a save. Exponents appear at
// 1e6 and at 0.00001 but not yet at 0.0001. A Text value reads in the current language, here
// Hungarian, and map entries print in key order, "a" before "b", although "b" is given first.
TEST(ValueText, DefaultFormsAndVarText) {
  LangScope hu("hu");
  struct Case {
    Value v;
    std::string form;
    std::string text;
  };
  const std::vector<Case> cases = {
      {Value{}, "<nil>", ""},
      {Value{40}, "40", "40"},
      {Value{-7LL}, "-7", "-7"},
      {Value{2.5}, "2.5", "2.5"},
      {Value{40.0}, "40", "40"},  // read back from a save
      {Value{1e6}, "1e+06", "1e+06"},
      {Value{0.0001}, "0.0001", "0.0001"},
      {Value{0.00001}, "1e-05", "1e-05"},
      {Value{true}, "true", "true"},
      {Value{false}, "false", "false"},
      {Value{"Ébren"}, "Ébren", "Ébren"},
      {Value{Text{{"en", "awake"}, {"hu", "ébren"}}}, "ébren", "ébren"},
      {Value{ValueList{Value{1}, Value{"a"}}}, "[1 a]", "[1 a]"},
      {Value{ValueMap{{"b", Value{2}}, {"a", Value{true}}}}, "map[a:true b:2]", "map[a:true b:2]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valueForm(c.v), c.form);
    EXPECT_EQ(varText(c.v), c.text);
  }
}

// The strip with ASCII texts at their places.
Image Bar(Game& g, const std::string& left, const std::string& score, const std::string& time,
          int h = 12) {
  // Builds the expected strip from the same layout rules the tests state in numbers. An empty part
  // is left out, and the texts stay at y -1 whatever the height h.
  const Theme th = g.Theme();
  return Painted(g, [&](Image& img) {
    img.FillRect(0, 0, g.Width, h, *th.TopBarBG);
    if (!left.empty()) g.DrawText(img, left, 4, -1, th.TopBarText);
    if (!score.empty()) {
      // size() counts bytes, which equals the number of 6-pixel glyphs for ASCII alone. An
      // accented letter takes two bytes in UTF-8 and would shift the centred and the right-hand
      // text to the left.
      g.DrawText(img, score, (g.Width - static_cast<int>(score.size()) * 6) / 2, -1,
                 th.TopBarAccent);
    }
    if (!time.empty()) {
      g.DrawText(img, time, g.Width - static_cast<int>(time.size()) * 6 - 4, -1, th.TopBarText);
    }
  });
}

// The scene name is cleared first, because the bar would otherwise write it on the left and the
// strip would not be bare. An unset Height gives 12 rows.
TEST(TopBar, StripHeightAndCoveredArea) {
  auto g = MinimalGame();
  g->rt().scene.current.clear();
  TopBar bar{.Name = "topbar"};
  // Only the height counts for the covered area: x 500 lies beyond the 320-pixel screen and is
  // still covered. The lower limit is exclusive, so y 11 is in and y 12 is out.
  EXPECT_TRUE(bar.BlocksClickAt({500, 11}));
  EXPECT_FALSE(bar.BlocksClickAt({0, 12}));
  EXPECT_TRUE(SameImage(DrawAlone(*g, bar), Bar(*g, "", "", "")));
  bar.Height = 20;
  EXPECT_TRUE(bar.BlocksClickAt({10, 19.5}));
  EXPECT_TRUE(SameImage(DrawAlone(*g, bar), Bar(*g, "", "", "", 20)));
}

// The score text is label, colon, value and, when ScoreMax is above 0, a slash and the maximum.
// Without a ScoreLabel the built-in word of the current language is used, "Pont" or "Score".
TEST(TopBar, ScoreWithAndWithoutMaximum) {
  LangScope hu("hu");
  auto g = MinimalGame();
  g->rt().scene.current.clear();
  TopBar bar{.Name = "topbar", .ScoreVar = "score", .ScoreMax = 100};
  g->State.SetVar("score", 40);
  EXPECT_EQ(bar.scoreText(*g), "Pont: 40/100");
  // (320 - 72) / 2 = 124
  EXPECT_TRUE(SameImage(DrawAlone(*g, bar), Bar(*g, "", "Pont: 40/100", "")));
  bar.ScoreMax = 0;
  EXPECT_EQ(bar.scoreText(*g), "Pont: 40");
  EXPECT_TRUE(SameImage(DrawAlone(*g, bar), Bar(*g, "", "Pont: 40", "")));
  // A missing score variable is written as "<nil>" and does not hide the text, unlike a missing
  // time variable, which draws nothing.
  g->State.vars.erase("score");
  EXPECT_EQ(bar.scoreText(*g), "Pont: <nil>");
  bar.ScoreLabel = plain("Points");
  g->State.SetVar("score", 12.0);
  EXPECT_EQ(bar.scoreText(*g), "Points: 12");
  // This inner scope switches the language for the rest of the test, so the empty label now falls
  // back to the English word.
  LangScope en("en");
  bar.ScoreLabel = Text{};
  EXPECT_EQ(bar.scoreText(*g), "Score: 12");
  // Only a label without translations falls back; one that reads empty here is used as it is.
  bar.ScoreLabel = Text{{"en", ""}, {"hu", "Pont"}};
  EXPECT_EQ(bar.scoreText(*g), ": 12");
}

// The x is written out as a number here instead of coming from Bar, so this test pins the 4-pixel
// right margin independently of the helper.
TEST(TopBar, TimeOnTheRight) {
  auto g = MinimalGame();
  g->rt().scene.current.clear();
  TopBar bar{.Name = "topbar", .TimeVar = "time"};
  g->State.SetVar("time", "Nap 1 - 07:23");  // 13 code points: x 320 - 78 - 4 = 238
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(0, 0, 320, 12, *th.TopBarBG);
    g->DrawText(img, "Nap 1 - 07:23", 238, -1, th.TopBarText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, bar), expected));
  g->State.vars.erase("time");
  EXPECT_TRUE(SameImage(DrawAlone(*g, bar), Bar(*g, "", "", "")));
}

// The left text is LeftText if given, else the scene's title, else its name. A set mood adds a
// dash and the note registered for its value; a value without a note, such as "grumpy" or 3, is
// shown itself.
TEST(TopBar, LeftTextAndNotes) {
  LangScope en("en");
  auto g = MinimalGame();
  g->SceneManager->Set(Scene{.Name = "kitchen", .Title = plain("The Kitchen")});
  TopBar bar{.Name = "topbar", .NoteVar = "mood", .Notes = {{"sleepy", plain("yawning")}}};
  struct Case {
    std::string scene;
    Text leftText;
    std::optional<Value> mood;
    std::string left;
  };
  const std::vector<Case> cases = {
      {"room", Text{}, std::nullopt, "room"},  // no title: the scene's name
      {"kitchen", Text{}, std::nullopt, "The Kitchen"},
      {"kitchen", plain("Day 1"), std::nullopt, "Day 1"},
      {"kitchen", Text{}, Value{"sleepy"}, "The Kitchen \u2014 yawning"},
      {"kitchen", Text{}, Value{"grumpy"}, "The Kitchen \u2014 grumpy"},
      {"kitchen", Text{}, Value{3}, "The Kitchen \u2014 3"},
      {"", Text{}, Value{"sleepy"}, " \u2014 yawning"},  // the separator even after nothing
      {"", Text{}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    g->rt().scene.current = c.scene;
    bar.LeftText = c.leftText;
    // The mood is erased before each case, so a case without one does not inherit the value of the
    // case before it.
    g->State.vars.erase("mood");
    if (c.mood) g->State.SetVar("mood", *c.mood);
    EXPECT_EQ(bar.leftText(*g), c.left);
  }
  // The loop compares strings; this part checks that the same text is drawn at x 4. The scene must
  // be set again because the last case left it empty.
  g->rt().scene.current = "kitchen";
  bar.LeftText = Text{};
  g->State.SetVar("mood", "sleepy");
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(0, 0, 320, 12, *th.TopBarBG);
    g->DrawText(img, "The Kitchen \u2014 yawning", 4, -1, th.TopBarText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, bar), expected));
}

// The demo's panel: a cat in the scene, a title and two stats.
std::unique_ptr<Game> CatScene(const Character& cat) {
  // The actor takes its name from the character passed in, so a test can put someone other than
  // "cat" in the scene. The current scene is set directly, which gives the panel a scene to look
  // in without running any updates.
  auto g = MinimalGame();
  g->CharacterManager->Register(cat);
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Actors = std::vector<SceneActor>{{cat.Name, {100, 150}}}});
  g->rt().scene.current = "room";
  return g;
}

CharacterPanel DemoPanel() {
  // Stats pairs a label with the name of a state variable; the panel looks the variable up when it
  // draws, so a test may set it before or after building the panel.
  return CharacterPanel{.Name = "panel_cat",
                        .Bounds = {180, 14, 92, 36},
                        .Character = "cat",
                        .Title = plain("MACSKA"),
                        .Stats = {{plain("Állapot"), "cat.state"}, {plain("Kedv"), "cat.mood"}}};
}

// Rows follow in the order title, character label, stats, starting at y 15 and 10 pixels apart.
// The mood is never set, so its row reads "<nil>" and is not skipped. The fourth row starts at 45,
// near the panel's lower edge at 50, and is still drawn.
TEST(CharacterPanel, DemoPanelRows) {
  auto g = CatScene(Character{.Name = "cat", .Label = plain("Cirmi"), .W = 34, .H = 20});
  g->State.SetVar("cat.state", "Várakozik");
  CharacterPanel panel = DemoPanel();
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(180, 14, 92, 36, *th.CharacterPanelBG);
    img.StrokeRect(180, 14, 92, 36, 1, *th.CharacterPanelBorder);
    // The portrait box is the panel inset by 2 pixels: (182, 16), 36 - 4 = 32 high and 22 wide.
    // Texts start at 182 + 22 + 4 = 208. A cat wider than high, 34 by 20, gets the quadruped
    // figure, in grey because no speech colour is set.
    drawQuadrupedPlaceholder(img, 182, 16, 22, 32, Color{0xc8, 0xc8, 0xc8, 0xff});
    g->DrawText(img, "MACSKA", 208, 15, th.CharacterPanelTitle);
    g->DrawText(img, "Cirmi", 208, 25, th.StatusText);
    g->DrawText(img, "Állapot: Várakozik", 208, 35, th.StatusText);
    g->DrawText(img, "Kedv: <nil>", 208, 45, th.StatusText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, panel), expected));
}

// Without a title no row is left blank: the name moves up to y 15. The character has no label, so
// its Name is shown, and at 20 by 40 it is drawn as a humanoid.
TEST(CharacterPanel, WithoutTitleTheNameComesFirst) {
  auto g = CatScene(Character{.Name = "cat", .W = 20, .H = 40});
  CharacterPanel panel = DemoPanel();
  panel.Title = Text{};
  panel.Stats.clear();
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(180, 14, 92, 36, *th.CharacterPanelBG);
    img.StrokeRect(180, 14, 92, 36, 1, *th.CharacterPanelBorder);
    drawHumanoidPlaceholder(img, 182, 16, 22, 32, Color{0xc8, 0xc8, 0xc8, 0xff});
    g->DrawText(img, "cat", 208, 15, th.StatusText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, panel), expected));
}

// A panel naming a portrait shows it in the portrait's place instead of the character's whole
// sprite sheet; a missing one falls back to the character's picture.
TEST(CharacterPanel, APortraitPictureTakesThePortraitsPlace) {
  auto g = CatScene(Character{.Name = "cat", .Sprite = "spr/sheet", .W = 34, .H = 20});
  const Image sheet = Solid(40, 10, Color{200, 10, 10, 255});
  const Image face = Solid(11, 16, Color{10, 200, 10, 255});
  CachePicture(*g, "spr/sheet", sheet);
  CachePicture(*g, "spr/face", face);
  CharacterPanel panel = DemoPanel();
  panel.Title = Text{};
  panel.Stats.clear();
  const Theme th = g->Theme();
  // Either picture is stretched to the 22 x 32 box without keeping its proportions: the 40 x 10
  // sheet by 0.55 and 3.2, the 11 x 16 face by 2 and 2.
  auto expected = [&](const Image& pic) {
    return Painted(*g, [&](Image& img) {
      img.FillRect(180, 14, 92, 36, *th.CharacterPanelBG);
      img.StrokeRect(180, 14, 92, 36, 1, *th.CharacterPanelBorder);
      img.DrawImage(pic, Geo{22.0 / pic.Width(), 32.0 / pic.Height(), 182, 16});
      g->DrawText(img, "cat", 208, 15, th.StatusText);
    });
  };
  EXPECT_TRUE(SameImage(DrawAlone(*g, panel), expected(sheet))) << "no portrait: as before";
  panel.Portrait = "spr/face";
  EXPECT_TRUE(SameImage(DrawAlone(*g, panel), expected(face)));
  panel.Portrait = "spr/nowhere";
  // This draw is not compared, because the lookup that finds a picture missing can still show the
  // placeholder. The next draw knows about it and must use the sheet.
  DrawAlone(*g, panel);  // found missing here
  EXPECT_TRUE(SameImage(DrawAlone(*g, panel), expected(sheet)));
}

// The cat is registered but the scene holds just the dog, so the panel has nothing to show.
// BlocksClickAt looks at the bounds alone and still answers true. The right edge, 180 + 92 = 272,
// is outside.
TEST(CharacterPanel, NothingForACharacterOutsideTheSceneButStillCovering) {
  auto g = CatScene(Character{.Name = "dog"});
  g->CharacterManager->Register(Character{.Name = "cat"});
  CharacterPanel panel = DemoPanel();
  EXPECT_TRUE(Blank(DrawAlone(*g, panel)));
  EXPECT_TRUE(panel.BlocksClickAt({180, 14}));
  EXPECT_FALSE(panel.BlocksClickAt({272, 30}));
  // An empty character name is a valid state too and draws nothing.
  panel.Character.clear();
  EXPECT_TRUE(Blank(DrawAlone(*g, panel)));
}

TEST(CharacterPortrait, PictureOrFigure) {
  auto g = MinimalGame();
  const Color speech{255, 230, 160, 255};
  g->CharacterManager->Register(Character{.Name = "cat", .SpeechColor = speech, .W = 30, .H = 20});
  g->CharacterManager->Register(Character{.Name = "man", .W = 20, .H = 40});
  // Equal sides choose the humanoid, so the quadruped needs a width strictly greater than the
  // height; 0 by 0 must not break the choice either.
  g->CharacterManager->Register(Character{.Name = "square", .W = 0, .H = 0});
  g->CharacterManager->Register(Character{.Name = "pic", .Sprite = "spr/pic", .W = 30, .H = 20});
  g->CharacterManager->Register(Character{.Name = "gone", .Sprite = "spr/gone", .W = 30, .H = 20});
  const Image pic = Solid(11, 8, Color{1, 2, 200, 255});
  CachePicture(*g, "spr/pic", pic);
  // Draws each character into the same box, 22 x 32 at (10, 20), so the expected images differ in
  // figure and colour alone. "cat" has a speech colour and is tinted with it; the others fall back
  // to grey.
  auto portrait = [&](const std::string& name) {
    return Painted(*g, [&](Image& img) { drawCharacterPortrait(img, *g, name, 10, 20, 22, 32); });
  };
  const Color grey{0xc8, 0xc8, 0xc8, 0xff};
  EXPECT_TRUE(SameImage(portrait("cat"), Painted(*g, [&](Image& img) {
                          drawQuadrupedPlaceholder(img, 10, 20, 22, 32, speech);
                        })));
  EXPECT_TRUE(SameImage(portrait("man"), Painted(*g, [&](Image& img) {
                          drawHumanoidPlaceholder(img, 10, 20, 22, 32, grey);
                        })));
  EXPECT_TRUE(SameImage(portrait("square"), Painted(*g, [&](Image& img) {
                          drawHumanoidPlaceholder(img, 10, 20, 22, 32, grey);
                        })));
  // The 11 x 8 picture fills the box by factors of 2 and 4. Having a picture, the character gets
  // no figure, whatever its proportions.
  EXPECT_TRUE(SameImage(portrait("pic"), Painted(*g, [&](Image& img) {
                          img.DrawImage(pic, Geo{22.0 / 11, 32.0 / 8, 10, 20});
                        })));
  EXPECT_TRUE(Blank(portrait("nobody")));
  // A missing sprite fetched here first shows the placeholder picture once, then the figure.
  EXPECT_FALSE(g->rt().draw.loaded->isPlaceholder("spr/gone"));
  // The order matters: this first draw triggers the lookup, after which the sprite is marked as a
  // placeholder. Drawing "gone" any earlier would use up the one image that differs from the
  // figure.
  const Image first = portrait("gone");
  EXPECT_TRUE(g->rt().draw.loaded->isPlaceholder("spr/gone"));
  const Image figure =
      Painted(*g, [&](Image& img) { drawQuadrupedPlaceholder(img, 10, 20, 22, 32, grey); });
  EXPECT_FALSE(SameImage(first, figure));
  EXPECT_TRUE(SameImage(portrait("gone"), figure));
}

}  // namespace
}  // namespace tolvane
