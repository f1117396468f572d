// Scenes, hotspots and their actors.
//
// Coordinates everywhere (areas, actor positions, walkboxes, exits) are logical pixels of the
// game's Width x Height screen (320 x 200 unless the game says otherwise), from the top-left
// corner, x to the right and y downwards, as 64-bit floats. The window scales the whole screen
// by a whole factor, so content never sees window pixels.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/i18n/phrase.h"
#include "engine/i18n/text.h"
#include "engine/model/action.h"
#include "engine/scene/exit.h"
#include "engine/scene/prop.h"
#include "engine/scene/trigger.h"
#include "engine/util/geometry.h"

namespace tolvane {

class Game;

enum CursorKind : int {
  CursorDefault = 0,
  CursorLook = 1,
  CursorUse = 2,
  CursorTalk = 3,
  CursorTake = 4,
  CursorExit = 5,
};

// Something in a scene the player can point at and apply verbs or held items to. In a scene's
// list, the first hotspot whose area contains the pointer wins.
struct Hotspot {
  // Unique within its scene (play scripts and item use-with tables find it by name); shown when
  // Label is empty.
  std::string Name;
  // Where it is (a Rectangle or a Polygon, in logical pixels); without one it is never hit.
  OptionalShape Area;
  Text Label;
  // The forms the verbs' phrases ask for ("acc" -> "az ágyat"); a missing one: the plain line.
  tolvane::Forms Forms;
  CursorKind Cursor = CursorDefault;
  // The handlers of the built-in verbs; absent: the verb's default, or "nothing happens".
  ActionPtr OnLook;
  ActionPtr OnUse;
  ActionPtr OnTalk;
  ActionPtr OnTake;
  ActionPtr OnGive;
  std::unordered_map<std::string, ActionPtr> OnUseWith;  // item name -> action
  ActionPtr OnUseWithAny;
  std::unordered_map<std::string, ActionPtr> OnVerb;  // further verbs
  std::string Prop;  // when set, the hotspot is there only while this prop of its scene shows

  // --- Walking up to it (optional). ---
  // Where the player walks before a verb or an item applied by a click acts: the handler runs on
  // arrival, and a click elsewhere, a dialog, a scene change or a load meanwhile cancels it
  // (nothing runs). Absent: it acts at once, from wherever the player stands.
  std::optional<Point> WalkTo;
  Facing Face = FacingNone;  // the way the player turns before it acts

  // The action this hotspot runs for verb, or null.
  ActionPtr handler(const std::string& verb) const;
};

// A hotspot to carry on a character (Character::Hotspot).
HotspotPtr MakeHotspot(Hotspot h);

struct SceneActor {
  std::string CharacterName;  // a registered character
  Point At;                   // where its feet are placed on entering the scene
};

// Characters drawn smaller towards the back of a room: a character's box (its W x H) is scaled by
// FarScale while its feet are at or above FarY, by NearScale at or below NearY, and linearly in
// between; the feet stay where they are. A scale that is not a positive number counts as 1.
struct DepthScaling {
  double FarY = 0;
  double FarScale = 1;
  double NearY = 0;
  double NearScale = 1;

  // The scale for feet at y.
  double At(double y) const;
};

struct Scene {
  std::string Name;
  Text Title;
  // An image asset, drawn stretched over the whole screen (Width x Height) whatever its own size:
  // give it the screen's proportions (320 x 200, or a multiple such as 1280 x 800). The default
  // interface covers the strip below y 140. Empty: the asset named like the scene.
  std::string Background;
  // An audio asset started on entering the scene; empty leaves the music playing as it is.
  std::string Music;
  // In hit-test order; the exits' hotspots come after them.
  std::vector<Hotspot> Hotspots;
  std::vector<Exit> Exits;
  std::optional<std::vector<Polygon>> Walkboxes;  // never given: the game's; empty: none
  std::vector<Trigger> Triggers;
  std::optional<std::vector<SceneActor>> Actors;  // never given: the player; empty: nobody
  // Queued on every entry by a scene change (and first at the world start), on every exit.
  ActionPtr OnEnter;
  ActionPtr OnLeave;
  // Extra exits, computed once when the game starts running.
  std::function<std::vector<Exit>(Game&)> Derived;
  std::vector<tolvane::Prop> Props;  // pictures over the background, in drawing order

  // How characters look here; never given: drawn at their own size.
  std::optional<DepthScaling> Depth;

  // --- Walking (optional). ---
  // Whether a left click on empty scene space walks the player there (to the nearest walkable
  // point when outside the walkboxes); never given: Game::WalkOnClick.
  std::optional<bool> WalkOnClick;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "scene"; }
  const std::string& BackgroundAsset() const { return Background.empty() ? Name : Background; }
};

}  // namespace tolvane
