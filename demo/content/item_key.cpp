#include "demo/content/setup.h"

namespace bogrevar {

using namespace tolvane;

Item Key() {
  return Item{
      .Name = "key",
      .Sprite = "spr/key",
      .Description = hu("rozsdás kulcs"),
      .Forms = forms("a kulcsot", "a kulcson", "a kulccsal", "the key"),
      // Any hotspot named "cupboard" that has no use-with handler of its own for the key.
      .OnUseWith = {{"cupboard",
                     Seq(PlaySound("snd/cupboard"), say("Klikk."), SetFlag("cupboard_open"),
                         Give("beans"), TakeAway("key"), say("Bab van benne. Pont, ami kell."))}},
  };
}

Item Beans() {
  return Item{.Name = "beans",
              .Sprite = "spr/beans",
              .Description = hu("őrölt kávébab"),
              .Forms = forms("a babot", "a babon", "a babbal", "the beans")};
}

Item Mug() {
  return Item{.Name = "mug",
              .Sprite = "spr/mug",
              .Description = hu("kedvenc bögréje"),
              .Forms = forms("a bögrét", "a bögrén", "a bögrével", "the mug")};
}

}  // namespace bogrevar
