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
  // From its last step, or as a walk-to or an arrival turned it; never walked: it faces the
  // player (FacingNone looks as FacingDown).
  Facing facing = FacingNone;
  bool clipMirrored = false;  // currentClip is a right-facing clip shown for the left
  double sinceStep = -1;      // seconds since its last step sound; below 0: standing

  // The sprite-sheet rectangle of the frame to show, or false.
  bool currentFrameRect(IntRect& out) const;
};

// A clip frame's rectangle in whole pixels: its corners truncated towards zero (defined for any
// coordinate, NaN included), the min corner first.
IntRect FramePixels(const Rectangle& r);

// The clip to show for a state ("walk", "idle", "talk") facing f: the directional clip, then for
// the left with MirrorLeft the right one (mirrored set), then the plain one; empty when the
// character has none of them.
std::string directionalClip(const Character& def, const std::string& state, Facing f,
                            bool& mirrored);

// Advances the character's clip, restarted on a change: "walk" while moving, "talk" while it
// speaks, else "idle", each by the direction it faces; a state without any clip takes the
// next of walk, idle (and idle, walk when not moving), as before directions existed.
void tickAnimation(runtimeChar& c, double dt, bool speaking = false);

}  // namespace tolvane
