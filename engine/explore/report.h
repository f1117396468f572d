// The explorer's findings: the summary printed, the full report, the play scripts and the graph.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_builder.h"
#include "engine/explore/search.h"
#include "platform/sys/error.h"

namespace tolvane {

struct exploreFile {
  std::string name;
  std::string text;
};

struct exploreReport {
  std::string summary;                // for standard output
  std::string full;                   // report.txt
  std::vector<exploreFile> scripts;   // ending-N.play, deadend-N.play
  std::string dot;                    // graph.dot
  std::string puzzles;                // puzzles.dot
  std::vector<std::string> warnings;  // a script that did not replay as explored, say
};

// Plays the moves on a fresh game the way a play script does (idle waits spoken lines out; a
// dialog line takes a click) and writes them as one. ended: whether the end card shows at the end.
std::vector<std::string> ScriptLines(const GameBuilder& build,
                                     const std::vector<exploreMove>& moves, bool& ended,
                                     std::string& last);

// graph.dot holds the states merged by scene and achievements, or every state with fullGraph.
exploreReport BuildReport(const GameBuilder& build, const exploreResult& r, bool fullGraph = false);

// Writes the report, the scripts, graph.dot and puzzles.dot into dir (created when missing), then
// their .svg and .png pictures when Graphviz's dot is installed. The message says why a picture
// is missing.
std::optional<Error> WriteReport(const exploreReport& rep, const std::string& dir,
                                 std::string& pictures);

}  // namespace tolvane
