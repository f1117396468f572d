// What the player sees of the story: the rooms' props following it, the feedback line, the
// player coming in by the door he used, and the end card's choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo/content/setup.h"
#include "demo_test_util.h"
#include "engine/core/idle.h"
#include "engine/core/view.h"
#include "engine/i18n/font.h"
#include "engine/play/use.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"

using tolvane::testsupport::PlaceCharacter;

namespace bogrevar {
namespace {

using namespace tolvane;
using demotest::ColorBox;
using demotest::PixelBox;
using testsupport::Harness;
using testsupport::KeysDown;
using testsupport::MouseAt;

Color hex(const char* s) {
  return *Color::Parse(s);
}

// The demo started in `scene` (the intro runs there) and played until it waits for the player,
// the pointer parked over the top bar, where nothing reacts to it.
class StoryPictures : public ::testing::Test {
 public:
  void SetUp() override { demotest::EnsureDemoProcess(); }

  Harness& start(const std::string& scene = "bedroom") {
    auto g = demotest::BuildInWorld();
    g->StartScene = scene;
    g->SaveDir = dir.path();
    h = std::make_unique<Harness>(std::move(g));
    h->Start();
    idle();
    return *h;
  }
  void idle(int atMost = 2000) {
    for (int i = 0; i < atMost; ++i) {
      h->Update(MouseAt(300, 3));
      if (IsIdle(*h->g)) break;
    }
    ASSERT_TRUE(IsIdle(*h->g));
    h->Update(MouseAt(300, 3));
    // The cat's missing picture shows as the loader's stand-in on its first draw only.
    h->Draw();
  }
  Image frame() { return h->Draw().Clone(); }

  demotest::TempDir dir;
  std::unique_ptr<Harness> h;
};

// The smallest box around every pixel that differs between a and b.
PixelBox diffBox(const Image& a, const Image& b) {
  PixelBox box;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      if (box.Empty()) box = {x, y, x, y};
      box.X0 = std::min(box.X0, x), box.Y0 = std::min(box.Y0, y);
      box.X1 = std::max(box.X1, x), box.Y1 = std::max(box.Y1, y);
    }
  }
  return box;
}

TEST_F(StoryPictures, EachChangeShowsInsideItsHotspotOnly) {
  struct Case {
    const char* scene;
    const char* flag;
    const char* hotspot;
  };
  for (const Case& c :
       {Case{"bedroom", "key_taken", "nightstand"}, Case{"kitchen", "cupboard_open", "cupboard"},
        Case{"kitchen", "mug_taken", "shelf"},
        Case{"kitchen", "coffee_has_mug", "coffee_machine"}}) {
    SCOPED_TRACE(c.flag);
    start(c.scene);
    // The player out of the way, by the kitchen's door or the bedroom's.
    PlaceCharacter(*h->g, "player", Point{std::string(c.scene) == "kitchen" ? 30.0 : 290.0, 145});
    const Image before = frame();
    h->g->State.SetFlag(c.flag);
    const Image after = frame();
    const PixelBox d = diffBox(before, after);
    ASSERT_FALSE(d.Empty()) << "nothing changed";
    Rectangle area;
    for (const Hotspot& hs : h->g->SceneHotspots(c.scene)) {
      if (hs.Name == c.hotspot) area = hs.Area->Bounds();
    }
    EXPECT_GE(d.X0, area.X);
    EXPECT_GE(d.Y0, area.Y);
    EXPECT_LT(d.X1, area.X + area.W);
    EXPECT_LT(d.Y1, area.Y + area.H);
  }
}

TEST_F(StoryPictures, OpeningTheCupboardWithTheKeyShowsItOpen) {
  start("kitchen");
  h->g->Inventory.Add("key");
  PlaceCharacter(*h->g, "player", Point{70, 145});
  // Standing on the cupboard's walk-to point, turned to it as the walk-to leaves him.
  h->g->rt().cast.Find("player")->facing = FacingUp;
  idle();
  const Image shut = frame();
  ASSERT_EQ(ApplyUse(*h->g, "key", "cupboard"), std::nullopt);
  idle();
  ASSERT_TRUE(h->g->State.Flag("cupboard_open"));
  ASSERT_EQ(View(*h->g).CharacterAt("player"), (Point{70, 145}));
  const Image open = frame();
  // Between the top bar (whose score and clock moved on; its text reaches y 12) and the
  // inventory (where the beans took the key's place) only the cupboard changed.
  PixelBox d;
  for (int y = 13; y < 186; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (shut.At(x, y) == open.At(x, y)) continue;
      if (d.Empty()) d = {x, y, x, y};
      d.X0 = std::min(d.X0, x), d.Y0 = std::min(d.Y0, y);
      d.X1 = std::max(d.X1, x), d.Y1 = std::max(d.Y1, y);
    }
  }
  ASSERT_FALSE(d.Empty());
  EXPECT_GE(d.X0, 30);
  EXPECT_GE(d.Y0, 40);
  EXPECT_LT(d.X1, 110);
  EXPECT_LT(d.Y1, 120);
}

