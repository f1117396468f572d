/*
 * Places characters in scenes, orders walks and advances them update by update, checking
 * positions, waypoints and step sounds on the way. Most tests share a fixture: a scene is
 * registered, made current and filled with its actors, then walkCharacter sets a target and a
 * path, and each tickCharacters call moves the walkers by one step. The order matters, because a
 * walk needs a placed character and takes its walkboxes from the current scene. Later tests run
 * the same walk through the whole game loop and count the sounds of its steps in the log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/run/loop.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"
#include "tests/support/internals.h"

using tolvane::testsupport::CharacterRecord;
using tolvane::testsupport::SetCurrentScene;
using tolvane::testsupport::WalkGraphBuilds;

namespace tolvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::MinimalGame;

// One update. The cat's speed of 90 gives 1.5 px per update, and the default speed of 60 gives 1
// px; the expected positions below are worked out from these.
constexpr double kDT = 1.0 / 60.0;

// Square(0) and Square(10) share the edge at x = 10, whose middle is (10, 5). Paths across such
// neighbours are expected to pass through that point.
Polygon Square(double x0) {
  return PolyRect(x0, 0, 10, 10);
}

class Movement : public ::testing::Test {
 protected:
  // The hero leaves Speed unset to get the default, and has a Start for scenes without an actor
  // list. Neither character is placed yet.
  void SetUp() override {
    g = MinimalGame();
    g->CharacterManager->Register(Character{.Name = "hero", .Start = {40, 150}});
    g->CharacterManager->Register(Character{.Name = "cat", .Speed = 90});
  }

  // A scene with the given actors (nullopt: no list) and walkboxes (nullopt: the game's).
  void AddScene(const std::string& name, std::optional<std::vector<SceneActor>> actors,
                std::optional<std::vector<Polygon>> boxes = std::vector<Polygon>{}) {
    // The default for boxes is an empty list, not nullopt: such a scene has no walkboxes even if
    // the game has some, and walks go straight to their target.
    g->SceneManager->Register(Scene{.Name = name, .Walkboxes = boxes, .Actors = actors});
  }

  // Setting the scene decides whose walkboxes a later walk uses; placing gives the actors their
  // positions. Tests that need only one of the two call it directly.
  void Enter(const std::string& name) {
    SetCurrentScene(*g, name);
    placeActors(*g, name);
  }

  // Returns a reference to the live record, so a test can also write a state into it, such as a
  // walk without waypoints.
  runtimeChar& C(const std::string& name) { return CharacterRecord(*g, name); }

  std::unique_ptr<Game> g;
};

// An empty list places nobody, while a missing list places the player at its own Start. With a
// list, the position comes from the list.
TEST_F(Movement, PlacementFollowsTheSceneActorList) {
  g->Player = "hero";
  AddScene("noList", std::nullopt);
  AddScene("emptyList", std::vector<SceneActor>{});
  AddScene("withCat", std::vector<SceneActor>{{"cat", {7, 8}}});

  placeActors(*g, "emptyList");
  EXPECT_THAT(View(*g).Characters(), IsEmpty());

  placeActors(*g, "noList");
  ASSERT_EQ(View(*g).Characters().size(), 1u);
  EXPECT_EQ(C("hero").pos, (Point{40, 150}));
  EXPECT_FALSE(C("hero").moving);

  // Entering another scene keeps the earlier entries.
  placeActors(*g, "withCat");
  ASSERT_EQ(View(*g).Characters().size(), 2u);
  EXPECT_EQ(C("cat").pos, (Point{7, 8}));
  EXPECT_EQ(C("cat").def.Speed, 90);
}

// An empty player name and one that is not registered must both end in an empty scene rather than
// a failure.
TEST_F(Movement, NoActorListAndNoUsablePlayerPlacesNobody) {
  AddScene("noList", std::nullopt);
  for (std::string player : {"", "ghost"}) {
    SCOPED_TRACE(player);
    g->Player = player;
    placeActors(*g, "noList");
    EXPECT_THAT(View(*g).Characters(), IsEmpty());
  }
}

TEST_F(Movement, PlacingAgainStopsTheWalkAndRefreshesTheRecord) {
  AddScene("room2", std::vector<SceneActor>{{"cat", {0, 0}}});
  Enter("room2");
  walkCharacter(*g, "cat", {30, 0});
  tickCharacters(*g, kDT);
  ASSERT_TRUE(C("cat").moving);
  ASSERT_NE(C("cat").pos, (Point{0, 0}));

  // The new definition is registered in the middle of the walk. Placing the cat again must bring
  // the speed of 10 into its record as well as reset its position.
  Character changed = g->CharacterManager->MustGet("cat");
  changed.Speed = 10;
  g->CharacterManager->Set(changed);
  placeActors(*g, "room2");
  EXPECT_EQ(C("cat").pos, (Point{0, 0}));
  EXPECT_FALSE(C("cat").moving);
  EXPECT_EQ(C("cat").def.Speed, 10);
  // A stopped character stays put; its stale path is not followed.
  tickCharacters(*g, kDT);
  EXPECT_EQ(C("cat").pos, (Point{0, 0}));
}

// The way from (0, 0) to (3, 4) is 5 px long, so at 1 px per update the walk ends in the fifth.
// After four updates it is 4/5 done, at (2.4, 3.2).
TEST_F(Movement, DefaultSpeedCoversFivePixelsInFiveUpdates) {
  AddScene("open", std::vector<SceneActor>{{"hero", {0, 0}}});
  Enter("open");
  walkCharacter(*g, "hero", {3, 4});
  EXPECT_TRUE(characterMoving(*g, "hero"));
  EXPECT_THAT(C("hero").path, ElementsAre(Point{3, 4}));
  EXPECT_EQ(C("hero").target, (Point{3, 4}));
  for (int i = 1; i <= 4; ++i) {
    tickCharacters(*g, kDT);
    ASSERT_TRUE(characterMoving(*g, "hero")) << "update " << i;
  }
  // Four added steps of 0.6 and 0.8 can gather rounding errors, hence the tolerance. The arrival
  // below is compared exactly, since a walk must end on its target itself.
  EXPECT_NEAR(C("hero").pos.X, 2.4, 1e-12);
  EXPECT_NEAR(C("hero").pos.Y, 3.2, 1e-12);
  tickCharacters(*g, kDT);
  EXPECT_FALSE(characterMoving(*g, "hero"));
  EXPECT_EQ(C("hero").pos, (Point{3, 4}));
}

TEST_F(Movement, LandingOnAWaypointDropsTheRestOfTheStep) {
  // Two squares side by side: the way goes through the middle of their shared edge.
  AddScene("two", std::vector<SceneActor>{{"cat", {9, 5}}},
           std::vector<Polygon>{Square(0), Square(10)});
  Enter("two");
  walkCharacter(*g, "cat", {15, 5});
  ASSERT_THAT(C("cat").path, ElementsAre(Point{10, 5}, Point{15, 5}));

  tickCharacters(*g, kDT);  // step 1.5, waypoint 1 away
  EXPECT_EQ(C("cat").pos, (Point{10, 5}));
  EXPECT_THAT(C("cat").path, ElementsAre(Point{15, 5}));
  EXPECT_TRUE(C("cat").moving);

  // A full step from the waypoint gives 10 + 1.5 = 11.5. If the 0.5 px left over from the last
  // update were carried on, x would be 12.
  tickCharacters(*g, kDT);
  EXPECT_DOUBLE_EQ(C("cat").pos.X, 11.5);
  EXPECT_EQ(C("cat").pos.Y, 5);
}

// Even a walk of no length counts as moving until the next update, so code that waits for the
// character to stop sees it start and finish like any other walk.
TEST_F(Movement, WalkToTheOwnPositionLandsInTheNextUpdate) {
  AddScene("open", std::vector<SceneActor>{{"hero", {12.5, 80}}});
  Enter("open");
  walkCharacter(*g, "hero", {12.5, 80});
  EXPECT_THAT(C("hero").path, ElementsAre(Point{12.5, 80}));
  EXPECT_TRUE(characterMoving(*g, "hero"));
  tickCharacters(*g, kDT);
  EXPECT_FALSE(characterMoving(*g, "hero"));
  EXPECT_EQ(C("hero").pos, (Point{12.5, 80}));
  EXPECT_THAT(C("hero").path, IsEmpty());
}

TEST_F(Movement, AWalkWithoutWaypointsHeadsForItsTarget) {
  AddScene("open", std::vector<SceneActor>{{"hero", {0, 0}}});
  Enter("open");
  // As a save restores it: moving, a target, no waypoints.
  C("hero").moving = true;
  C("hero").target = {0, 2};
  tickCharacters(*g, kDT);
  EXPECT_EQ(C("hero").pos, (Point{0, 1}));
  tickCharacters(*g, kDT);
  EXPECT_EQ(C("hero").pos, (Point{0, 2}));
  EXPECT_FALSE(C("hero").moving);

  // Already there: it just stops.
  C("hero").moving = true;
  // The target is still (0, 2), so the distance is zero. Dividing by it to get a direction would
  // spoil the position, which the check below would catch.
  tickCharacters(*g, kDT);
  EXPECT_FALSE(C("hero").moving);
  EXPECT_EQ(C("hero").pos, (Point{0, 2}));
}

// The hero is registered but not in the scene's list. Ordering a walk must not create a record for
// it, and asking whether it moves must answer false.
TEST_F(Movement, WalkingAnUnplacedCharacterIsIgnored) {
  AddScene("open", std::vector<SceneActor>{});
  Enter("open");
  walkCharacter(*g, "hero", {3, 4});
  EXPECT_THAT(View(*g).Characters(), IsEmpty());
  EXPECT_FALSE(characterMoving(*g, "hero"));
}

TEST_F(Movement, TheSceneWalkboxesOrTheGames) {
  g->Walkboxes = {Square(0)};
  AddScene("ownNone", std::vector<SceneActor>{{"hero", {5, 5}}}, std::vector<Polygon>{});
  AddScene("inherits", std::vector<SceneActor>{{"hero", {5, 5}}}, std::nullopt);

  Enter("inherits");
  walkCharacter(*g, "hero", {25, 5});
  EXPECT_EQ(C("hero").target, (Point{10, 5}));  // pulled into the game's square

  // An empty list of its own overrides the game's square, so the target outside that square is
  // kept as given.
  Enter("ownNone");
  walkCharacter(*g, "hero", {25, 5});
  EXPECT_EQ(C("hero").target, (Point{25, 5}));

  // Without a current scene there are no walkboxes at all.
  SetCurrentScene(*g, "");
  walkCharacter(*g, "hero", {25, 5});
  EXPECT_EQ(C("hero").target, (Point{25, 5}));
}

TEST_F(Movement, AWalkAfterTheWalkboxesChangeRoutesOnTheNewGraph) {
  AddScene("cellar", std::vector<SceneActor>{{"hero", {5, 5}}},
           std::vector<Polygon>{Square(0), Square(10), Square(20)});
  Enter("cellar");
  walkCharacter(*g, "hero", {25, 5});
  EXPECT_THAT(C("hero").path, ElementsAre(Point{10, 5}, Point{20, 5}, Point{25, 5}));
  // Three updates bring the hero to (8, 5), so the next order starts in the middle of a walk and
  // from another point.
  for (int i = 0; i < 3; ++i) tickCharacters(*g, kDT);
  walkCharacter(*g, "hero", {25, 5});
  EXPECT_EQ(WalkGraphBuilds(*g), 1);  // the same boxes: the graph is kept

  // Mid-walk the room is replaced: the way now turns down through a lower row.
  g->SceneManager->Set(Scene{.Name = "cellar",
                             .Walkboxes = std::vector<Polygon>{Square(0), PolyRect(0, 10, 10, 10),
                                                               PolyRect(10, 10, 10, 10)},
                             .Actors = std::vector<SceneActor>{{"hero", {5, 5}}}});
  ASSERT_TRUE(characterMoving(*g, "hero"));
  walkCharacter(*g, "hero", {15, 15});
  // The way leaves the first square through the middle of its lower edge, (5, 10), then crosses
  // the edge at x = 10 between y = 10 and 20, at (10, 15).
  EXPECT_THAT(C("hero").path, ElementsAre(Point{5, 10}, Point{10, 15}, Point{15, 15}));
  EXPECT_EQ(WalkGraphBuilds(*g), 2);

  // A scene without boxes of its own follows the game's, changed in place by game code.
  AddScene("hall", std::vector<SceneActor>{{"hero", {5, 5}}}, std::nullopt);
  Enter("hall");
  g->Walkboxes = {Square(0), Square(10)};
  walkCharacter(*g, "hero", {15, 5});
  EXPECT_THAT(C("hero").path, ElementsAre(Point{10, 5}, Point{15, 5}));
  // Only one polygon is replaced: the list stays the same object with the same length of two, so a
  // check on either would miss the change and route on the old graph.
  g->Walkboxes[1] = PolyRect(0, 10, 10, 10);
  walkCharacter(*g, "hero", {5, 15});
  EXPECT_THAT(C("hero").path, ElementsAre(Point{5, 10}, Point{5, 15}));
}

// Nobody is placed in this test, so the answer has to come from the current scene's list, or from
// Player when there is none, and not from the characters' records.
TEST_F(Movement, CharacterInSceneUsesTheActorRule) {
  g->Player = "hero";
  AddScene("noList", std::nullopt);
  AddScene("withCat", std::vector<SceneActor>{{"cat", {1, 1}}});
  EXPECT_FALSE(g->CharacterInScene("hero"));  // no current scene

  SetCurrentScene(*g, "noList");
  EXPECT_TRUE(g->CharacterInScene("hero"));
  EXPECT_FALSE(g->CharacterInScene("cat"));

  SetCurrentScene(*g, "withCat");
  EXPECT_FALSE(g->CharacterInScene("hero"));
  EXPECT_TRUE(g->CharacterInScene("cat"));
}

// A character without a voice or label, and a name that is not registered at all, both fall back
// to the bubble and to the name itself.
TEST_F(Movement, VoiceAndLabel) {
  g->CharacterManager->Register(
      Character{.Name = "narrator", .Label = {{"en", "The Narrator"}}, .Voice = VoiceLog});
  EXPECT_EQ(g->VoiceOf("narrator"), VoiceLog);
  EXPECT_EQ(g->VoiceOf("hero"), VoiceBubble);
  EXPECT_EQ(g->VoiceOf("ghost"), VoiceBubble);

  EXPECT_EQ(g->CharacterLabel("narrator"), (Text{{"en", "The Narrator"}}));
  EXPECT_EQ(g->CharacterLabel("hero"), plain("hero"));
  EXPECT_EQ(g->CharacterLabel("ghost").In("hu"), "ghost");
  EXPECT_EQ(g->CharacterManager->MustGet("hero").DisplayName(), plain("hero"));
}

// The loop moves characters while a script runs and not during the fade-out.
TEST(MovementInTheLoop, WalkActionFinishesWhenTheCharacterStops) {
  auto g = MinimalGame();
  g->CharacterManager->Register(Character{.Name = "hero"});
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  room.Actors = std::vector<SceneActor>{{"hero", {0, 0}}};
  room.Walkboxes = std::vector<Polygon>{};
  g->SceneManager->Set(room);
  // The harness takes over the game and leaves g null, so from here on the game is reached through
  // h.game().
  testsupport::Harness h(std::move(g));
  h.Start();
  Game& game = h.game();
  h.Step(1);  // the (empty) world start
  game.Do(Walk("hero", {0, 3}));
  h.Step(1);  // started, first tick orders the walk, the characters' step moves 1 px
  EXPECT_EQ(View(game).CharacterAt("hero"), (Point{0, 1}));
  EXPECT_TRUE(View(game).ScriptRunning());
  // Two more steps reach y = 3, but the action ticks before the characters move, so it notices the
  // stop only one update later.
  h.Step(2);
  EXPECT_EQ(View(game).CharacterAt("hero"), (Point{0, 3}));
  EXPECT_FALSE(characterMoving(game, "hero"));
  EXPECT_TRUE(View(game).ScriptRunning());  // finds it stopped in the next tick
  h.Step(1);
  EXPECT_FALSE(View(game).ScriptRunning());
}

// Step sounds go through the audio player, which without an asset registry logs each request.
int StepsHeard(const std::string& log, const std::string& sound) {
  // The closing quote is part of the search text, so a longer sound name that begins the same way
  // is not counted.
  const std::string line = "audio.PlaySound \"" + sound + "\": no asset";
  int n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

TEST_F(Movement, AStepSoundPlaysEveryStepEveryWhileWalkingInTheSceneShown) {
  Character hero = g->CharacterManager->MustGet("hero");
  hero.StepSound = "snd/step";
  hero.StepEvery = 0.25;
  g->CharacterManager->Set(hero);
  Character cat = g->CharacterManager->MustGet("cat");
  cat.StepSound = "snd/paw";
  g->CharacterManager->Set(cat);
  AddScene("open", std::vector<SceneActor>{{"hero", {0, 0}}});
  AddScene("other", std::vector<SceneActor>{{"cat", {0, 0}}});
  // The other scene is placed first because Enter then makes "open" the current one. The cat keeps
  // its record, as placing adds to the earlier entries.
  placeActors(*g, "other");
  Enter("open");
  // One second's walk at 60 px/s; the cat walks in a scene not shown.
  walkCharacter(*g, "hero", {60, 0});
  walkCharacter(*g, "cat", {60, 0});
  testsupport::DebugLogScope on;
  testsupport::StderrCapture cap;
  for (int i = 0; i < 90; ++i) tickCharacters(*g, kDT);  // the last half second standing
  const std::string log = cap.Text();
  EXPECT_FALSE(characterMoving(*g, "hero"));
  // The walk takes 60 updates and a step is due every 15. A fifth sound would fall at 1 s, when
  // the hero has already arrived.
  EXPECT_EQ(StepsHeard(log, "snd/step"), 4);  // at 0, 0.25, 0.5 and 0.75 s
  EXPECT_EQ(StepsHeard(log, "snd/paw"), 0);

  // A new walk starts with a step at once.
  walkCharacter(*g, "hero", {0, 0});
  testsupport::StderrCapture again;
  tickCharacters(*g, kDT);
  EXPECT_EQ(StepsHeard(again.Text(), "snd/step"), 1);
}

}  // namespace
}  // namespace tolvane
