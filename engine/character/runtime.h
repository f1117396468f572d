// A character placed in the world.
#pragma once

#include <string>
#include <vector>

#include "engine/character/character.h"

namespace tolvane {

struct IntRect {
  int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // min corner inclusive, max corner exclusive
  int W() const { return X1 - X0; }
  int H() const { return Y1 - Y0; }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

struct runtimeChar {
  Character def;
  Point pos;
  std::vector<Point> path;
  Point target;
  bool moving = false;
  std::string currentClip;
  double clipElapsed = 0;
  int clipFrame = 0;

  // Set by the walk-to of a hotspot or an exit, and by arriving through an exit.
  Facing facing = FacingNone;

  // The sprite-sheet rectangle of the frame to show, or false.
  bool currentFrameRect(IntRect& out) const;
};

// A clip frame's rectangle in whole pixels: its corners truncated towards zero (defined for any
// coordinate, NaN included), the min corner first.
IntRect FramePixels(const Rectangle& r);

// Advances the character's clip: "walk" while moving, else "idle", restarted on a change.
void tickAnimation(runtimeChar& c, double dt);

}  // namespace tolvane
