// The shortest way to a state where some facts hold: "scene:cellar,item:key,no-flag:door_open".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_builder.h"
#include "engine/explore/session.h"
#include "engine/play/script.h"
#include "platform/sys/error.h"

namespace tolvane {

class Game;

struct gotoFact {
  enum Kind { Scene, Flag, NoFlag, Item, NoItem, Var, Dialog, Ending, State };
  Kind kind = Scene;
  std::string text;  // as written, for messages
  std::string name;  // the scene, flag, item, variable or dialog
  std::string node;  // Dialog: the node, or empty for any
  PlayValue value;   // Var
  int state = 0;     // State: the report's number, from 1
};

// WHERE: facts separated by commas, every one to hold.
Result<std::vector<gotoFact>> ParseGoto(std::string_view where);

// Whether the fact holds in the game as it stands (a State fact is never judged here).
bool GotoFactHolds(const Game& g, const gotoFact& f);

struct gotoRoute {
  std::vector<exploreMove> moves;
  std::vector<std::string> lines;  // the moves as a play script, waits and clicks included
  bool ended = false;              // the route ends on the end card
};

// The shortest route from the start to a resting state (or for "ending", an end card) where every
// fact holds. The error says which fact never held together with the others, or which names
// the content lacks.
Result<gotoRoute> FindRoute(const GameBuilder& build, const std::vector<gotoFact>& facts, int jobs);

}  // namespace tolvane
