#pragma once

#include <string>

#include "engine/action/def.h"
#include "engine/i18n/text.h"
#include "engine/util/geometry.h"

namespace tolvane {

class Game;
struct Hotspot;

enum ExitSide : int {
  ExitLeft = 0,
  ExitRight = 1,
  ExitBack = 2,
  ExitNear = 3,  // any other value behaves like this one
};

// The default doorway of a side inside the scene area r.
OptionalShape ExitSideArea(ExitSide side, const Rectangle& r);

struct Exit {
  std::string To;  // empty: back to the previous scene
  Text Label;
  ExitSide Side = ExitLeft;
  OptionalShape Area;
  std::string Needs;
  ActionPtr Blocked;
  ActionPtr OnLook;
  ActionPtr OnTake;

  // The hotspot standing for this exit in game g.
  Hotspot hotspot(Game& g) const;
};

// "exit:" + To, or "exit:back".
std::string ExitName(const Exit& e);

}  // namespace tolvane
