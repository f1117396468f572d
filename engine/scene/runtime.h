// The world's scene as it runs: which scene shows, its fade, its triggers' memory, its props'
// clips and the caches built from its records.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/path.h"
#include "engine/scene/prop.h"
#include "engine/scene/scene.h"
#include "engine/scene/transition.h"
#include "engine/scene/trigger.h"

namespace tolvane {

struct SceneRuntime {
  std::string current;   // empty before the world starts
  std::string previous;  // the scene before the last change: where Back goes
  // Each scene's hotspots with those made from its exits, built once per scene for the run:
  // widgets hold pointers into these vectors across updates.
  std::unordered_map<std::string, std::vector<Hotspot>> exitHotspots;
  std::unordered_map<std::string, triggerState> triggerStates;  // the current scene's
  tolvane::transition transition;
  propsRuntime props;
  WalkGraphCache walkGraphs;  // the graph of the walkboxes last walked on
};

}  // namespace tolvane
