// Bögrevár's figures at work: the player walks up to what he acts on and turns to it, walking,
// standing and talking by the way he faces; the cat stands, and talks, from its painted sheet;
// the finished coffee steams.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "demo/content/setup.h"
#include "demo_test_util.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "support/arrange.h"
#include "support/game_fixture.h"

namespace bogrevar {
namespace {

using namespace tolvane;

// Plays the script from the bedroom's door into the kitchen and on, noting every clip the
// player and the cat show and where the player stands when a dialog first opens.
struct Watched {
  std::set<std::string> playerClips, catClips;
  std::optional<Point> atDialog;
  std::unique_ptr<Game> game;
  std::vector<std::string> failures;
};

Watched playInKitchen(const std::string& then) {
  demotest::EnsureDemoProcess();
  const std::string text = "1 expect scene bedroom\nidle\nuse use exit:kitchen\nidle\n" + then;
  auto script = ParsePlayScript(text);
  EXPECT_TRUE(script.ok()) << (script.error ? script.error->Text() : "");
  Watched w;
  PlayOptions opt;
  opt.scriptName = "kitchen.play";
  opt.keepFrames = false;
  opt.afterUpdate = [&](long long, Game& g) {
    const GameView v = View(g);
    if (v.Scene() != "kitchen") return;
    w.playerClips.insert(v.CharacterClip("player"));
    w.catClips.insert(v.CharacterClip("cat"));
    if (v.DialogOpen() && !w.atDialog) w.atDialog = v.CharacterAt("player");
  };
  PlayResult res = Play(
      script.script, [] { return demotest::BuildInWorld(); }, opt);
  w.failures = res.failures;
  w.game = std::move(res.game);
  return w;
}

TEST(Figures, ThePlayerWalksUpToWhatHeLooksAtAndTurnsToIt) {
  struct Case {
    const char* target;
    Point at;
    Facing face;
    const char* walk;  // the clip of his last stretch there
    const char* talk;  // the clip he says his line with
  };
  // He comes in by the door at the left, at (40, 145); the cupboard is right by it, so he walks
  // up to it. The machine he stands beside, so what is in it shows.
  const Case cases[] = {
      {"cupboard", {70, 145}, FacingUp, "walk_right", "talk_up"},
      {"shelf", {125, 145}, FacingUp, "walk_right", "talk_up"},
      {"coffee_machine", {154, 145}, FacingRight, "walk_right", "talk_right"},
      {"cat", {183, 145}, FacingRight, "walk_right", "talk_right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Watched w = playInKitchen(std::string("use look ") + c.target + "\nidle\n");
    for (const std::string& f : w.failures) ADD_FAILURE() << f;
    ASSERT_TRUE(w.game);
    const GameView v = View(*w.game);
    ASSERT_TRUE(v.CharacterAt("player"));
    EXPECT_EQ(*v.CharacterAt("player"), c.at);
    EXPECT_EQ(v.CharacterFacing("player"), c.face);
    EXPECT_TRUE(w.playerClips.contains(c.walk)) << testing::PrintToString(w.playerClips);
    EXPECT_TRUE(w.playerClips.contains(c.talk)) << testing::PrintToString(w.playerClips);
  }
}

TEST(Figures, HeWalksToTheCatBeforeTheDialogOpensWhereverHeStands) {
  // From the door, and from the machine, where he stands close by the cat.
  for (const char* before : {"", "use look coffee_machine\nidle\n"}) {
    SCOPED_TRACE(before);
    Watched w = playInKitchen(std::string(before) + "use talk cat\nidle\n");
    for (const std::string& f : w.failures) ADD_FAILURE() << f;
    ASSERT_TRUE(w.atDialog) << "the dialog never opened";
    EXPECT_EQ(*w.atDialog, (Point{183, 145}));
    // The cat stood, then spoke its line with its talking clip.
    EXPECT_TRUE(w.catClips.contains("idle")) << testing::PrintToString(w.catClips);
    EXPECT_TRUE(w.catClips.contains("talk")) << testing::PrintToString(w.catClips);
  }
}

// The game idle in the kitchen, its actors placed, without walking there.
class FiguresInKitchen : public testing::Test {
 protected:
  static std::unique_ptr<Game> built() {
    demotest::EnsureDemoProcess();
    return demotest::BuildInWorld();
  }
  void SetUp() override {
    h.Start();
    h.Step(450);  // the intro over
    testsupport::SetCurrentScene(h.game(), "kitchen");
    placeActors(h.game(), "kitchen");
    h.Step(2);
  }
  testsupport::Harness h{built()};
};

// The painted cat, not the placeholder figure: its green eyes show in its box, and its panel
// shows the portrait's.
TEST_F(FiguresInKitchen, TheCatAndItsPortraitArePainted) {
  const Image& frame = h.Draw();
  const Color eye{140, 206, 92, 255};
  // The cat at (215, 142) in a 34 x 20 box; the panel's portrait at (182, 16), 22 x 42.
  EXPECT_FALSE(demotest::ColorBox(frame, eye, 198, 122, 34, 20).Empty());
  EXPECT_FALSE(demotest::ColorBox(frame, eye, 182, 16, 22, 42).Empty());
}

// Once the mug and the beans are in, steam rises over the machine, and moves.
TEST_F(FiguresInKitchen, TheFinishedCoffeeSteams) {
  auto steam = [&](const Image& f) {
    return demotest::ColorBox(f, Color{252, 250, 244, 255}, 170, 43, 16, 46);
  };
  EXPECT_TRUE(steam(h.Draw()).Empty()) << "no coffee yet";
  h.game().State.SetFlag("coffee_has_mug");
  h.game().State.SetFlag("coffee_has_beans");
  h.Step(1);
  const Image first = h.Draw().Clone();
  ASSERT_FALSE(steam(first).Empty());
  EXPECT_GE(steam(first).Y1 - steam(first).Y0, 30) << "a column of it, not a wisp";
  h.Step(12);  // a frame later
  const Image later = h.Draw().Clone();
  ASSERT_FALSE(steam(later).Empty());
  int differ = 0;
  for (int y = 43; y < 89; ++y)
    for (int x = 170; x < 186; ++x) differ += !(first.At(x, y) == later.At(x, y));
  EXPECT_GT(differ, 20) << "the steam rises";
}

}  // namespace
}  // namespace bogrevar
