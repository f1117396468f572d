/*
 * Builds the bedroom, where the game begins and the key is found, and the strip of floor it shares
 * with the kitchen. The key_taken flag ties the room together: it picks the nightstand's lines,
 * guards the pickup and hides the key's prop.
 */
#include "demo/content/setup.h"

namespace bogrevar {

using namespace tolvane;

// The bedroom and the kitchen share one strip of floor in front of the furniture.
Polygon floorStrip() {
  // Covers x 10 to 310 and y 135 to 160, so the WalkTo and Arrive points of both rooms, at y 145,
  // lie inside it. Keep it out of an unnamed namespace, because the kitchen's file declares and
  // calls it.
  return PolyRect(10, 135, 300, 25);
}

Scene Bedroom() {
  // Shared by the nightstand's use and take handlers, which both check key_taken first, so the key
  // and its 10 points come once. The test is on the flag and not on HasItem("key"), since opening
  // the cupboard takes the key away and the nightstand would then offer it again.
  ActionPtr takeKey =
      Seq(PlaySound("snd/pickup"), Give("key"), SetFlag("key_taken"), Progress(10, 2));
  return Scene{
      .Name = "bedroom",
      .Title = hu("Hálószoba"),
      .Background = "bg/bedroom",
      .Music = "mus/wakeup",
      .Hotspots =
          {
              {.Name = "bed",
               .Area = Rectangle{20, 70, 90, 60},
               .Label = hu("ágy"),
               .Forms = forms("az ágyat", "az ágyon", "az ággyal", "the bed"),
               .OnLook = say("A párnám még meleg."),
               .OnUse = say("Most keltem fel. Nem alszom vissza.")},
              {.Name = "nightstand",
               .Area = Rectangle{115, 80, 35, 50},
               .Label = hu("éjjeliszekrény"),
               .Forms = forms("az éjjeliszekrényt", "az éjjeliszekrényen", "az éjjeliszekrénnyel",
                              "the nightstand"),
               .OnLook = If(Flag("key_taken"), say("Üres a tetején."),
                            say("Egy rozsdás kulcs az éjjeliszekrényemen.")),
               .OnUse = If(Flag("key_taken"), say("Már elvittem a kulcsot."),
                           Seq(takeKey, say("Megvan a kulcs."))),
               .OnTake = If(Flag("key_taken"), say("Már elvittem."),
                            Seq(takeKey, say("Pont jól jöhet."))),
               .WalkTo = Point{130, 145},
               .Face = FacingUp},
          },
      // The kitchen door: walked to, then through; he comes in by the kitchen's own door.
      .Exits = {{.To = "kitchen",
                 .Label = hu("ajtó"),
                 .Forms = forms("az ajtót", "az ajtón", "az ajtóval", "the door"),
                 .Area = Rectangle{260, 50, 40, 90},
                 .OnLook = say("Az ajtó a konyhába vezet."),
                 .WalkTo = Point{260, 145},
                 .Face = FacingRight,
                 .Arrive = Point{40, 145},
                 .ArriveFace = FacingRight,
                 .Sound = "snd/door"}},
      .Walkboxes = std::vector<Polygon>{floorStrip()},
      .Actors = std::vector<SceneActor>{{"player", {160, 145}}},
      .Props = {{.Name = "key",
                 .Picture = "prop/key_on_nightstand",
                 .At = {141, 94},
                 .When = Not(Flag("key_taken"))}},
  };
}

}  // namespace bogrevar
