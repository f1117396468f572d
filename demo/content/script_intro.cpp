#include "demo/content/setup.h"

namespace bogrevar {

using namespace tolvane;

std::vector<ActionPtr> InitialVars() {
  return {SetVar("score", 0),
          SetVar("time", "Nap 1 - 07:23"),
          SetVar("player.state", "Ébren"),
          SetVar("player.mood", "Álmos"),
          SetVar("cat.state", "Várakozik"),
          SetVar("cat.mood", "Türelmetlen")};
}

Script IntroScript() {
  // The world start replaces the whole state, so the initial variables are set by the first
  // steps of the script the world start runs: they hold from the first update, before the first
  // frame is drawn, and again after a restart.
  std::vector<ActionPtr> steps = InitialVars();
  for (ActionPtr a :
       {Wait(0.4), say("Brr, hideg van."), say("Egy kávé kéne, mielőtt szétszakad a fejem."),
        Walk("player", {200, 145}), SetVar("player.mood", "Eltökélt")}) {
    steps.push_back(a);
  }
  return Script{.Name = "intro", .Actions = Seq(steps)};
}

}  // namespace bogrevar
