// Bögrevár: a two-room morning, from waking up to the first coffee.
#pragma once

#include <memory>
#include <vector>

#include "engine/tolvane.h"

namespace bogrevar {

// The game, fully registered and ready for tolvane::Run.
std::unique_ptr<tolvane::Game> Build();
void registerUI(tolvane::Game& g);

extern const std::vector<tolvane::Asset> Assets;

// A single-translation Hungarian text.
inline tolvane::Text hu(const char* s) {
  return tolvane::Text{{"hu", s}};
}
// The player's line.
inline tolvane::ActionPtr say(const char* s) {
  return tolvane::Say("player", hu(s));
}

// Story content (one file each).
extern const tolvane::Theme BogrevarTheme;
tolvane::Character Player();
tolvane::Character Cat();
tolvane::Item Key();
tolvane::Item Beans();
tolvane::Item Mug();
tolvane::Dialog CatMorning();
tolvane::Script IntroScript();
tolvane::Script VictoryScript();
tolvane::Scene Bedroom();
tolvane::Scene Kitchen();

// The variables the top bar and the cat's panel show from the first frame of play.
std::vector<tolvane::ActionPtr> InitialVars();

// A step of the story: the score rises by points and the clock moves on by minutes.
tolvane::ActionPtr Progress(int points, int minutes);
// The key turned in the cupboard: from the hotspot and from the key alike.
tolvane::ActionPtr OpenCupboard();

}  // namespace bogrevar
