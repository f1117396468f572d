#include "demo/content/setup.h"

namespace bogrevar {

using namespace tolvane;

Script VictoryScript() {
  return Script{
      .Name = "victory",
      .Actions = Seq(say("Készen is van!"), PlaySound("snd/coffee_done"), Wait(0.6),
                     Say("cat", hu("Mióóóóu. *boldog macska*")), say("Bögrevár: megmentve."),
                     SetVar("score", 100), SetVar("player.mood", "Boldog"),
                     SetVar("cat.mood", "Boldog"), ShowEnd(hu("Vége — kösz, hogy játszottál!"))),
  };
}

}  // namespace bogrevar
