// Saves of explored states, and old saves checked against the content as it is now.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_builder.h"
#include "engine/explore/search.h"
#include "platform/sys/error.h"

namespace tolvane {

// The name of state id's save (0-based id, named by the report's number): "state-12.json".
std::string StateSaveName(int id);

// Writes a save of every resting state into dir (created when missing), its bytes as a save slot
// would hold them at that point. written: how many.
std::optional<Error> WriteStateSaves(const GameBuilder& build, const exploreResult& r,
                                     const std::string& dir, int& written);

struct saveCheck {
  std::string file;                  // the name within the directory
  std::vector<std::string> missing;  // references the content no longer has
  std::string error;                 // the save could not be read or loaded
  bool stranded = false;             // no ending can be reached from it
  bool incomplete = false;           // the search from it stopped at its bound
  bool ok() const { return missing.empty() && error.empty() && !stranded && !incomplete; }
};

// Every *.json file of dir, by name: what of it the content lacks, then whether an ending can
// still be reached from it.
Result<std::vector<saveCheck>> CheckSaves(const GameBuilder& build, const std::string& dir,
                                          const exploreOptions& opt);

}  // namespace tolvane
