/*
 * Plays the closing lines once the coffee is made and finishes with the end card.
 */
#include "demo/content/setup.h"

namespace bogrevar {

using namespace tolvane;

// Progress runs before ShowEnd, so the end menu's score and minutes include this last step.
Script VictoryScript() {
  return Script{
      .Name = "victory",
      .Actions =
          Seq(say("Készen is van!"), PlaySound("snd/coffee_done"), Progress(20, 4), Wait(0.6),
              SetVar("cat.state", hu("Dorombol")), Say("cat", hu("Mióóóóu. *boldog macska*")),
              say("Bögrevár: megmentve."), SetVar("player.mood", hu("Boldog")),
              SetVar("cat.mood", hu("Boldog")), ShowEnd(hu("Vége — kösz, hogy játszottál!"))),
  };
}

}  // namespace bogrevar
