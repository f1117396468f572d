// What the interface shows of the story: the selected verb, the hover line, the flash line, the
// spoken line in its bubble and the end card. Actions write it; widgets read it.
#pragma once

#include <string>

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
  std::string flash;       // already in the current language
  double flashTimer = 0;   // seconds left of the flash line
  std::string endCard;     // non-empty once the game has ended
  speechState speech;
};

}  // namespace tolvane
