// Interactions applied by name, as a player would make them, through the engine's own dispatch.
// Play scripts ("use VERB HOTSPOT") and the explorer use these; they bypass the interface widgets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/util/geometry.h"
#include "engine/widget/pointing.h"
#include "platform/sys/error.h"

namespace tolvane {

class Game;
struct Hotspot;

// The hotspots of the current scene a player can point at (exits and those characters carry
// included), in hit order.
std::vector<const Hotspot*> PointableHotspots(Game& g);

// The pointable hotspot of the current scene with this name, else null.
const Hotspot* FindPointableHotspot(Game& g, const std::string& name);

// Applies a verb, or an item from the inventory (held, then used), to a hotspot of the current
// scene. verbOrItem names a registered verb first, else an item. An item on another item held
// (and no hotspot of that name) combines the two as the inventory does. Errors name what is
// missing.
std::optional<Error> ApplyUse(Game& g, const std::string& verbOrItem, const std::string& hotspot);

}  // namespace tolvane
