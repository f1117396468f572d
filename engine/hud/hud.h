// What the interface shows of the story: the selected verb, the hover line, the flash line, the
// spoken line in its bubble and the end card. Actions write it; widgets read it.
#pragma once

#include <string>

#include "engine/i18n/phrase.h"

namespace tolvane {

struct speechState {
  bool Active = false;
  std::string Speaker;
  std::string Text;
};

struct Hud {
  std::string selectedVerb = "look";
  std::string hoverLabel;  // already in the current language
  std::string hoverItem;   // the item whose label hoverLabel is, set with it; else empty
  // What hoverLabel names, for the verbs' phrases: set with it by the engine; it counts only
  // while its label still reads as hoverLabel.
  Noun hoverNoun;
  std::string flash;      // already in the current language
  double flashTimer = 0;  // seconds left of the flash line
  std::string endCard;    // non-empty once the game has ended
  speechState speech;
};

}  // namespace tolvane
