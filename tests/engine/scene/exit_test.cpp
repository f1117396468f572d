/*
 * Checks how scene exits turn into clickable areas and into hotspots that move the player between
 * scenes. The geometry tests call ExitSideArea directly and through SceneHotspots, while the
 * hotspot tests inspect the fields and the caching of what an exit produces. The travel tests
 * build a two-scene game with doorGame, start it in a Harness, fire an exit through use() and step
 * until the outcome can be read from View. The last tests cover exits that a scene supplies
 * through its Derived callback, which must be resolved before validation can see them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/validate.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/scene/exit.h"
#include "engine/scene/scene.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"

using tolvane::testsupport::SetCurrentScene;

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::MinimalGame;

// Compares with a tolerance because the expected areas are fractions of a rectangle's size, such
// as 0.876 * 200 = 175.2, which floating point need not hit exactly. The text in what names the
// failing case, since all callers loop over several.
void expectRectNear(const Rectangle& got, const Rectangle& want, const std::string& what) {
  EXPECT_NEAR(got.X, want.X, 1e-9) << what;
  EXPECT_NEAR(got.Y, want.Y, 1e-9) << what;
  EXPECT_NEAR(got.W, want.W, 1e-9) << what;
  EXPECT_NEAR(got.H, want.H, 1e-9) << what;
}

// One row of a geometry table: the side asked for and the area expected. The scene rectangle is
// not in the row because all rows of a test share it.
struct AreaCase {
  std::string name;
  ExitSide side;
  Rectangle want;
};

// The areas scale with the rectangle. For 320 by 200 the left strip is 0.0875 * 320 = 28 wide and
// starts at 0.08 * 200 = 16; the right one mirrors it at 320 - 28 = 292. Back and near are 88 wide
// and centred, (320 - 88) / 2 = 116, and near ends on the bottom edge, 160.4 + 39.6 = 200. Side
// values outside the enum fall back to near.
TEST(ExitSideAreaTest, FullScreenScene) {
  const Rectangle r{0, 0, 320, 200};
  const std::vector<AreaCase> cases = {
      {"left", ExitLeft, {0, 16, 28, 175.2}},
      {"right", ExitRight, {292, 16, 28, 175.2}},
      {"back", ExitBack, {116, 6.6, 88, 69.4}},
      {"near", ExitNear, {116, 160.4, 88, 39.6}},
      {"unknown side acts as near", static_cast<ExitSide>(9), {116, 160.4, 88, 39.6}},
      {"negative side acts as near", static_cast<ExitSide>(-1), {116, 160.4, 88, 39.6}},
  };
  for (const auto& c : cases) {
    OptionalShape s = ExitSideArea(c.side, r);
    // The shape is optional, so it has to be checked before the next line dereferences it.
    ASSERT_TRUE(s) << c.name;
    expectRectNear(s->Bounds(), c.want, c.name);
  }
}

TEST(ExitSideAreaTest, AreasSitInsideTheSceneRect) {
  auto g = MinimalGame();
  g->SceneRect = Rectangle{0, 24, 320, 176};
  g->SceneManager->Register(
      Scene{.Name = "hall",
            .Exits = {Exit{.To = "a", .Side = ExitLeft}, Exit{.To = "b", .Side = ExitRight},
                      Exit{.To = "c", .Side = ExitBack}, Exit{.To = "d", .Side = ExitNear}}});
  const auto& hs = g->SceneHotspots("hall");
  // Stops the test on a wrong count, because the loop below uses the same index for hs and want.
  ASSERT_EQ(hs.size(), 4u);
  // Offsets are added after scaling by the scene's own height: the left strip starts at 24 + 0.08
  // * 176 = 38.08 and is 0.876 * 176 = 154.176 high.
  const std::vector<Rectangle> want = {{0, 38.08, 28, 154.176},
                                       {292, 38.08, 28, 154.176},
                                       {116, 29.808, 88, 61.072},
                                       {116, 165.152, 88, 34.848}};
  for (size_t i = 0; i < hs.size(); ++i) {
    ASSERT_TRUE(hs[i].Area) << hs[i].Name;
    expectRectNear(hs[i].Area->Bounds(), want[i], hs[i].Name);
  }
  // The top bar strip above the scene rectangle is no doorway.
  SetCurrentScene(*g, "hall");
  // The left strip starts at 38.08 here, so y = 30 misses and y = 40 hits. Had it been laid out on
  // the full 320 by 200 screen it would start at 16, and both points would hit.
  EXPECT_EQ(g->HotspotAt({5, 30}), nullptr);
  ASSERT_NE(g->HotspotAt({5, 40}), nullptr);
  EXPECT_EQ(g->HotspotAt({5, 40})->Name, "exit:a");
}

// A non-zero X shows that both origins are applied: the right strip starts at 10 + 200 - 17.5 =
// 192.5, and the back area at 10 + (200 - 55) / 2 = 82.5.
TEST(ExitSideAreaTest, OffsetSceneRectMovesEveryArea) {
  const Rectangle r{10, 20, 200, 100};
  const std::vector<AreaCase> cases = {
      {"left", ExitLeft, {10, 28, 17.5, 87.6}},
      {"right", ExitRight, {192.5, 28, 17.5, 87.6}},
      {"back", ExitBack, {82.5, 23.3, 55, 34.7}},
      {"near", ExitNear, {82.5, 100.2, 55, 19.8}},
  };
  for (const auto& c : cases) expectRectNear(ExitSideArea(c.side, r)->Bounds(), c.want, c.name);
}

// The name is the target behind a fixed prefix, with "back" standing in when no target is set.
// Non-ASCII targets pass through byte for byte. use() finds exits by these names.
TEST(ExitNameTest, BackOrTarget) {
  EXPECT_EQ(ExitName(Exit{}), "exit:back");
  EXPECT_EQ(ExitName(Exit{.To = "konyha"}), "exit:konyha");
  EXPECT_EQ(ExitName(Exit{.To = "Hálószoba"}), "exit:Hálószoba");
}

TEST(ExitHotspotTest, FieldsOfTheHotspot) {
  auto g = MinimalGame();
  // Two separate actions, so the pointer comparisons below would notice look and take being
  // swapped.
  const ActionPtr look = Wait(1);
  const ActionPtr take = Wait(2);
  const Exit e{.To = "hall",
               .Label = plain("Hall"),
               .Side = ExitRight,
               .Area = Polygon{{{0, 0}, {10, 0}, {0, 10}}},
               .OnLook = look,
               .OnTake = take};
  const Hotspot h = e.hotspot(*g);
  EXPECT_EQ(h.Name, "exit:hall");
  EXPECT_EQ(h.Label, plain("Hall"));
  EXPECT_EQ(h.Cursor, CursorExit);
  ASSERT_TRUE(h.Area);
  // Comparing pointers proves the hotspot shares the exit's shape and does not hold an equal copy.
  EXPECT_EQ(h.Area.get(), e.Area.get());  // the explicit area, not the right-hand strip
  EXPECT_TRUE(h.Area->Contains({2, 2}));
  EXPECT_FALSE(h.Area->Contains({300, 100}));
  EXPECT_EQ(h.OnLook, look);
  EXPECT_EQ(h.OnTake, take);
  // The exit sets no use action itself; hotspot() makes one, and that is what carries the player
  // through. The remaining handlers stay unset.
  EXPECT_NE(h.OnUse, nullptr);
  EXPECT_EQ(h.OnTalk, nullptr);
  EXPECT_EQ(h.OnGive, nullptr);
  EXPECT_EQ(h.OnUseWithAny, nullptr);
  EXPECT_TRUE(h.OnUseWith.empty());
  EXPECT_TRUE(h.OnVerb.empty());
}

TEST(ExitHotspotTest, GameLevelLookAndTakeAreMadeOncePerScene) {
  auto g = MinimalGame();
  int looks = 0, takes = 0;
  std::vector<std::string> lookedAt;
  const ActionPtr ownLook = Wait(1);
  // The hooks count their calls, so the test can tell a cached list from one that was built again.
  g->ExitLook = [&](const Exit& e) {
    ++looks;
    lookedAt.push_back(e.To);
    return Wait(3);
  };
  g->ExitTake = [&](const Exit&) {
    ++takes;
    return Wait(4);
  };
  g->SceneManager->Register(
      Scene{.Name = "hall", .Exits = {Exit{.To = "room", .OnLook = ownLook}, Exit{}}});
  const auto& hs = g->SceneHotspots("hall");
  ASSERT_EQ(hs.size(), 2u);
  EXPECT_EQ(hs[0].OnLook, ownLook);
  ASSERT_NE(hs[1].OnLook, nullptr);
  ASSERT_NE(hs[0].OnTake, nullptr);
  EXPECT_EQ(looks, 1);  // only the exit without its own look asked
  EXPECT_EQ(lookedAt, (std::vector<std::string>{""}));
  // Neither exit has its own OnTake, so the game-level hook is asked for both.
  EXPECT_EQ(takes, 2);
  const ActionPtr gameLook = hs[1].OnLook;
  // The results are dropped on purpose: the repeated calls must leave both counters as they were.
  g->SceneHotspots("hall");
  g->SceneHotspots("hall");
  EXPECT_EQ(looks, 1);
  EXPECT_EQ(takes, 2);
  EXPECT_EQ(g->SceneHotspots("hall")[1].OnLook, gameLook);
}

TEST(ExitHotspotTest, NoLookOrTakeWithoutEitherSource) {
  auto g = MinimalGame();
  const Hotspot h = Exit{.To = "x"}.hotspot(*g);
  EXPECT_EQ(h.OnLook, nullptr);
  EXPECT_EQ(h.OnTake, nullptr);
}

// The start room with a door to "hall" that needs the flag "unlocked", and a way back.
std::unique_ptr<Game> doorGame(ActionPtr blocked) {
  // MinimalGame already holds a scene called "room", so Set replaces it, while "hall" is new and
  // goes through Register. A null blocked leaves the locked door without any reaction.
  auto g = MinimalGame();
  g->SceneManager->Set(
      Scene{.Name = "room",
            .Background = "room",
            .Exits = {Exit{.To = "hall", .Needs = "unlocked", .Blocked = std::move(blocked)}},
            .Actors = std::vector<SceneActor>{}});
  g->SceneManager->Register(Scene{.Name = "hall",
                                  .Background = "room",
                                  .Exits = {Exit{.Side = ExitRight}},
                                  .Actors = std::vector<SceneActor>{}});
  return g;
}

// Runs the use action of the first hotspot with this name, bypassing the hit test, so the exit
// needs no click position. A missing name fails the test; otherwise a misspelt exit would look
// just like a door that does nothing.
void use(Harness& h, const std::string& scene, const std::string& hotspot) {
  for (const Hotspot& hs : h.g->SceneHotspots(scene)) {
    if (hs.Name == hotspot) {
      h.g->Do(hs.OnUse);
      return;
    }
  }
  ADD_FAILURE() << "no hotspot " << hotspot << " in " << scene;
}

TEST(ExitHotspotTest, NeedsFlagBlocksUntilSetThenTravels) {
  Harness h(doorGame(SetFlag("blocked")));
  h.Start();
  use(h, "room", "exit:hall");
  h.Step(20);
  EXPECT_TRUE(h.g->State.Flag("blocked"));
  EXPECT_EQ(View(*h.g).Scene(), "room");
  EXPECT_FALSE(View(*h.g).Fading());

  h.g->State.SetFlag("unlocked");
  // Cleared so that the check after travelling shows the blocked action did not run a second time.
  h.g->State.ClearFlag("blocked");
  use(h, "room", "exit:hall");
  h.Step(20);
  EXPECT_EQ(View(*h.g).Scene(), "hall");
  EXPECT_FALSE(h.g->State.Flag("blocked"));

  // The back exit returns to the previous scene.
  use(h, "hall", "exit:back");
  h.Step(20);
  EXPECT_EQ(View(*h.g).Scene(), "room");
}

// The exit's sound is the door opening: heard as the player goes through, not at a locked door.
TEST(ExitHotspotTest, ItsSoundPlaysOnlyWhenTravelling) {
  auto g = doorGame(nullptr);
  // Works on a copy of the scene, so the sound only takes effect once Set stores it again. This
  // has to happen before the Harness takes over the game.
  Scene room = g->SceneManager->MustGet("room");
  room.Exits[0].Sound = "snd/door";
  g->SceneManager->Set(room);
  Harness h(std::move(g));
  h.Start();
  testsupport::DebugLogScope on;
  // The sound has no asset behind it, so the debug line about the missing asset is the evidence
  // that playback was attempted. It needs the debug log scope opened above.
  const std::string line = R"(audio.PlaySound "snd/door": no asset)";
  auto tryDoor = [&] {
    // A fresh capture per attempt keeps the output of the locked try out of the second check.
    testsupport::StderrCapture cap;
    use(h, "room", "exit:hall");
    h.Step(20);
    return cap.Text();
  };
  EXPECT_EQ(tryDoor().find(line), std::string::npos);
  EXPECT_EQ(View(*h.g).Scene(), "room");
  h.g->State.SetFlag("unlocked");
  EXPECT_NE(tryDoor().find(line), std::string::npos);
  EXPECT_EQ(View(*h.g).Scene(), "hall");
}

TEST(ExitHotspotTest, NeedsWithoutBlockedDoesNothing) {
  Harness h(doorGame(nullptr));
  h.Start();
  use(h, "room", "exit:hall");
  h.Step(20);
  EXPECT_EQ(View(*h.g).Scene(), "room");
  EXPECT_FALSE(View(*h.g).Fading());
  // With no blocked action there is nothing to run, so not even an empty script may be left
  // behind.
  EXPECT_FALSE(View(*h.g).ScriptRunning());
}

// The game has only just started, so there is no earlier scene to return to; using the exit must
// not start a fade either.
TEST(ExitHotspotTest, BackExitWithoutPreviousSceneDoesNothing) {
  Harness h(MinimalGame());
  h.g->SceneManager->Set(Scene{.Name = "room",
                               .Background = "room",
                               .Exits = {Exit{}},
                               .Actors = std::vector<SceneActor>{}});
  h.Start();
  use(h, "room", "exit:back");
  h.Step(3);
  EXPECT_FALSE(View(*h.g).Fading());
  EXPECT_EQ(View(*h.g).Scene(), "room");
}

TEST(ResolveDerivedTest, AppendsDerivedExitsAfterDeclaredOnes) {
  auto g = MinimalGame();
  int calls = 0;
  g->SceneManager->Register(
      Scene{.Name = "hall", .Exits = {Exit{.To = "room"}}, .Derived = [&](Game&) {
              ++calls;
              return std::vector<Exit>{Exit{.To = "a"}, Exit{.To = "b"}};
            }});
  g->SceneManager->Register(
      Scene{.Name = "quiet", .Exits = {Exit{.To = "room"}}, .Derived = [&](Game&) {
              ++calls;
              return std::vector<Exit>{};
            }});
  resolveDerived(*g);
  // Two scenes have a callback, so a total of 2 rules out a further run, for example at
  // registration.
  EXPECT_EQ(calls, 2);
  std::vector<std::string> to;
  for (const Exit& e : g->SceneManager->MustGet("hall").Exits) to.push_back(e.To);
  EXPECT_EQ(to, (std::vector<std::string>{"room", "a", "b"}));
  EXPECT_EQ(g->SceneManager->MustGet("quiet").Exits.size(), 1u);
  // Storing the extended scenes must not change the registration order.
  EXPECT_EQ(g->SceneManager->Names(), (std::vector<std::string>{"room", "hall", "quiet"}));
}

// No scene called "attic" exists, and only the callback mentions it. The error therefore proves
// that Prepare resolves derived exits before it validates, and the count that it does so once.
TEST(ResolveDerivedTest, ValidationSeesDerivedExits) {
  Harness h(MinimalGame());
  int calls = 0;
  h.g->SceneManager->Set(Scene{.Name = "room",
                               .Background = "room",
                               .Actors = std::vector<SceneActor>{},
                               .Derived = [&](Game&) {
                                 ++calls;
                                 return std::vector<Exit>{Exit{.To = "attic"}};
                               }});
  auto err = h.Prepare();
  ASSERT_TRUE(err.has_value());
  EXPECT_TRUE(Is(err, ErrUnknownScene));
  EXPECT_EQ(err->Text(), "tolvane: unknown scene: scene \"room\" exit to \"attic\"");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tolvane
