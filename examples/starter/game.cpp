#include "game.h"

namespace starter {

using namespace tolvane;

namespace {

Text en(const char* s) {
  return Text{{"en", s}};
}

ActionPtr say(const char* s) {
  return Say("hero", en(s));
}

// Coordinates are logical pixels from the top left of the 320 x 200 screen. The default interface
// takes the strip below y 140, so the floor the characters walk on ends above it.
const Rectangle kCrate{40, 78, 60, 40};
const Rectangle kDoor{240, 34, 44, 84};
Scene Cellar() {
  // The player walks up to the crate before acting on it (WalkTo), facing it.
  ActionPtr takeKey = Seq(Give("key"), Give("rag"), SetFlag("key_found"),
                          say("A rusty key under the straw, and an old rag."));
  return Scene{
      .Name = "cellar",
      .Title = en("Cellar"),
      .Background = "bg/cellar",
      .Hotspots =
          {
              {.Name = "crate",
               .Area = kCrate,
               .Label = en("crate"),
               .OnLook = If(Flag("key_found"), say("Only straw now."),
                            say("An old crate. Something glints inside.")),
               .OnUse = If(Flag("key_found"), say("Nothing else in there."), takeKey),
               .OnTake = If(Flag("key_found"), say("Nothing else in there."), takeKey),
               .WalkTo = Point{70, 128},
               .Face = FacingUp},
          },
      // The door is the exit: it needs the flag the key sets, and says why until then. The
      // player walks to it first, and comes in outside where this door leads.
      .Exits = {{.To = "outside",
                 .Label = en("door"),
                 .Side = ExitRight,
                 .Area = kDoor,
                 .Needs = "door_unlocked",
                 .Blocked = say("Locked. There must be a key somewhere."),
                 .OnLook = say("A heavy door with a brass lock."),
                 .WalkTo = Point{250, 128},
                 .Face = FacingRight,
                 .Arrive = Point{40, 130},
                 .ArriveFace = FacingRight}},
      .Walkboxes = std::vector<Polygon>{PolyRect(10, 112, 300, 26)},
      .Actors = std::vector<SceneActor>{{"hero", {200, 130}}, {"parrot", {152, 118}}},
  };
}

Scene Outside() {
  return Scene{
      .Name = "outside",
      .Title = en("Outside"),
      .Background = "bg/outside",
      .Actors = std::vector<SceneActor>{{"hero", {60, 130}}},
      .OnEnter = Seq(say("Fresh air at last."), ShowEnd(en("You escaped the cellar. The end."))),
  };
}

Dialog Parrot() {
  return Dialog{
      .Name = "parrot",
      .Nodes =
          {
              {.Name = "start",
               .Lines = {{"parrot", en("Squawk! Lost your key?")}},
               .Choices =
                   {
                       {.Text = en("Where is it?"),
                        .Actions = {Say("parrot", en("In the crate! In the crate!")), EndDialog()}},
                       {.Text = en("Never mind."), .Actions = {EndDialog()}},
                   }},
          },
  };
}

}  // namespace

std::unique_ptr<Game> Build() {
  auto g = New({.Title = "Starter",
                .Width = 320,
                .Height = 200,
                .StartStage = "play",
                .StartScene = "cellar",
                .Player = "hero",
                // A left click on the floor walks the player there.
                .WalkOnClick = true});
  // Paths inside the embedded tree the CMakeLists declares (assets/ below this folder).
  g->AssetManager->Register({"bg/cellar", "assets/cellar.png", AssetImage});
  g->AssetManager->Register({"bg/outside", "assets/outside.png", AssetImage});
  // No sprites: both are drawn as placeholder figures in their boxes.
  g->CharacterManager->Register({.Name = "hero", .Label = en("you"), .W = 20, .H = 44});
  // The parrot carries its own hotspot: it can be clicked wherever it stands, and the player
  // walks up to its left (an offset from its feet) before talking to it.
  g->CharacterManager->Register(
      {.Name = "parrot",
       .Label = en("Parrot"),
       .SpeechColor = Color{120, 230, 120, 255},
       .W = 14,
       .H = 22,
       .Hotspot = MakeHotspot(
           {.OnLook = If(Or(HasItem("key"), HasItem("rag")), say("The parrot eyes what I carry."),
                         say("A parrot. It looks like it knows things.")),
            .OnTalk = RunDialog("parrot"),
            .WalkTo = Point{-26, 10},
            .Face = FacingRight})});
  g->ItemManager->Register(
      {.Name = "key",
       .Description = en("rusty key"),
       // Used on the door's exit hotspot, which carries no table of its own; only once the rag
       // has cleaned it.
       .OnUseWith = {{"exit:outside", If(Flag("key_clean"),
                                         Seq(TakeAway("key"), SetFlag("door_unlocked"),
                                             say("Click. The lock gives.")),
                                         say("Too rusty to turn. If only I could clean it."))}}});
  // Two items combined: the rag on the key (or the key on the rag, the same entry).
  g->ItemManager->Register({.Name = "rag",
                            .Description = en("old rag"),
                            .OnUseWith = {{"key", Seq(TakeAway("rag"), SetFlag("key_clean"),
                                                      say("I rub the rust off the key."))}}});
  g->DialogManager->Register(Parrot());
  g->SceneManager->Register(Cellar());
  g->SceneManager->Register(Outside());
  g->StageManager->Register({.Name = "play", .World = true});
  // No widgets registered: the engine puts up its default interface.
  return g;
}

}  // namespace starter
