#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/i18n/phrase.h"
#include "engine/i18n/text.h"
#include "engine/util/geometry.h"
#include "platform/gfx/color.h"

namespace tolvane {

struct Hotspot;
// A hotspot shared by every copy of the record that carries it (engine/scene/scene.h makes one).
using HotspotPtr = std::shared_ptr<const Hotspot>;

// Which way a character looks. A hotspot or an exit may ask the player to turn so on arrival.
enum Facing : int {
  FacingNone = 0,  // as the walk left it
  FacingLeft = 1,
  FacingRight = 2,
  FacingUp = 3,  // away from the viewer
  FacingDown = 4,
};

struct AnimationClip {
  std::vector<Rectangle> Frames;  // sprite-sheet rectangles in playing order, in sprite pixels
  double FrameTime = 0;
  bool Loop = false;
};

enum Voice : int {
  VoiceBubble = 0,
  VoiceLog = 1,
};

// A figure that stands and walks in scenes. It is drawn in a W x H box (logical pixels) whose
// bottom centre is its position, its feet: the sprite (or the current animation frame cut from
// it) is stretched into the box whatever its own size, so draw it with the box's proportions.
// Without a sprite, or with a missing one, a placeholder figure is drawn: a person when the box is
// at least as tall as it is wide, a four-legged animal otherwise.
struct Character {
  // Speakers (Say, dialog lines), scene actors, Walk and Game::Player name it.
  std::string Name;
  Text Label;  // shown as its name; empty: Name
  // The forms the verbs' phrases ask for; its hotspot's own, when it gives any, win.
  tolvane::Forms Forms;
  // An image asset; empty: the placeholder figure.
  std::string Sprite;
  std::unordered_map<std::string, AnimationClip> Animations;  // "walk", "idle"
  double Speed = 0;                                           // <= 0 means 60 px/s
  std::optional<Color> SpeechColor;
  tolvane::Voice Voice = VoiceBubble;
  Point Start;   // the player's feet in a scene that lists no actors
  double W = 0;  // 0 means 24
  double H = 0;  // 0 means 56

  // Looking alive, all optional. Besides "walk" and "idle", Animations may hold clips by the
  // direction the character faces ("walk_left", "walk_right", "walk_up", "walk_down", the same
  // for "idle") and "talk" (also by direction), played while it speaks; a missing directional
  // clip falls back to the plain one. With MirrorLeft a missing "..._left" clip is its
  // "..._right" clip drawn mirrored, so a sheet need only face right.
  bool MirrorLeft = false;

  // --- Clicking it (optional). ---
  // A hotspot the player can point at while the character stands in the current scene: its area
  // is the character's box wherever it walks (the hotspot's own Area is not used), tested before
  // the scene's hotspots, the character drawn in front first. Its Name defaults to the
  // character's, its Label to the character's display name; a WalkTo on it is an offset from the
  // character's feet. Make one with MakeHotspot(Hotspot{...}).
  HotspotPtr Hotspot;

  // --- Sound (optional). ---
  // An audio asset played every StepEvery seconds while it walks (0 means 0.4), the first at
  // once; it does not lower the music.
  std::string StepSound;
  double StepEvery = 0;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "character"; }
  Text DisplayName() const { return Label.Empty() ? plain(Name) : Label; }
};

}  // namespace tolvane
