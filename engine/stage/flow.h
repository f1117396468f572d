// Which stage shows, and the whole-game requests waiting for the next update.
#pragma once

#include <cstdint>
#include <string>

#include "engine/model/action.h"

namespace tolvane {

// A stage change, restart or load requested and not yet applied.
struct pendingChange {
  std::string stage;
  bool restart = false;
  int load = -1;
  ActionPtr afterLoad;  // queued once the load has succeeded
  friend bool operator==(const pendingChange&, const pendingChange&) = default;
};
inline const pendingChange noChange{};

struct StageFlow {
  std::string current;
  std::string previous;
  bool started = false;   // the world has been started (world start or a load)
  uint64_t starts = 0;    // world starts so far, a restart included; a load is none
  bool quitting = false;  // the next update ends the loop
  pendingChange pending;
};

}  // namespace tolvane
