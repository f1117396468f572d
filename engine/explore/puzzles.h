// The puzzle chart: the story's milestones and which of them every way to an ending needs
// before which others, read from the explored states; and the state graph merged into a
// picture one can read.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tolvane {

class Game;
struct exploreResult;
struct exploreDetail;

// What a state has achieved, for the milestones: "flag:NAME" set, "item:NAME" carried,
// "scene:NAME" entered at least once, "node:DIALOG/NODE" open. Sorted.
std::vector<std::string> StateFacts(const Game& g);

struct puzzleMilestone {
  std::string label;      // "got key, key_taken set": the events that always happen together
  bool optional = false;  // some winning routes do without it
};

struct puzzleChart {
  std::vector<puzzleMilestone> milestones;
  // i before j: on every winning route milestone i has happened when j first does. Reduced:
  // an order implied by two others is left out.
  std::vector<std::pair<int, int>> before;
  std::vector<std::string> endings;               // the end cards' texts
  std::vector<std::pair<int, int>> beforeEnding;  // milestone, ending
};

// Milestones are what a move achieves for the first time on a route that can still win: a flag
// set, an item obtained or used up, a scene entered, a dialog node reached. Reads the states'
// facts (DescribeStates) and the facts under the end card of each edge that ends the game
// (EndingFacts; an ending edge without them achieves nothing).
puzzleChart BuildPuzzleChart(const exploreResult& r, const std::vector<exploreDetail>& details,
                             const std::vector<std::vector<std::string>>& endFacts);

// Graphviz text, drawn top-down from the start to the endings; optional milestones dashed.
std::string PuzzleDot(const puzzleChart& c, const std::string& title);

// The state graph: every state with full, else the states of one scene and one set of
// achievements as one node (the count of states it stands for in its label), so a story of
// hundreds of states reads. stateName names a state in the full graph.
std::string StateGraphDot(const exploreResult& r, const std::vector<exploreDetail>& details,
                          const std::string& title, bool full,
                          const std::function<std::string(int)>& stateName);

// s for a double-quoted Graphviz string (a line break becomes \n).
std::string dotEscape(const std::string& s);

// The attributes that keep a rendered graph within 4000 pixels a side at 100 dots an inch.
inline constexpr const char* kGraphBounds = "  graph [size=\"40,40\", dpi=100];\n";

}  // namespace tolvane
