// The player's own walking and acting: walk where you click, walk to a thing and then act, arrive
// through the exit used, characters that carry a hotspot, and items combined in the inventory.
#include <gtest/gtest.h>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "tests/support/arrange.h"
#include "tests/support/game_fixture.h"

namespace tolvane {
namespace {

using namespace testsupport;

// The hero stands on a floor strip (y 100 to 140) of "room"; a chest with a walk-to point, a
// lamp without one; the hall lies beyond a door exit.
struct World {
  // The game-wide setting; it counts only where the scene says nothing.
  bool walkOnClick = true;
  // Left empty, the scene follows the game; a value, also false, wins over it.
  std::optional<bool> sceneWalk;
  // A floor point below the chest; empty makes the chest act on the click without a walk.
  std::optional<Point> chestWalkTo = Point{200, 120};
};

const Polygon kFloor = PolyRect(0, 100, 320, 40);

// Builds the two scenes. Handlers record into the trace passed in, which the caller reads
// afterwards. MinimalGame already has the start room, so that scene is replaced through Set, while
// "hall" is new and is registered.
std::unique_ptr<Game> worldGame(Trace trace, World w = {}) {
  auto g = MinimalGame(Game{.Player = "hero", .WalkOnClick = w.walkOnClick});
  g->CharacterManager->Register(Character{.Name = "hero", .Speed = 120, .W = 20, .H = 40});
  g->ItemManager->Register(Item{.Name = "key", .Description = plain("key")});
  // Covers x 180 to 220 and y 40 to 80, clear of the floor strip, so a click on it cannot be taken
  // for a floor click.
  Hotspot chest{.Name = "chest",
                .Area = Rectangle{180, 40, 40, 40},
                .OnLook = TraceAction(trace, "look chest"),
                .OnUseWith = {{"key", TraceAction(trace, "key on chest")}},
                .WalkTo = w.chestWalkTo,
                .Face = FacingUp};
  Hotspot lamp{
      .Name = "lamp", .Area = Rectangle{20, 40, 30, 30}, .OnLook = TraceAction(trace, "look lamp")};
  g->SceneManager->Set(Scene{.Name = kStartRoom,
                             .Background = kRoomAsset,
                             .Hotspots = {chest, lamp},
                             .Exits = {{.To = "hall",
                                        .Area = Rectangle{290, 40, 30, 60},
                                        .WalkTo = Point{300, 110},
                                        .Face = FacingRight,
                                        .Arrive = Point{30, 120},
                                        .ArriveFace = FacingRight}},
                             .Walkboxes = std::vector<Polygon>{kFloor},
                             .Actors = std::vector<SceneActor>{{"hero", {50, 130}}},
                             .WalkOnClick = w.sceneWalk});
  // The hall sets no Background, so its name is looked up as an asset. Registering one under that
  // name satisfies validation, and Optional allows for the file not being there.
  g->AssetManager->Register(
      Asset{.Name = "hall", .Path = "tolvane-fixture-missing/hall.png", .Optional = true});
  // The hero's own point here, (160, 130), differs from the room exit's Arrive point, (30, 120),
  // so a test can tell which of the two placed the hero.
  g->SceneManager->Register(Scene{.Name = "hall",
                                  .Exits = {{.To = kStartRoom, .Area = Rectangle{0, 40, 20, 60}}},
                                  .Walkboxes = std::vector<Polygon>{kFloor},
                                  .Actors = std::vector<SceneActor>{{"hero", {160, 130}}}});
  return g;
}

// Dereferenced without a check, so the hero must be placed in the world when this is called.
Point heroAt(Harness& h) {
  return *View(h.game()).CharacterAt("hero");
}

// Updates until the hero stops (at most n).
void untilStill(Harness& h, int n = 600) {
  // The mouse rests at (0, 0) without a click, so these updates order no new walk. The loop also
  // ends after n updates, so a hero that does not stop fails the caller's position check instead
  // of hanging the test.
  for (int i = 0; i < n && View(h.game()).CharacterWalking("hero"); ++i) h.Update(MouseAt(0, 0));
}

// The game's value decides in the first two rows, where the scene has none, and the scene's value
// in the last two.
TEST(WalkOnClick, AClickOnTheFloorWalksThereOnlyWhereTheGameOrSceneAsks) {
  struct Case {
    const char* name;
    bool game;
    std::optional<bool> scene;
    bool walks;
  } cases[] = {
      {"off", false, std::nullopt, false},
      {"game on", true, std::nullopt, true},
      {"scene off", true, false, false},
      {"scene on", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(worldGame(NewTrace(), {.walkOnClick = c.game, .sceneWalk = c.scene}));
    h.Start();
    h.Step(2);
    h.Click(120, 110);
    untilStill(h);
    // Where no walk is wanted the hero must still be at the start point. The parentheses around
    // Point keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(heroAt(h), c.walks ? (Point{120, 110}) : (Point{50, 130}));
  }
}

TEST(WalkOnClick, OutsideTheWalkboxesGoesToTheNearestWalkablePoint) {
  Harness h(worldGame(NewTrace()));
  h.Start();
  h.Step(2);
  h.Click(120, 90);  // above the floor strip, on no hotspot
  untilStill(h);
  // The strip's top edge is y 100, so the click at (120, 90) leads to (120, 100): x stays and y
  // moves by 10.
  EXPECT_EQ(heroAt(h), (Point{120, 100}));
}

TEST(WalkOnClick, ANewClickReplacesTheWalk) {
  Harness h(worldGame(NewTrace()));
  h.Start();
  h.Step(2);
  h.Click(300, 120, 5);
  const Point mid = heroAt(h);
  // Makes sure the first walk, from x 50 towards 300, is under way before the second click turns
  // it back.
  EXPECT_GT(mid.X, 50);
  h.Click(10, 110);
  untilStill(h);
  EXPECT_EQ(heroAt(h), (Point{10, 110}));
}

TEST(WalkOnClick, ADialogStopsTheClickedWalkButNotOneItsActionsOrder) {
  Harness h(worldGame(NewTrace()));
  Game& g = h.game();
  g.DialogManager->Register(
      Dialog{.Name = "chat", .Nodes = {{.Name = "start", .Lines = {{"hero", plain("Hm.")}}}}});
  h.Start();
  h.Step(2);
  // A long walk, from x 50 towards 300, so that it is still going when the dialog opens.
  h.Click(300, 120, 3);
  g.Do(RunDialog("chat"));
  h.Step(3);
  ASSERT_TRUE(View(g).DialogOpen());
  const Point stopped = heroAt(h);
  h.Step(10);
  EXPECT_EQ(heroAt(h), stopped);
  EXPECT_FALSE(View(g).CharacterWalking("hero"));

  // A walk a script orders while the dialog is open goes on.
  walkCharacter(g, "hero", {200, 120});
  h.Step(3);
  EXPECT_TRUE(View(g).CharacterWalking("hero"));
}

TEST(WalkTo, TheHandlerRunsOnArrivalFacingTheWayAsked) {
  auto trace = NewTrace();
  Harness h(worldGame(trace));
  Game& g = h.game();
  h.Start();
  h.Step(2);
  // The log may already hold lines from the start, so later checks compare with this count.
  const size_t logged = View(g).Messages().size();
  h.Click(190, 50);  // the chest, verb "look"
  // While the hero walks, the pending hotspot is known by its name in Approaching, and the action
  // queue stays empty until arrival.
  EXPECT_EQ(View(g).Approaching(), "chest");
  EXPECT_EQ(View(g).Queued(), 0u);
  // Nothing is logged or run on the way.
  h.Step(20);
  EXPECT_TRUE(trace->empty());
  EXPECT_EQ(View(g).Messages().size(), logged);
  untilStill(h);
  // Standing still is not yet acting: a few more updates let the handler run after the hero has
  // stopped.
  h.Step(3);
  EXPECT_EQ(heroAt(h), (Point{200, 120}));
  EXPECT_EQ(View(g).CharacterFacing("hero"), FacingUp);
  EXPECT_EQ(*trace, std::vector<std::string>{"look chest"});
  ASSERT_GT(View(g).Messages().size(), logged);
  EXPECT_EQ(View(g).Messages().back().Text, "> Look at chest");
  EXPECT_EQ(View(g).Approaching(), "");
}

TEST(WalkTo, WithoutOneTheThingActsAtOnceFromWhereThePlayerStands) {
  auto trace = NewTrace();
  Harness h(worldGame(trace, {.walkOnClick = false, .chestWalkTo = std::nullopt}));
  h.Start();
  h.Step(2);
  h.Click(190, 50);
  // With no walk-to the click queues the handler straight away, which is why the hero is still at
  // (50, 130) after it has run.
  EXPECT_EQ(View(h.game()).Queued(), 1u);
  h.Step(2);
  EXPECT_EQ(*trace, std::vector<std::string>{"look chest"});
  EXPECT_EQ(heroAt(h), (Point{50, 130}));
}

TEST(WalkTo, IsCancelledByAClickElsewhereASceneChangeOrALoad) {
  const std::string dir = ::testing::TempDir() + "walk_to_cancel";
  struct Case {
    const char* name;
    std::function<void(Harness&)> cancel;
  } cases[] = {
      {"floor click", [](Harness& h) { h.Click(100, 120); }},
      {"click on a thing without a walk-to", [](Harness& h) { h.Click(30, 50); }},
      {"right click", [](Harness& h) { h.Update(RightClickAt(100, 120)); }},
      {"scene change", [](Harness& h) { h.game().Do(GoTo("hall")); }},
      {"load", [](Harness& h) { h.game().LoadLater(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto trace = NewTrace();
    Harness h(worldGame(trace));
    h.game().SaveDir = dir;
    h.Start();
    h.Step(2);
    // Saved before the chest is clicked, so the load row returns to a state with no approach. Save
    // returns an error on failure, hence ASSERT_FALSE.
    ASSERT_FALSE(h.game().Save(1));
    h.Click(190, 50);
    h.Step(5);
    c.cancel(h);
    h.Step(20);  // a fade's midpoint, a load's next update
    EXPECT_EQ(View(h.game()).Approaching(), "");
    // Keeps updating well past the interruption, so that a handler merely delayed would show up in
    // the trace.
    h.Step(300);
    // Counts one entry rather than asking for an empty trace, because the row that clicks the lamp
    // can add "look lamp".
    EXPECT_EQ(std::count(trace->begin(), trace->end(), "look chest"), 0);
  }
}

TEST(WalkTo, AHeldItemIsUsedOnArrival) {
  auto trace = NewTrace();
  Harness h(worldGame(trace));
  Game& g = h.game();
  h.Start();
  h.Step(2);
  g.Inventory.Add("key");
  g.Inventory.Select("key");
  h.Click(190, 50);
  h.Step(5);
  EXPECT_EQ(View(g).SelectedItem(), "key");  // still held on the way
  untilStill(h);
  h.Step(3);
  // The held key takes the place of the verb: the same click with nothing held gives "look chest".
  EXPECT_EQ(*trace, std::vector<std::string>{"key on chest"});
  EXPECT_EQ(View(g).SelectedItem(), "");
}

TEST(Exits, WalkThereThenTravelAndArriveWhereTheExitSays) {
  Harness h(worldGame(NewTrace()));
  Game& g = h.game();
  h.Start();
  h.Step(2);
  g.SetSelectedVerb("use");
  h.Click(300, 60);
  // The exit was given no name, so it goes by "exit:" and its target scene.
  EXPECT_EQ(View(g).Approaching(), "exit:hall");
  // Has to cover the walk to (300, 110) as well as the scene change that follows it.
  h.Step(200);
  EXPECT_EQ(View(g).Scene(), "hall");
  EXPECT_EQ(heroAt(h), (Point{30, 120}));
  EXPECT_EQ(View(g).CharacterFacing("hero"), FacingRight);
  // The way back names no arrival: the room's own actor point.
  g.Do(GoTo(kStartRoom));
  h.Step(40);
  EXPECT_EQ(View(g).Scene(), kStartRoom);
  EXPECT_EQ(heroAt(h), (Point{50, 130}));
}

// Characters that carry a hotspot.
std::unique_ptr<Game> catGame(Trace trace) {
  // Adds two characters with overlapping boxes to the start room. A box is centred on the feet in
  // x and rises from them: the cat, 30 x 20 at (100, 120), covers x 85 to 115 and y 100 to 120;
  // the dog, 40 x 30 at (110, 125), covers x 90 to 130 and y 95 to 125.
  auto g = worldGame(trace, {.walkOnClick = false});
  // This hotspot sets neither Name nor Label, so both are taken from the character.
  g->CharacterManager->Register(Character{
      .Name = "cat",
      .Label = plain("Cirmos"),
      .Speed = 60,
      .W = 30,
      .H = 20,
      .Hotspot = MakeHotspot({.OnLook = TraceAction(trace, "look cat"),
                              .OnUseWith = {{"key", TraceAction(trace, "key on cat")}}})});
  // Here the hotspot has a name of its own, "rex", which is kept instead of "dog".
  g->CharacterManager->Register(
      Character{.Name = "dog",
                .W = 40,
                .H = 30,
                .Hotspot = MakeHotspot({.Name = "rex", .OnLook = TraceAction(trace, "look dog")})});
  // A copy, so the added actors count only once Set stores it. Actors is an optional that
  // worldGame has filled; pushing into an unset one would be undefined behaviour.
  Scene room = g->SceneManager->MustGet(kStartRoom);
  room.Actors->push_back({"cat", {100, 120}});
  room.Actors->push_back({"dog", {110, 125}});
  g->SceneManager->Set(room);
  return g;
}

TEST(CharacterHotspot, FollowsTheCharacterAndTakesItsNamesDefaults) {
  auto trace = NewTrace();
  Harness h(catGame(trace));
  Game& g = h.game();
  h.Start();
  h.Step(2);
  // (88, 101) lies in the cat's box but left of the dog's, which begins at x 90.
  const Hotspot* cat = g.HotspotAt({88, 101});
  ASSERT_NE(cat, nullptr);
  EXPECT_EQ(cat->Name, "cat");
  EXPECT_EQ(cat->Label.String(), "Cirmos");
  walkCharacter(g, "cat", {250, 120});
  h.Step(300);
  EXPECT_EQ(g.HotspotAt({88, 101}), nullptr);
  // With its feet at (250, 120) the cat covers x 235 to 265 and y 100 to 120.
  const Hotspot* moved = g.HotspotAt({250, 105});
  // The same hotspot, so a widget holding it across updates keeps it.
  EXPECT_EQ(moved, cat);
  h.Update(LeftClickAt(250, 105));
  h.Step(2);
  EXPECT_EQ(*trace, std::vector<std::string>{"look cat"});
}

TEST(CharacterHotspot, TheOneDrawnInFrontIsHitFirstAndBeforeTheSceneHotspots) {
  Harness h(catGame(NewTrace()));
  Game& g = h.game();
  h.Start();
  h.Step(2);
  // The dog's feet are lower (125 against 120): it is drawn in front where both boxes overlap.
  ASSERT_NE(g.HotspotAt({105, 110}), nullptr);
  EXPECT_EQ(g.HotspotAt({105, 110})->Name, "rex");
  // The dog's feet at 115 are now higher up than the cat's at 120, so the cat is in front; the
  // tested point is still inside both boxes.
  PlaceCharacter(g, "dog", Point{110, 115});
  EXPECT_EQ(g.HotspotAt({105, 110})->Name, "cat");
  // Standing in front of the chest, the cat is hit rather than the chest behind it.
  PlaceCharacter(g, "cat", Point{200, 75});
  // The cat's box is now x 185 to 215 and y 55 to 75, inside the chest's area.
  EXPECT_EQ(g.HotspotAt({200, 70})->Name, "cat");
  std::vector<std::string> order;
  for (const Hotspot* hs : HotspotsInHitOrder(g)) order.push_back(hs->Name);
  // Characters come first, the lowest feet leading (dog 115, cat 75), then the scene's hotspots in
  // their listed order, then the exit. The hero carries no hotspot and does not appear.
  EXPECT_EQ(order, (std::vector<std::string>{"rex", "cat", "chest", "lamp", "exit:hall"}));
}

TEST(CharacterHotspot, IsThereOnlyWhileTheCharacterIsInTheCurrentScene) {
  Harness h(catGame(NewTrace()));
  Game& g = h.game();
  h.Start();
  h.Step(2);
  g.Do(GoTo("hall"));
  h.Step(40);
  ASSERT_EQ(View(g).Scene(), "hall");
  // Still placed in the world, where it stood, but not in this scene.
  ASSERT_TRUE(View(g).HasCharacter("cat"));
  EXPECT_EQ(g.HotspotAt({100, 110}), nullptr);
}

TEST(CharacterHotspot, AWalkToIsAnOffsetFromTheCharactersFeet) {
  auto trace = NewTrace();
  // The cat must be changed while g0 still owns the game, as Harness takes it over below.
  auto g0 = catGame(trace);
  Character cat = g0->CharacterManager->MustGet("cat");
  Hotspot hs = *cat.Hotspot;
  hs.WalkTo = Point{-20, 5};
  cat.Hotspot = MakeHotspot(hs);
  g0->CharacterManager->Set(cat);
  Harness h(std::move(g0));
  Game& g = h.game();
  h.Start();
  h.Step(2);
  PlaceCharacter(g, "cat", Point{240, 115});
  h.Click(240, 105);
  untilStill(h);
  h.Step(3);
  // 240 - 20 and 115 + 5: the offset is applied to where the cat stands now, not to its starting
  // point (100, 120).
  EXPECT_EQ(heroAt(h), (Point{220, 120}));
  EXPECT_EQ(*trace, std::vector<std::string>{"look cat"});
}

// Items combined in the inventory of the default interface: slot i's middle.
Point slot(int i) {
  // Slots are 24 apart starting at x 132, and 11 more reaches the middle: slot 0 is at (143, 163),
  // slot 1 at (167, 163).
  return {132 + 24.0 * i + 11, 163};
}

// content changes the items before the game starts; ran is the single trace entry expected
// afterwards.
struct Combo {
  const char* name;
  std::function<void(Game&, Trace)> content;
  std::string ran;  // empty: nothing fits
};

// The rope is held and the hook clicked in all rows. The search goes: the rope's entry for the
// hook, the hook's entry for the rope, the rope's OnUseWithAny, then the hook's.
TEST(CombineItems, TheLookupIsSymmetricTheHeldItemFirst) {
  const Combo cases[] = {
      {"held's entry",
       [](Game& g, Trace t) {
         // Replaces the rope registered by the loop below, Description included; the log line
         // still reads "rope", so the name stands in for the missing text.
         g.ItemManager->Set(
             Item{.Name = "rope", .OnUseWith = {{"hook", TraceAction(t, "rope+hook")}}});
       },
       "rope+hook"},
      {"the other's entry",
       [](Game& g, Trace t) {
         g.ItemManager->Set(
             Item{.Name = "hook", .OnUseWith = {{"rope", TraceAction(t, "hook+rope")}}});
       },
       "hook+rope"},
      {"both: the held one's",
       [](Game& g, Trace t) {
         g.ItemManager->Set(
             Item{.Name = "rope", .OnUseWith = {{"hook", TraceAction(t, "rope+hook")}}});
         g.ItemManager->Set(
             Item{.Name = "hook", .OnUseWith = {{"rope", TraceAction(t, "hook+rope")}}});
       },
       "rope+hook"},
      {"held's any",
       [](Game& g, Trace t) {
         g.ItemManager->Set(Item{.Name = "rope", .OnUseWithAny = TraceAction(t, "rope+any")});
         g.ItemManager->Set(Item{.Name = "hook", .OnUseWithAny = TraceAction(t, "hook+any")});
       },
       "rope+any"},
      {"the other's any",
       [](Game& g, Trace t) {
         g.ItemManager->Set(Item{.Name = "hook", .OnUseWithAny = TraceAction(t, "hook+any")});
       },
       "hook+any"},
      {"a pair entry before any",
       [](Game& g, Trace t) {
         // The held rope fits anything, yet the hook's exact entry for the rope wins although the
         // hook is not held.
         g.ItemManager->Set(Item{.Name = "rope", .OnUseWithAny = TraceAction(t, "rope+any")});
         g.ItemManager->Set(
             Item{.Name = "hook", .OnUseWith = {{"rope", TraceAction(t, "hook+rope")}}});
       },
       "hook+rope"},
      {"nothing fits",
       [](Game& g, Trace t) {
         // The key is in the inventory too, but the click is on the hook, so this entry does not
         // apply.
         g.ItemManager->Set(
             Item{.Name = "rope", .OnUseWith = {{"key", TraceAction(t, "rope+key")}}});
       },
       ""},
  };
  for (const Combo& c : cases) {
    SCOPED_TRACE(c.name);
    auto trace = NewTrace();
    auto g0 = worldGame(trace, {.walkOnClick = false});
    g0->ItemManager->Register(Item{.Name = "rope", .Description = plain("rope")});
    g0->ItemManager->Register(Item{.Name = "hook", .Description = plain("hook")});
    c.content(*g0, trace);
    Harness h(std::move(g0));
    Game& g = h.game();
    // Lang is a global that other code can change, and the log and flash texts below are the
    // English ones.
    Lang = "en";
    h.Start();
    h.Step(2);
    // The order of adding decides the slots: rope 0, hook 1, key 2.
    g.Inventory.Add("rope");
    g.Inventory.Add("hook");
    g.Inventory.Add("key");
    g.SetSelectedVerb("use");
    h.Click(slot(0).X, slot(0).Y);  // holds the rope
    ASSERT_EQ(View(g).SelectedItem(), "rope");
    const size_t logged = View(g).Messages().size();
    h.Click(slot(1).X, slot(1).Y, 3);  // on the hook
    // The rope is let go in both outcomes, after a match and after a miss.
    EXPECT_EQ(View(g).SelectedItem(), "");
    if (c.ran.empty()) {
      EXPECT_TRUE(trace->empty());
      EXPECT_EQ(View(g).Flash(), "Not that.");
      EXPECT_EQ(View(g).Messages().size(), logged);
    } else {
      EXPECT_EQ(*trace, std::vector<std::string>{c.ran});
      EXPECT_EQ(View(g).Messages().back().Text, "> Use rope on hook");
    }
  }
}

TEST(CombineItems, AGameWithoutCombinationsHoldsTheOtherItemAsBefore) {
  Harness h(worldGame(NewTrace(), {.walkOnClick = false}));
  Game& g = h.game();
  // Neither the rope nor the key has OnUseWith or OnUseWithAny. In the "nothing fits" row above
  // one item has an entry, and a miss empties the hand; here the second click swaps the rope for
  // the key.
  g.ItemManager->Register(Item{.Name = "rope", .Description = plain("rope")});
  h.Start();
  h.Step(2);
  g.Inventory.Add("rope");
  g.Inventory.Add("key");
  g.SetSelectedVerb("use");
  h.Click(slot(0).X, slot(0).Y);
  h.Click(slot(1).X, slot(1).Y);
  EXPECT_EQ(View(g).SelectedItem(), "key");
  h.Update(MouseAt(slot(0).X, slot(0).Y));
  // A click there would hold the rope instead, so the line offers nothing to do with it.
  EXPECT_EQ(g.HoverHint(), "Use key");
}

TEST(CombineItems, TheHoverLineReadsUseAWithBInTheGamesLanguage) {
  auto g0 = worldGame(NewTrace(), {.walkOnClick = false});
  // The empty Seq gives the rope a combination that does nothing when run, which is enough for the
  // hover line to offer "with".
  g0->ItemManager->Register(Item{
      .Name = "rope", .Description = Text{{"en", "rope"}, {"hu", "kötél"}}, .OnUseWithAny = Seq()});
  g0->ItemManager->Set(Item{.Name = "key", .Description = Text{{"en", "key"}, {"hu", "kulcs"}}});
  Harness h(std::move(g0));
  Game& g = h.game();
  h.Start();
  h.Step(2);
  g.Inventory.Add("rope");
  g.Inventory.Add("key");
  g.Inventory.Select("rope");
  for (auto [lang, want] :
       {std::pair{"en", "Use rope with key"}, std::pair{"hu", "Használd kötél ezzel: kulcs"}}) {
    Lang = lang;
    h.Update(MouseAt(slot(1).X, slot(1).Y));
    EXPECT_EQ(g.HoverHint(), want);
  }
  // Puts the global back, as it outlives this test.
  Lang = "en";
  // Over the held item itself only the item; over a hotspot "use" whatever verb is selected, as
  // the click uses the item there.
  h.Update(MouseAt(slot(0).X, slot(0).Y));
  EXPECT_EQ(g.HoverHint(), "Use rope");
  h.Update(MouseAt(190, 50));
  EXPECT_EQ(g.HoverHint(), "Use rope on chest");
}

TEST(CharacterHotspot, ShrinksWithTheFigureWhereTheSceneScalesCharacters) {
  auto g = catGame(NewTrace());
  Scene room = g->SceneManager->MustGet(kStartRoom);
  // Both ends scale by 0.5, so characters are half size wherever their feet are and the numbers
  // below do not depend on y.
  room.Depth = DepthScaling{.FarY = 20, .FarScale = 0.5, .NearY = 120, .NearScale = 0.5};
  g->SceneManager->Set(room);
  Harness h(std::move(g));
  Game& game = h.game();
  h.Start();
  h.Step(2);
  // The cat's 30 x 20 box at half size: 15 x 10 above its feet at (100, 120), left of the dog.
  ASSERT_NE(game.HotspotAt({96, 115}), nullptr);
  EXPECT_EQ(game.HotspotAt({96, 115})->Name, "cat");
  // At full size this point is inside the cat's box; at half size the box begins only at x 92.5
  // and y 110.
  EXPECT_EQ(game.HotspotAt({88, 101}), nullptr);
}

}  // namespace
}  // namespace tolvane
