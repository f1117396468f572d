// Breadth-first search of every state a player can reach, on one or several threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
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
  // What the set of states found may take in memory before it goes to sorted runs on disk;
  // 0: half the machine's memory.
  long long memoryBytes = 0;
  std::string spillDir;  // where the runs go; empty: the system's temporary directory
  // Moves that touch disjoint parts of the story and commute are tried in one order only.
  bool reduce = false;
  // Stops at the first state, in the search's order, where every wanted fact holds: a resting
  // state, or an end card shown by a move. facts returns the bits of those that hold in a game
  // (it runs on the workers' threads at once). The states found up to there are the same for
  // every job count; a stopped search's dead marks cover only what it found.
  std::function<uint64_t(const Game&)> facts;
  uint64_t wanted = 0;
  // Puts each game where the search starts once the world has started (a save loaded, say);
  // null: the world start itself.
  std::function<std::optional<Error>(Game&)> start;
};

// A list in blocks of one size: growing it never copies it nor holds it twice.
template <class T>
class blockList {
 public:
  size_t size() const { return n; }
  bool empty() const { return n == 0; }
  T& operator[](size_t i) { return blocks[i >> shift][i & mask]; }
  const T& operator[](size_t i) const { return blocks[i >> shift][i & mask]; }
  T& back() { return (*this)[n - 1]; }
  void push_back(const T& v) {
    if ((n >> shift) == blocks.size()) blocks.push_back(std::make_unique<T[]>(mask + 1));
    (*this)[n++] = v;
  }
  size_t bytes() const {
    return blocks.size() * (mask + 1) * sizeof(T) + blocks.capacity() * sizeof(blocks[0]);
  }

 private:
  static constexpr size_t shift = 14, mask = (size_t(1) << shift) - 1;
  std::vector<std::unique_ptr<T[]>> blocks;
  size_t n = 0;
};

// What the search keeps of a state: a game is put back into it by replaying its moves.
struct exploreNode {
  fingerprint fp;          // of its state key (for a stuck state: of its way in)
  int parent = -1;         // -1 for the first state
  uint32_t move : 31 = 0;  // the move from the parent, in exploreResult::moveList
  // The move into it never let the game wait for the player again.
  uint32_t stuck : 1 = 0;
};

enum class edgeKind : uint8_t { State, Ending, Unexplored, Quit };

// A move that changes the state. The state it leaves is the one whose range holds it.
struct exploreEdge {
  int to = 0;              // a state, or an ending for edgeKind::Ending
  uint32_t move : 30 = 0;  // in exploreResult::moveList
  uint32_t kindBits : 2 = 0;
  edgeKind kind() const { return static_cast<edgeKind>(kindBits); }
};

struct exploreEnding {
  std::string text;  // the end card
  int from = 0;      // the state of the shortest way in
  int move = 0;      // in exploreResult::moveList
  int ways = 0;      // moves that reach it
};

struct exploreResult {
  blockList<exploreNode> states;
  std::vector<exploreMove> moveList;  // every move an edge or a state names, each once
  // Every move that changes the state, in discovery order: state s's leave it from
  // edges[edgeStart[s]] up to edges[edgeStart[s + 1]].
  blockList<exploreEdge> edges;
  blockList<size_t> edgeStart;
  std::vector<exploreEnding> endings;
  std::vector<bool> dead;     // per state: no ending can be reached from it
  std::vector<int> deadEnds;  // dead states entered from a live one (or the first state)
  exploreSeen seen;
  long long moves = 0;     // every move tried, those that change nothing included
  long long updates = 0;   // run by the moves tried (not by putting games back into states)
  bool truncated = false;  // the state bound was hit
  bool reduced = false;    // commuting moves were tried in one order only
  int spills = 0;          // runs of the state set written to disk
  size_t keptBytes = 0;    // the states, edges and state set as they were held in memory
  double seconds = 0;
  int jobs = 1;
  int settleLimit = 0;
  std::optional<Error> error;  // the game did not start, or a state could not be entered again
  // Where the wanted facts held: a resting state, or (stopMove >= 0) the move from it onto an end
  // card. -1: they never held together.
  int stopState = -1;
  int stopMove = -1;            // in moveList
  std::set<uint64_t> factsMet;  // every combination of facts that held in a state found
  bool stopped() const { return stopState >= 0; }
  std::function<std::optional<Error>(Game&)> start;  // the options', to enter the states again

  int edgeFrom(size_t edge) const;
  int depth(int state) const;  // moves from the first state
};

exploreResult Explore(const GameBuilder& build, const exploreOptions& opt);

// The moves from the first state into the state.
std::vector<exploreMove> PathTo(const exploreResult& r, int state);

// Puts a game into every state in turn, in the states' order, and hands it to each: each is entered
// once, one move from a copy of the state before it on its way in. Stops at the first error, each's
// included.
std::optional<Error> ForEachState(
    const GameBuilder& build, const exploreResult& r,
    const std::function<std::optional<Error>(int, const Game&)>& each);

// What a reader is told of a state, found by putting a game back into it.
struct exploreDetail {
  std::string key;
  std::string scene;
  std::string dialogNode;          // "dialog/node" while a dialog waits
  std::string held;                // items held and flags set
  std::vector<std::string> facts;  // what the puzzle chart's milestones are read from (StateFacts)
};

// Every state's details, in the states' order: each is entered once, one move from a copy of
// the state before it on its way in.
Result<std::vector<exploreDetail>> DescribeStates(const GameBuilder& build, const exploreResult& r);

// For each edge that ends the game, in the edges' order, the facts (StateFacts) under the end
// card: what the winning move achieved, which no state records.
Result<std::vector<std::vector<std::string>>> EndingFacts(const GameBuilder& build,
                                                          const exploreResult& r);

}  // namespace tolvane
