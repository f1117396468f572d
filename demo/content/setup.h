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
// A thing's forms for the verbs' phrases: the Hungarian accusative, superessive and
// instrumental, each with its article, and the English all three read as ("the bed").
inline tolvane::Forms forms(const char* acc, const char* sup, const char* ins, const char* en) {
  return {{"acc", tolvane::Text{{"hu", acc}, {"en", en}}},
          {"sup", tolvane::Text{{"hu", sup}, {"en", en}}},
          {"ins", tolvane::Text{{"hu", ins}, {"en", en}}}};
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
