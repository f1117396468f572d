// Small games for the explorer's tests, each built to show one finding.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "support/game_fixture.h"

namespace tolvane::exploretest {

inline Text en(const char* s) {
  return Text{{"en", s}};
}

inline Hotspot spot(const char* name, double x) {
  return Hotspot{.Name = name, .Area = Rectangle{x, 20, 30, 30}, .Label = en(name)};
}

// A coin on the table wins at the machine; the bin swallows it for good, a dead end.
inline std::unique_ptr<Game> CoinGame() {
  auto g = testsupport::MinimalGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  Hotspot table = spot("table", 10);
  table.OnTake = If(Not(Flag("coin_taken")), Seq(Give("coin"), SetFlag("coin_taken")));
  table.OnLook = Say("player", en("A table."));
  Hotspot machine = spot("machine", 60);
  machine.OnUseWith = {{"coin", Seq(TakeAway("coin"), ShowEnd(en("You win")))}};
  Hotspot bin = spot("bin", 110);
  bin.OnUseWith = {{"coin", Seq(TakeAway("coin"), Say("player", en("Gone.")))}};
  room.Hotspots = {table, machine, bin};
  g->SceneManager->Set(room);
  g->ItemManager->Register(Item{.Name = "coin", .Description = en("coin")});
  return g;
}

// A friend whose dialog has a node nothing leads to, and a choice that sets a flag nothing reads.
// The door opens once the friend was asked (a Once choice).
inline std::unique_ptr<Game> ChatGame() {
  auto g = testsupport::MinimalGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  Hotspot friendSpot = spot("friend", 10);
  friendSpot.OnTalk = RunDialog("chat");
  Hotspot door = spot("door", 60);
  door.OnUse = If(Flag("asked"), ShowEnd(en("Out")), Say("player", en("Locked.")));
  room.Hotspots = {friendSpot, door};
  g->SceneManager->Set(room);
  g->DialogManager->Register(Dialog{
      .Name = "chat",
      .Start = "start",
      .Nodes = {
          DialogNode{.Name = "start",
                     .Lines = {{"friend", en("Hi.")}},
                     .Choices = {{.Text = en("Ask"),
                                  .Once = true,
                                  .Actions = {SetFlag("asked"), GotoNode("more")}},
                                 {.Text = en("Bye"), .Actions = {SetFlag("gossip"), EndDialog()}}}},
          DialogNode{.Name = "more",
                     .Lines = {{"friend", en("The door is open.")}, {"friend", en("Go.")}},
                     .Choices = {{.Text = en("Thanks"), .Actions = {EndDialog()}}}},
          DialogNode{.Name = "secret",
                     .Lines = {{"friend", en("Nobody hears this.")}},
                     .Choices = {{.Text = en("Oh"), .Actions = {EndDialog()}}}},
      }});
  return g;
}

// Lamps, each switched on and off by using it; the door opens when all are on. 2^lamps states
// whose frontier is wide enough to keep several threads busy.
inline std::unique_ptr<Game> LampsGameOf(int lamps) {
  auto g = testsupport::MinimalGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  room.Hotspots.clear();
  std::vector<ConditionPtr> allOn;
  for (int i = 0; i < lamps; ++i) {
    const std::string name = "lamp" + std::to_string(i);
    Hotspot h{.Name = name, .Area = Rectangle{10.0 + 40 * i, 20, 30, 30}};
    h.OnUse = If(Flag(name), Seq(ClearFlag(name), Say("player", en("Off."))),
                 Seq(SetFlag(name), Say("player", en("On."))));
    room.Hotspots.push_back(h);
    allOn.push_back(Flag(name));
  }
  Hotspot door = spot("door", 250);
  door.OnUse = If(And(allOn), ShowEnd(en("Bright")));
  room.Hotspots.push_back(door);
  g->SceneManager->Set(room);
  return g;
}

// The coin game with a lamp to switch on and off while the coin is at hand, so the coin can go
// into the bin from two states that lead to two dead ones; winning sets a flag the table reads,
// and the end card runs over two lines.
inline std::unique_ptr<Game> LampCoinGame() {
  auto g = CoinGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  Hotspot lamp = spot("lamp", 160);
  lamp.OnUse = If(HasItem("coin"), If(Flag("lit"), ClearFlag("lit"), SetFlag("lit")),
                  Say("player", en("It does not switch.")));
  room.Hotspots.push_back(lamp);
  room.Hotspots[0].OnLook =
      If(Flag("won"), Say("player", en("Done.")), Say("player", en("A table.")));
  room.Hotspots[1].OnUseWith = {
      {"coin", Seq(TakeAway("coin"), SetFlag("won"), ShowEnd(en("You win\nThe end")))}};
  g->SceneManager->Set(room);
  return g;
}

// Two chains that join at the altar: the key opens the box with the gem; the ladder reaches the
// nest with the feather. The altar takes both, in either order, and ends the game. The parrot
// can be asked, which nothing needs.
inline std::unique_ptr<Game> AltarGame() {
  auto g = testsupport::MinimalGame();
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  Hotspot table = spot("table", 10);
  table.OnTake = If(Not(Flag("key_taken")), Seq(Give("key"), SetFlag("key_taken")));
  Hotspot box = spot("box", 50);
  box.OnUseWith = {{"key", Seq(TakeAway("key"), Give("gem"), SetFlag("box_open"))}};
  Hotspot shed = spot("shed", 90);
  shed.OnTake = If(Not(Flag("ladder_taken")), Seq(Give("ladder"), SetFlag("ladder_taken")));
  Hotspot tree = spot("tree", 130);
  tree.OnUseWith = {{"ladder", Seq(TakeAway("ladder"), Give("feather"), SetFlag("nest_reached"))}};
  Hotspot altar = spot("altar", 170);
  altar.OnUseWith = {{"gem", Seq(TakeAway("gem"), SetFlag("gem_placed"),
                                 If(Flag("feather_placed"), ShowEnd(en("Done"))))},
                     {"feather", Seq(TakeAway("feather"), SetFlag("feather_placed"),
                                     If(Flag("gem_placed"), ShowEnd(en("Done"))))}};
  Hotspot parrot = spot("parrot", 210);
  parrot.OnTalk = If(Not(Flag("asked")), Seq(SetFlag("asked"), Say("player", en("Hello."))));
  room.Hotspots = {table, box, shed, tree, altar, parrot};
  g->SceneManager->Set(room);
  for (const char* item : {"key", "gem", "ladder", "feather"}) {
    g->ItemManager->Register(Item{.Name = item, .Description = en(item)});
  }
  return g;
}

// The player walks across the room to pull a rope, which opens the door to the hall; going
// through it fades to the hall, whose window ends the game. Walks and fades that take hundreds
// of updates when played.
inline std::unique_ptr<Game> WalkGame() {
  auto g = testsupport::MinimalGame(Game{.Player = "player"});
  g->CharacterManager->Register(Character{.Name = "player", .Speed = 60});
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  room.Actors = std::vector<SceneActor>{{.CharacterName = "player", .At = Point{20, 150}}};
  Hotspot rope = spot("rope", 260);
  rope.OnUse = Seq(Walk("player", Point{290, 150}), SetFlag("pulled"), Say("player", en("Click.")));
  Hotspot door = spot("door", 10);
  door.OnUse = If(Flag("pulled"), Seq(Walk("player", Point{25, 150}), GoTo("hall")),
                  Say("player", en("Shut.")));
  room.Hotspots = {rope, door};
  g->SceneManager->Set(room);
  Scene hall{.Name = "hall",
             .Background = testsupport::kRoomAsset,
             .Actors = std::vector<SceneActor>{{.CharacterName = "player", .At = Point{40, 150}}}};
  Hotspot window = spot("window", 200);
  window.OnUse = Seq(Walk("player", Point{215, 150}), ShowEnd(en("Outside")));
  hall.Hotspots = {window};
  g->SceneManager->Register(hall);
  return g;
}

inline std::unique_ptr<Game> LampsGame() {
  return LampsGameOf(5);
}

}  // namespace tolvane::exploretest

