#pragma once

#include <optional>
#include <string>

#include "engine/character/character.h"
#include "engine/i18n/phrase.h"
#include "engine/i18n/text.h"
#include "engine/model/action.h"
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

// A way out of a scene. The engine turns it into a hotspot named ExitName(exit), placed after
// the scene's own hotspots: "use" travels, "look" and "take" answer.
struct Exit {
  std::string To;  // a registered scene; empty: back to the previous scene
  Text Label;
  tolvane::Forms Forms;  // as a hotspot's
  // Where the default doorway lies inside the scene area (SceneRect, else the whole screen): a
  // strip 8.75% of the width along the left or right edge, or a doorway 27.5% wide centred in
  // the back wall (top) or the near edge (bottom).
  ExitSide Side = ExitLeft;
  OptionalShape Area;  // logical pixels; when set, replaces the side's doorway
  // The name of a flag (SetFlag) that must be set before the exit can be used; empty: always.
  std::string Needs;
  ActionPtr Blocked;  // run instead of travelling while the Needs flag is not set
  ActionPtr OnLook;   // absent: Game::ExitLook's answer, if the game sets one
  ActionPtr OnTake;   // absent: Game::ExitTake's answer, if the game sets one

  // --- Walking through it (optional). ---
  // As a hotspot's: the player walks here before travelling (or answering look and take).
  std::optional<Point> WalkTo;
  Facing Face = FacingNone;
  // Where the player stands, turned this way, in the scene this exit leads to when it comes in
  // through it; absent: where that scene places the player.
  std::optional<Point> Arrive;
  Facing ArriveFace = FacingNone;

  // An audio asset played as the player goes through (a door opening); empty: none.
  std::string Sound;

  // The hotspot standing for this exit in game g.
  Hotspot hotspot(Game& g) const;
};

// "exit:" + To, or "exit:back".
std::string ExitName(const Exit& e);

}  // namespace tolvane
