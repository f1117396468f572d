#include "engine/widget/speech_bubble.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;
using widgettest::Blank;
using widgettest::DrawAlone;
using widgettest::Painted;
using widgettest::SameImage;

SpeechBubble Defaults() {
  return SpeechBubble{
      .Name = "speech", .MaxWidth = 200, .Padding = 3, .OffsetY = 4, .FallbackY = 14};
}

// pos is where the feet stand. A character is registered once per name, but its entry in the cast
// is written anew on each call.
void Place(Game& g, const std::string& name, Point pos, double h = 40,
           std::optional<Color> speech = std::nullopt) {
  Character c{.Name = name, .SpeechColor = speech, .H = h};
  if (!g.CharacterManager->Has(name)) g.CharacterManager->Register(c);
  g.rt().cast.chars[name] = runtimeChar{.def = c, .pos = pos};
}

TEST(SpeechBubble, GeometryCases) {
  struct Case {
    std::string name;
    Point pos;  // x < 0: the speaker is not placed
    double h;
    int fallbackY;
    std::string text;
    Rectangle box;
  };
  const std::string longLine =
      "This line is far too long to fit into two hundred pixels of bubble width";
  // For a placed speaker the top is 150 - 40 - 4 - 22 = 84: feet, height, OffsetY, box. For an
  // unplaced one FallbackY is the bottom of the box: 100 - 22 = 78, while 14 - 22 = -8 is moved to
  // 2. In the last case the right limit wins over the left one, so x is 320 - 2 - 366 = -48.
  const std::vector<Case> cases = {
      {"above the head", {160, 150}, 40, 14, "Hello", {142, 84, 36, 22}},
      {"unplaced: centred, top clamped", {-1, 0}, 40, 14, "Hello", {142, 2, 36, 22}},
      {"left edge", {5, 150}, 40, 14, "Hello", {2, 84, 36, 22}},
      {"right edge", {315, 150}, 40, 14, "Hello", {282, 84, 36, 22}},
      {"negative fallback", {-1, 0}, 40, -10, "Hello", {142, 2, 36, 22}},
      {"fallback low", {-1, 0}, 40, 100, "Hello", {142, 78, 36, 22}},
      {"default height counts as 56", {160, 150}, 0, 14, "Hello", {142, 68, 36, 22}},
      // Three lines; the widest, "into two hundred pixels of bubble", is 33 code points.
      {"wraps and grows upward", {160, 150}, 40, 14, longLine, {58, 52, 204, 54}},
      {"wide box pushed past the left edge",
       {160, 150},
       40,
       14,
       std::string(60, 'x'),
       {-48, 84, 366, 22}},
  };
  for (const Case& c : cases) {
    auto g = MinimalGame();
    const std::string speaker = c.pos.X < 0 ? "nobody" : "hero";
    if (c.pos.X >= 0) Place(*g, "hero", c.pos, c.h);
    g->SetSpeech(speaker, c.text);
    SpeechBubble b = Defaults();
    b.FallbackY = c.fallbackY;
    EXPECT_EQ(b.place(*g).box, c.box) << c.name;
  }
}

TEST(SpeechBubble, AboveTheHeadOfAFigureTheRoomDrawsSmaller) {
  auto g = MinimalGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  // At y 100, halfway between the lines: the 40-pixel figure stands 30 tall.
  room.Depth = DepthScaling{.FarY = 60, .FarScale = 0.5, .NearY = 140, .NearScale = 1};
  g->SceneManager->Set(room);
  testsupport::SetCurrentScene(*g, room.Name);
  Place(*g, "hero", {160, 100}, 40);
  g->SetSpeech("hero", "Hello");
  EXPECT_EQ(Defaults().place(*g).box, (Rectangle{142, 44, 36, 22}));
}

TEST(SpeechBubble, AnySpeakerPositionGivesABoxOnTheScreen) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Point pos;
    Rectangle box;
  };
  // Values such as 3e9, infinity and NaN do not fit a 32-bit int, so they have to be limited
  // before conversion. NaN ends at the left and top limits.
  for (const Case& c : std::vector<Case>{
           {{1e92, 150}, {282, 84, 36, 22}},
           {{-1e92, 150}, {2, 84, 36, 22}},
           {{3e9, -3e9}, {282, 2, 36, 22}},
           {{160, 1e92}, {142, 16777190, 36, 22}},  // far below, as any speaker below the screen
           {{inf, -inf}, {282, 2, 36, 22}},
           {{nan, nan}, {2, 2, 36, 22}},
       }) {
    SCOPED_TRACE(std::to_string(c.pos.X) + ", " + std::to_string(c.pos.Y));
    auto g = MinimalGame();
    Place(*g, "hero", c.pos);
    g->SetSpeech("hero", "Hello");
    SpeechBubble b = Defaults();
    EXPECT_EQ(b.place(*g).box, c.box);
    // The image is not looked at: drawing only has to get through with such a position.
    DrawAlone(*g, b);
  }
}

