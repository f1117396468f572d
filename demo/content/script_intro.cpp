#include "demo/content/setup.h"

namespace bogrevar {

using namespace tolvane;

std::vector<ActionPtr> InitialVars() {
  // The clock's text is a variable so that a save keeps it in every language.
  return {SetVar("score", 0),
          SetVar("minutes", 0),
          SetVar("clock", hu("Nap 1 - %s")),
          Progress(0, 0),
          SetVar("player.state", hu("Ébren")),
          SetVar("player.mood", hu("Álmos")),
          SetVar("cat.state", hu("Várakozik")),
          SetVar("cat.mood", hu("Türelmetlen"))};
}

Script IntroScript() {
  // The world start replaces the whole state, so the initial variables are set by the first
  // steps of the script the world start runs: they hold from the first update, before the first
  // frame is drawn, and again after a restart.
  std::vector<ActionPtr> steps = InitialVars();
  for (ActionPtr a :
       {Wait(0.4), say("Brr, hideg van."), say("Egy kávé kéne, mielőtt szétszakad a fejem."),
        Walk("player", {200, 145}), SetVar("player.mood", hu("Eltökélt"))}) {
    steps.push_back(a);
  }
  return Script{.Name = "intro", .Actions = Seq(steps)};
}

}  // namespace bogrevar
