// The content check: the cross-references start-up validation leaves to run time, found by reading
// the registered content and its action trees without running anything.
#pragma once

#include <string>
#include <vector>

namespace tolvane {

class Game;

struct Finding {
  std::string Record;   // where it stands: scene "bedroom" hotspot "drawer" OnTake
  std::string Problem;  // what is wrong: Give: unknown item "kye"
  std::string Text() const { return Record + ": " + Problem; }
};

// Every finding in g, in registry order. Expects the derived exits to be resolved already (as Run
// does before validating); changes nothing in g. Actions made with Custom, and a game's own
// action and condition types, are opaque: what they name is not checked.
std::vector<Finding> CheckContent(Game& g);

}  // namespace tolvane
