// The states found so far, by fingerprint: a table in memory that goes to sorted runs on disk
// when it would pass its budget, as an external breadth-first search keeps its visited set.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/explore/state.h"
#include "platform/sys/error.h"

namespace tolvane {

class visitedSet {
 public:
  // dir: where the runs go (a directory of the set's own is made in it when the first run is
  // written); empty: the system's temporary directory.
  visitedSet(size_t memoryBytes, std::string dir);
  ~visitedSet();
  visitedSet(const visitedSet&) = delete;
  visitedSet& operator=(const visitedSet&) = delete;

  // The state's number, or -1 when it was never added.
  int Find(const fingerprint& fp);
  // fp must not be in the set yet.
  void Add(const fingerprint& fp, int id);

  int Spills() const { return spills; }  // runs written, merged ones not counted
  size_t MemoryBytes() const;
  // Set when a run could not be written or read back: the set is no longer complete.
  std::optional<Error> error;

 private:
  struct run {
    std::FILE* f = nullptr;
    size_t count = 0;
    std::vector<fingerprint> index;  // every blockSize-th fingerprint
  };
  static constexpr size_t blockSize = 256;

  size_t slot(const fingerprint& fp) const;
  void grow();
  void spill();
  void mergeRuns();
  int findInRun(run& r, const fingerprint& fp);

  size_t budget;
  std::string parent, dir;
  std::vector<fingerprint> keys;
  std::vector<uint32_t> ids;  // id + 1; 0: an empty slot
  size_t used = 0;
  int spills = 0;
  std::vector<run> runs;
  std::vector<uint8_t> block;
};

}  // namespace tolvane