TEST(SpeechBubble, DrawsTheBoxAndTheLines) {
  auto g = MinimalGame();
  Place(*g, "hero", {160, 150});
  g->SetSpeech("hero", "Hello there, this wraps at forty pixels");
  SpeechBubble b = Defaults();
  b.MaxWidth = 40;  // "Hello" "there," "this" "wraps" "at" "forty" "pixels"
  const Theme th = g->Theme();
  const SpeechBubble::layout l = b.place(*g);
  ASSERT_EQ(l.lines.size(), 7u);
  // The widest line, "there,", gives 6 x 6 + 6 = 42, and seven lines give 7 x 16 + 6 = 118. The
  // top would be 150 - 40 - 4 - 118 = -12, so it is moved to 2.
  EXPECT_EQ(l.box, (Rectangle{139, 2, 42, 118}));
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(139, 2, 42, 118, *th.SpeechBubbleBG);
    for (int i = 0; i < 7; ++i) {
      // Each text is drawn 2 pixels above its line's top: the first at 2 + 3 - 2 = 3.
      g->DrawText(img, l.lines[i], 142, 5 + 16 * i - 2, th.SpeechDefaultText);
    }
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, b), expected));
}

TEST(SpeechBubble, FiveLetterLineTextPosition) {
  auto g = MinimalGame();
  Place(*g, "hero", {160, 150});
  g->SetSpeech("hero", "Hello");
  SpeechBubble b = Defaults();
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(142, 84, 36, 22, *th.SpeechBubbleBG);
    g->DrawText(img, "Hello", 145, 85, th.SpeechDefaultText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, b), expected));
}

TEST(SpeechBubble, SpeechColour) {
  struct Case {
    std::optional<Color> speech;
    bool own;
  };
  // An alpha of 0 counts as no colour, even with red set, and falls back to the theme. An alpha of
  // 128 is used as given.
  for (const Case& c : std::vector<Case>{{std::nullopt, false},
                                         {Color{255, 0, 0, 0}, false},
                                         {Color{200, 40, 40, 255}, true},
                                         {Color{100, 20, 20, 128}, true}}) {
    auto g = MinimalGame();
    Place(*g, "hero", {160, 150}, 40, c.speech);
    g->SetSpeech("hero", "Hi");
    SpeechBubble b = Defaults();
    const Theme th = g->Theme();
    const Image expected = Painted(*g, [&](Image& img) {
      // "Hi" is 2 x 6 + 6 = 18 wide, so x is 160 - 9 = 151.
      img.FillRect(151, 84, 18, 22, *th.SpeechBubbleBG);
      g->DrawText(img, "Hi", 154, 85, c.own ? c.speech : th.SpeechDefaultText);
    });
    EXPECT_TRUE(SameImage(DrawAlone(*g, b), expected));
  }
}

TEST(SpeechBubble, DefaultsForZeroSettings) {
  auto g = MinimalGame();
  g->SetSpeech("nobody", "Hello");
  SpeechBubble zero{.Name = "speech"};
  // Padding 3, FallbackY 14 (top clamped to 2), OffsetY 0 used as given.
  EXPECT_EQ(zero.place(*g).box, (Rectangle{142, 2, 36, 22}));
  Place(*g, "hero", {160, 150});
  g->SetSpeech("hero", "Hello");
  // With no offset the box rests on the head: 150 - 40 - 22 = 88.
  EXPECT_EQ(zero.place(*g).box, (Rectangle{142, 88, 36, 22}));
}

TEST(SpeechBubble, NothingWithoutSpeech) {
  auto g = MinimalGame();
  SpeechBubble b = Defaults();
  // No speech was set, so not even an empty box may be painted.
  EXPECT_TRUE(Blank(DrawAlone(*g, b)));
}

}  // namespace
}  // namespace tolvane
