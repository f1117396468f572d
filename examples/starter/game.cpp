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
const Rectangle kParrot{140, 70, 24, 40};

Scene Cellar() {
  ActionPtr takeKey = Seq(Walk("hero", {70, 128}), Give("key"), SetFlag("key_found"),
                          say("A key, under the straw."));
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
               .OnTake = If(Flag("key_found"), say("Nothing else in there."), takeKey)},
              {.Name = "parrot",
               .Area = kParrot,
               .Label = en("parrot"),
               .OnLook = say("A parrot. It looks like it knows things."),
               .OnTalk = RunDialog("parrot")},
          },
      // The door is the exit: it needs the flag the key sets, and says why until then.
      .Exits = {{.To = "outside",
                 .Label = en("door"),
                 .Side = ExitRight,
                 .Area = kDoor,
                 .Needs = "door_unlocked",
                 .Blocked = say("Locked. There must be a key somewhere."),
                 .OnLook = say("A heavy door with a brass lock.")}},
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
                .Player = "hero"});
  // Paths inside the embedded tree the CMakeLists declares (assets/ below this folder).
  g->AssetManager->Register({"bg/cellar", "assets/cellar.png", AssetImage});
  g->AssetManager->Register({"bg/outside", "assets/outside.png", AssetImage});
  // No sprites: both are drawn as placeholder figures in their boxes.
  g->CharacterManager->Register({.Name = "hero", .Label = en("you"), .W = 20, .H = 44});
  g->CharacterManager->Register({.Name = "parrot",
                                 .Label = en("Parrot"),
                                 .SpeechColor = Color{120, 230, 120, 255},
                                 .W = 14,
                                 .H = 22});
  g->ItemManager->Register(
      {.Name = "key",
       .Description = en("small key"),
       // Used on the door's exit hotspot, which carries no table of its own.
       .OnUseWith = {{"exit:outside", Seq(TakeAway("key"), SetFlag("door_unlocked"),
                                          say("Click. The lock gives."))}}});
  g->DialogManager->Register(Parrot());
  g->SceneManager->Register(Cellar());
  g->SceneManager->Register(Outside());
  g->StageManager->Register({.Name = "play", .World = true});
  // No widgets registered: the engine puts up its default interface.
  return g;
}

}  // namespace starter