// The feedback line: bottom right, in the strip between the chat box and the screen's edge.
TEST_F(StoryPictures, FeedbackLineShowsFlashesAndTheHoverName) {
  const Color flash = hex("ffc86eff"), status = hex("f5e6c8ff");
  struct Case {
    const char* what;
    std::function<void(Harness&)> act;
    std::string want;
    Color col;
  };
  const std::vector<Case> cases = {
      {"F5", [](Harness& t) { t.Update(KeysDown({Key::F5}, 300, 3)); }, "Mentve (F5).", flash},
      {"taking the bed", [](Harness& t) { (void)ApplyUse(*t.g, "take", "bed"); },
       "Semmi említésre méltó.", flash},
      {"the key on the bed",
       [](Harness& t) {
         t.g->Inventory.Add("key");
         (void)ApplyUse(*t.g, "key", "bed");
       },
       "Nem ehhez.", flash},
      {"pointing at the door", [](Harness& t) { t.Update(MouseAt(280, 70)); }, "", status},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    c.act(*h);
    for (int i = 0; i < 3; ++i)
      h->Update(View(*h->g).Flash().empty() ? MouseAt(280, 70) : MouseAt(300, 3));
    const std::string text = c.want.empty() ? h->g->HoverHint() : c.want;
    ASSERT_FALSE(text.empty());
    if (!c.want.empty()) {
      EXPECT_EQ(View(*h->g).Flash(), c.want);
    }
    const Image got = frame();
    Image alone(320, 200);
    h->g->DrawText(alone, text, 320 - TextWidth(text) - 4, 186, c.col);
    const PixelBox want = ColorBox(alone, c.col), box = ColorBox(got, c.col, 0, 186, 320, 14);
    EXPECT_EQ(box.X0, want.X0);
    EXPECT_EQ(box.X1, want.X1);
    EXPECT_EQ(box.Y0, want.Y0);
    EXPECT_EQ(box.Y1, want.Y1);
    EXPECT_GT(want.X0, 92) << "right of the inventory";
    EXPECT_LT(want.Y1, 200);
  }
}

TEST_F(StoryPictures, ItemsHaveTheirPicturesAndThePlayerDescribesThem) {
  start();
  Game& g = *h->g;
  g.Inventory.Add("key");
  // The key's picture: its light shaft pixel at (4, 4) of 8 x 8, in the first slot at (5, 189).
  const Color shaft = hex("d29660ff");
  EXPECT_EQ(frame().At(9, 193), shaft);
  // With "look" the click describes the key, as the player's own line above his head.
  h->Update(testsupport::LeftClickAt(9, 193));
  for (int i = 0; i < 3; ++i) h->Update(MouseAt(9, 193));
  EXPECT_EQ(View(g).Speaker(), "player");
  EXPECT_EQ(View(g).SpokenLine(), "Egy rozsdás kulcs. Valamit biztosan nyit a konyhában.")
      << "a sentence, not the key's name";
  idle();
  // With another verb the click holds it, and the pointer is its picture, 16 x 16 around it.
  g.SetSelectedVerb("use");
  h->Update(testsupport::LeftClickAt(9, 193));
  h->Update(MouseAt(100, 60));
  ASSERT_EQ(g.Inventory.Selected(), "key");
  const Image held = frame();
  EXPECT_EQ(held.At(100 - 8 + 9, 60 - 8 + 9), shaft);
  EXPECT_NE(held.At(100, 60), hex("ffe6b4ff")) << "no crosshair";
}

TEST_F(StoryPictures, BackFromTheKitchenThePlayerComesInByTheDoor) {
  start("kitchen");
  ASSERT_EQ(ApplyUse(*h->g, "use", "exit:bedroom"), std::nullopt);
  idle();
  ASSERT_EQ(h->g->CurrentScene(), "bedroom");
  EXPECT_EQ(View(*h->g).CharacterAt("player"), (Point{260, 145}));
}

TEST_F(StoryPictures, EndCardChoicesWork) {
  struct Case {
    const char* what;
    FrameInput in;
    std::function<void(Game&, std::optional<Error>)> check;
  };
  const std::vector<Case> cases = {
      {"F9 loads the saved game", KeysDown({Key::F9}, 300, 3),
       [](Game& g, std::optional<Error>) {
         EXPECT_TRUE(View(g).EndCard().empty());
         EXPECT_EQ(g.CurrentScene(), "kitchen");
         EXPECT_FALSE(g.State.Flag("coffee_has_mug"));
         EXPECT_FALSE(View(g).ScriptRunning()) << "a load starts no script";
       }},
      {"Enter starts a new morning", KeysDown({Key::Enter}, 300, 3),
       [](Game& g, std::optional<Error>) {
         EXPECT_TRUE(View(g).EndCard().empty());
         EXPECT_FALSE(g.State.Flag("coffee_has_beans"));
         EXPECT_TRUE(View(g).ScriptRunning() || View(g).Queued() > 0) << "the intro plays again";
       }},
      {"Escape quits", KeysDown({Key::Escape}, 300, 3),
       [](Game&, std::optional<Error> err) { EXPECT_TRUE(err.has_value()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start("kitchen");
    h->Update(KeysDown({Key::F5}, 300, 3));
    idle();
    for (const char* f : {"coffee_has_beans", "coffee_has_mug"}) h->g->State.SetFlag(f);
    ASSERT_EQ(ApplyUse(*h->g, "use", "coffee_machine"), std::nullopt);
    for (int i = 0; i < 1200 && View(*h->g).EndCard().empty(); ++i) h->Update(MouseAt(300, 3));
    ASSERT_FALSE(View(*h->g).EndCard().empty());
    const Image card = frame();
    EXPECT_FALSE(ColorBox(card, hex("f5e6c8ff"), 0, 100, 320, 60).Empty()) << "the choices show";
    std::optional<Error> err = h->Update(c.in);
    for (int i = 0; i < 3 && !err; ++i) err = h->Update(MouseAt(300, 3));
    c.check(*h->g, err);
  }
}

}  // namespace
}  // namespace bogrevar
