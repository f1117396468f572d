// Pointing without a mouse: the keys and a controller's stick move the pointer, to the scene's
// hotspots one after another or by steps, and the keys that click where it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane {

class Game;
struct Hotspot;

// Whether a widget other than the one named except takes a click at p (a dialog box without a
// dialog and a character's panel without its character in the scene take none).
bool ClickBlockedAt(Game& g, Point p, const std::string& except);

// A whole-pixel point that a click on h reaches: inside h on the screen, not taken by a hotspot
// earlier in hit order nor by a widget that blocks clicks there; the one nearest the middle of
// h's bounds. Empty when there is none.
std::optional<Point> PointOnHotspot(Game& g, const Hotspot& h);

// The pointable hotspots of the current scene that a click reaches, in reading order (rows of
// kReadingRow pixels top to bottom, left to right in a row), each with its point.
struct PointedHotspot {
  const tolvane::Hotspot* Spot;
  Point At;
};
inline constexpr int kReadingRow = 20;
std::vector<PointedHotspot> HotspotsInReadingOrder(Game& g);

// Ticks first of all widgets (and while scripts run): Tab and Shift+Tab put the pointer on the
// next and previous hotspot, Enter is a left click and Space a right click where the pointer is,
// the arrow keys move it by Step (unless an open verb ring or a dialog's choices take them), the
// controller's stick moves it and, let go, snaps it to the nearest hotspot within SnapReach.
// While a widget has the text focus (Input::textFocus), the end card is up or the stage is not
// the world (a title's menu), the keys are left to them.
struct KeyPointer {
  std::string Name;
  ConditionPtr When;
  int Step = 4;
  double StickSpeed = 3;  // pixels per update at full tilt
  double SnapReach = 24;

  std::string current;  // the hotspot Tab last put the pointer on
  double stickX = 0, stickY = 0;
  bool stickMoved = false;

  void Tick(UICtx& ctx);
  void Draw(Image&, UICtx&) {}
  void Describe(WidgetVisitor&) const {}
  bool TicksDuringScript() const { return true; }
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  // Above the pointer itself, so it ticks before every other widget.
  tolvane::Layer Layer() const { return static_cast<tolvane::Layer>(LayerCursor + 1); }

 private:
  void cycle(Game& g, int dir);
  void stick(Game& g);
};

}  // namespace tolvane
