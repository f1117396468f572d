// Pictures placed in a scene that follow the story: an opened cupboard, a key lying on a table.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "engine/character/character.h"
#include "engine/model/action.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane {

class Game;
struct Hotspot;

struct Prop {
  std::string Name;     // unique within its scene; hotspots name it to be tied to it
  std::string Picture;  // image asset
  Point At;             // top-left corner, logical pixels
  double W = 0;         // drawn size; 0 takes the picture's (or the clip frame's) own size
  double H = 0;
  ConditionPtr When;  // shown while it holds; none means always
  // Drawn among the characters as if its foot line were at this y: a character whose feet are
  // lower is in front. Without one the prop lies on the background, behind every character.
  std::optional<double> Baseline;
  std::optional<AnimationClip> Clip;  // frames cut from Picture; restarts whenever it appears
};

// Per scene and prop, the clip's progress while the prop stays shown.
struct propClipState {
  double elapsed = 0;
  int frame = 0;
};

// The run-time side of props: clip progress, dropped when a prop disappears or the scene changes.
struct propsRuntime {
  std::string scene;
  std::unordered_map<std::string, propClipState> clips;
};

}  // namespace tolvane
