// The world's scene as it runs: which scene shows, its fade, its triggers' memory, its props'
// clips and the caches built from its records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/path.h"
#include "engine/scene/prop.h"
#include "engine/scene/scene.h"
#include "engine/scene/transition.h"
#include "engine/scene/trigger.h"

namespace tolvane {

// A verb or an item applied to a hotspot with a walk-to point, waiting for the player to arrive.
struct pendingApproach {
  std::string hotspot;  // by name: looked up again on arrival
  std::string verb;
  std::string item;  // held when clicked; empty: the verb
};

// Where the player comes in through an exit that names it.
struct arrival {
  Point at;
  Facing face = FacingNone;
};

struct SceneRuntime {
  std::string current;   // empty before the world starts
  std::string previous;  // the scene before the last change: where Back goes
  // Each scene's hotspots with those made from its exits, built when first asked for and again
  // when its record is replaced (the record's revision it was built from beside it). A pointer
  // into a list stays valid until the update after a rebuild: the list replaced is kept until
  // the next one.
  std::unordered_map<std::string, std::vector<Hotspot>> exitHotspots;
  std::unordered_map<std::string, uint64_t> exitHotspotsRevision;
  std::unordered_map<std::string, std::vector<Hotspot>> replacedHotspots;
  std::unordered_map<std::string, triggerState> triggerStates;  // the current scene's
  tolvane::transition transition;
  propsRuntime props;
  WalkGraphCache walkGraphs;  // the graph of the walkboxes last walked on

  std::optional<pendingApproach> approach;
  bool clickWalk = false;  // the player's walk was started by a click, not by a script
  // The hotspots characters carry, by character, made once for the run (widgets hold pointers
  // into them); each area is moved to its character's box when the hit order is asked for.
  std::unordered_map<std::string, Hotspot> characterHotspots;
};

}  // namespace tolvane
