// Breadth-first search of every state a player can reach, on one or several threads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_builder.h"
#include "engine/explore/session.h"
#include "engine/explore/state.h"
#include "platform/sys/error.h"

namespace tolvane {

struct exploreOptions {
  int maxStates = 100000;
  int jobs = 1;
  int settleLimit = 60 * 300;  // updates a move may take before the game counts as stuck
};

struct exploreNode {
  std::string key;
  int parent = -1;   // -1 for the first state
  exploreMove move;  // the move from the parent
  int depth = 0;
  std::string scene;
  std::string dialogNode;          // "dialog/node" while a dialog waits
  std::string held;                // items held and flags set, for a reader
  std::vector<std::string> facts;  // what the puzzle chart's milestones are read from (StateFacts)
  bool stuck = false;              // the move into it never let the game wait for the player again
  // How a game is put back into it: the snapshot (none: the opening), then these moves.
  std::shared_ptr<const worldSnapshot> base;
  std::vector<exploreMove> tail;
};

enum class edgeKind { State, Ending, Unexplored, Quit };

struct exploreEdge {
  int from = 0;
  int to = 0;  // a state, or an ending for edgeKind::Ending
  exploreMove move;
  edgeKind kind = edgeKind::State;
  std::vector<std::string> endFacts;  // an ending's: the state's facts under the end card
};

struct exploreEnding {
  std::string text;  // the end card
  int from = 0;      // the state of the shortest way in
  exploreMove move;
  int ways = 0;  // moves that reach it
};

struct exploreResult {
  std::vector<exploreNode> states;
  std::vector<exploreEdge> edges;  // every move that changes the state, in discovery order
  std::vector<exploreEnding> endings;
  std::vector<bool> dead;     // per state: no ending can be reached from it
  std::vector<int> deadEnds;  // dead states entered from a live one (or the first state)
  exploreSeen seen;
  long long moves = 0;  // every move tried, those that change nothing included
  long long updates = 0;
  bool truncated = false;  // the state bound was hit
  double seconds = 0;
  int jobs = 1;
  std::optional<Error> error;  // the game did not start, or a state could not be restored
};

exploreResult Explore(const GameBuilder& build, const exploreOptions& opt);

// The moves from the first state into the state.
std::vector<exploreMove> PathTo(const exploreResult& r, int state);

}  // namespace tolvane
