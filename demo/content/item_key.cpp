/*
 * Defines the three things the player can carry: the key, the beans and the mug. Their names are
 * what the scenes' Give, TakeAway, HasItem and use-with entries refer to, so a rename has to be
 * made there too.
 */
#include "demo/content/setup.h"

namespace bogrevar {

using namespace tolvane;

// Uses the same OpenCupboard() as the kitchen's cupboard. That action takes the key away, so
// points and beans are not handed out twice.
Item Key() {
  return Item{
      .Name = "key",
      .Sprite = "spr/key",
      .Description = hu("rozsdás kulcs"),
      .Forms = forms("a kulcsot", "a kulcson", "a kulccsal", "the key"),
      .OnLook = say("Egy rozsdás kulcs. Valamit biztosan nyit a konyhában."),
      // Any hotspot named "cupboard" that has no use-with handler of its own for the key.
      .OnUseWith = {{"cupboard", OpenCupboard()}},
  };
}

Item Beans() {
  return Item{.Name = "beans",
              .Sprite = "spr/beans",
              .Description = hu("őrölt kávébab"),
              .Forms = forms("a babot", "a babon", "a babbal", "the beans"),
              .OnLook = say("Frissen őrölt kávé. Már az illata is ébreszt.")};
}

Item Mug() {
  return Item{.Name = "mug",
              .Sprite = "spr/mug",
              .Description = hu("kedvenc bögréje"),
              .Forms = forms("a bögrét", "a bögrén", "a bögrével", "the mug"),
              .OnLook = say("A kedvenc bögrém, csorba a füle.")};
}

}  // namespace bogrevar
