/*
 * Builds the kitchen, where the puzzle is solved: the key opens the cupboard for the beans, the
 * shelf gives the mug, and both go into the coffee machine. Progress is kept in flags, which
 * choose the spoken lines, block repeated pickups and switch the props on and off. When the second
 * ingredient goes in, the victory script runs.
 */
#include "demo/content/setup.h"

namespace bogrevar {

using namespace tolvane;

// Defined in scene_bedroom.cpp and declared here by hand, so a change to its name or parameters
// has to be made in both places.
Polygon floorStrip();

namespace {

// Must come after the step that sets its ingredient's flag. With the beans in first, the mug's
// flag is still unset and he says that one thing is missing; adding the mug then finds both flags
// set and starts the victory script. The order of the two ingredients does not matter.
ActionPtr victoryWhenReady() {
  return If(And(Flag("coffee_has_beans"), Flag("coffee_has_mug")), RunScript("victory"),
            say("Már csak egy dolog hiányzik."));
}

// Does not check mug_taken itself: the shelf's use and take handlers do that before they run it.
// The flag outlives the mug's stay in the inventory, so the shelf gives no second mug after the
// first has gone into the machine.
ActionPtr takeMug() {
  return Seq(PlaySound("snd/pickup"), Give("mug"), SetFlag("mug_taken"), Progress(10, 2),
             say("Levettem a kedvenc bögrémet."));
}

}  // namespace

// Reached in three ways: by using the cupboard while carrying the key, through the cupboard's
// use-with entry, and through the key's own entry in item_key.cpp. It does not test for the key,
// so a new caller has to. Taking the key away closes those routes again, while cupboard_open
// changes the cupboard's lines, shows its open door, stops the key hint and removes the cat's
// question about the beans.
ActionPtr OpenCupboard() {
  return Seq(PlaySound("snd/cupboard"), say("Klikk! A kulcs elfordul, az ajtó kinyílik."),
             SetFlag("cupboard_open"), Give("beans"), TakeAway("key"), Progress(20, 4),
             say("Egy zacskó kávébab. Pont, ami kell."));
}

Scene Kitchen() {
  // The machine's props follow the same two flags as the victory check: each ingredient appears as
  // its flag is set, and the steam needs both. The steam loops through three frames of 0.2
  // seconds, a cycle of 0.6 seconds. Prop positions are matched to the background picture and
  // hotspot areas, so move them together. The hint about the key is said once, and only while the
  // cupboard is still shut.
  return Scene{
      .Name = "kitchen",
      .Title = hu("Konyha"),
      .Background = "bg/kitchen",
      .Music = "mus/calm",
      .Hotspots =
          {
              {.Name = "cupboard",
               .Area = Rectangle{30, 40, 80, 80},
               .Label = hu("szekrény"),
               .Forms = forms("a szekrényt", "a szekrényen", "a szekrénnyel", "the cupboard"),
               .OnLook = If(Flag("cupboard_open"), say("Konyhaszekrény. Nyitva, a bab már nálam."),
                            say("Konyhaszekrény. Zárva.")),
               .OnUse = If(Flag("cupboard_open"), say("Már nyitva van."),
                           If(HasItem("key"), OpenCupboard(), say("Zárva. Kéne egy kulcs."))),
               .OnUseWith = {{"key", OpenCupboard()}},
               .WalkTo = Point{70, 145},
               .Face = FacingUp},
              {.Name = "shelf",
               .Area = Rectangle{115, 45, 35, 50},
               .Label = hu("polc"),
               .Forms = forms("a polcot", "a polcon", "a polccal", "the shelf"),
               .OnLook = say("A polc tele bögrékkel."),
               .OnUse = If(Flag("mug_taken"), say("Már elvettem egyet."), takeMug()),
               .OnTake = If(Flag("mug_taken"), say("Tiszta már mind elfogyott."), takeMug()),
               .WalkTo = Point{125, 145},
               .Face = FacingUp},
              {.Name = "coffee_machine",
               .Area = Rectangle{160, 75, 50, 55},
               .Label = hu("kávéfőző"),
               .Forms = forms("a kávéfőzőt", "a kávéfőzőn", "a kávéfőzővel", "the coffee machine"),
               .OnLook = say("A jó öreg kávéfőző."),
               .OnUse = If(And(Flag("coffee_has_beans"), Flag("coffee_has_mug")),
                           RunScript("victory"), say("Még hiányzik valami. Bab? Bögre?")),
               .OnUseWith =
                   {
                       {"beans", Seq(PlaySound("snd/machine"), SetFlag("coffee_has_beans"),
                                     TakeAway("beans"), Progress(15, 3), say("Bab a helyén."),
                                     victoryWhenReady())},
                       {"mug",
                        Seq(PlaySound("snd/machine"), SetFlag("coffee_has_mug"), TakeAway("mug"),
                            Progress(15, 3), say("Bögre a helyén."), victoryWhenReady())},
                   },
               // Beside it, facing it, so the mug, the beans and the steam show.
               .WalkTo = Point{154, 145},
               .Face = FacingRight},
          },
      // The cat is clickable as a character (setup.cpp); the door back is the exit, and he
      // comes into the bedroom by its door, not where he woke up.
      .Exits = {{.To = "bedroom",
                 .Label = hu("ajtó"),
                 .Forms = forms("az ajtót", "az ajtón", "az ajtóval", "the door"),
                 .Area = Rectangle{0, 40, 22, 90},
                 .OnLook = say("Vissza a hálóba."),
                 .WalkTo = Point{20, 145},
                 .Face = FacingLeft,
                 .Arrive = Point{260, 145},
                 .ArriveFace = FacingLeft,
                 .Sound = "snd/door"}},
      .Walkboxes = std::vector<Polygon>{floorStrip()},
      .Triggers = {{.Name = "kitchen_with_key_hint",
                    .When = And(HasItem("key"), Not(Flag("cupboard_open"))),
                    .Do = say("A kulcs jól jöhet a szekrényhez."),
                    .Once = true}},
      .Actors = std::vector<SceneActor>{{"player", {60, 145}}, {"cat", {215, 142}}},
      .Props =
          {
              {.Name = "cupboard_open",
               .Picture = "prop/cupboard_open",
               .At = {30, 40},
               .When = Flag("cupboard_open")},
              {.Name = "mug_on_shelf",
               .Picture = "prop/mug_on_shelf",
               .At = {138, 81},
               .When = Not(Flag("mug_taken"))},
              {.Name = "beans_in_machine",
               .Picture = "prop/beans_in_machine",
               .At = {186, 70},
               .When = Flag("coffee_has_beans")},
              {.Name = "mug_in_machine",
               .Picture = "prop/mug_in_machine",
               .At = {175, 89},
               .When = Flag("coffee_has_mug")},
              {.Name = "steam",
               .Picture = "prop/steam",
               .At = {170, 43},
               .When = And(Flag("coffee_has_beans"), Flag("coffee_has_mug")),
               .Clip = AnimationClip{.Frames = {{0, 0, 16, 46}, {16, 0, 16, 46}, {32, 0, 16, 46}},
                                     .FrameTime = 0.2,
                                     .Loop = true}},
          },
  };
}

}  // namespace bogrevar