namespace tolvane::exploretest {

// A bench to walk to (rope and hook on it), the two combined into a grapple, and a crow carrying
// its own hotspot that the grapple catches. The wall is walked to for nothing.
inline std::unique_ptr<Game> WorkshopGame() {
  auto g = testsupport::MinimalGame(Game{.Player = "hero", .WalkOnClick = true});
  g->CharacterManager->Register(Character{.Name = "hero", .Speed = 240, .W = 20, .H = 40});
  g->CharacterManager->Register(
      Character{.Name = "crow",
                .W = 20,
                .H = 20,
                .Hotspot = MakeHotspot({.Label = en("crow"),
                                        .OnUseWith = {{"grapple", ShowEnd(en("Caught"))}},
                                        .WalkTo = Point{-30, 0}})});
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  Hotspot bench = spot("bench", 10);
  bench.OnTake =
      If(Not(Flag("bench_empty")), Seq(Give("rope"), Give("hook"), SetFlag("bench_empty")));
  bench.WalkTo = Point{25, 120};
  Hotspot wall = spot("wall", 60);
  wall.WalkTo = Point{75, 120};
  room.Hotspots = {bench, wall};
  room.Walkboxes = std::vector<Polygon>{PolyRect(0, 100, 320, 40)};
  room.Actors = std::vector<SceneActor>{{"hero", {160, 130}}, {"crow", {250, 110}}};
  g->SceneManager->Set(room);
  g->ItemManager->Register(
      Item{.Name = "rope",
           .Description = en("rope"),
           .OnUseWith = {{"hook", Seq(TakeAway("rope"), TakeAway("hook"), Give("grapple"))}}});
  g->ItemManager->Register(Item{.Name = "hook", .Description = en("hook")});
  g->ItemManager->Register(Item{.Name = "grapple", .Description = en("grapple")});
  return g;
}

}  // namespace tolvane::exploretest
