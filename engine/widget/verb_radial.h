// A ring of verb labels that pops up around the pointer, or stays put as a verb selector.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/i18n/text.h"
#include "engine/input/input.h"
#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "engine/scene/scene.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane {

class Game;

// With n verbs, sector i spans the angles i * 360/n to (i + 1) * 360/n clockwise on screen from
// the right of the centre.
//
// Opened near an edge of the screen, the ring's centre moves inward just far enough that the
// backdrop and every label with its halo are on the screen; the sectors and their hit test move
// with it, and a pick still applies to the hotspot under the press.
//
// Keys: while it is open the arrow keys put the pointer on a verb, Right and Down the next one
// clockwise and Left and Up the previous (the first press starts from sector 0); Enter, a left
// click there, picks it. A finger held until the menu opened picks where it is lifted.
//
// Trigger: the button that opens the menu. With the right button, a right press on the open menu
// cancels it and a left click picks (on the ring) or closes (off it). With the left button the
// same left click would be both the cancel and the pick; here it picks when it lies on the ring
// and otherwise closes the menu, so a left-triggered menu is usable. The right button is then
// left alone for the scene.
struct RadialVerbs {
  std::string Name;
  ConditionPtr When;
  MouseButton Trigger = MouseButtonLeft;  // anything but MouseButtonLeft acts as the right button
  double Radius = 0;                      // <= 0: 40 from the first tick on
  bool AlwaysVisible = false;             // shown at Center all the time; only selects
  Point Center;
  bool HotspotOnly = false;  // opens only over a hotspot, and a pick is applied to it
  std::unordered_map<std::string, Text> Labels;  // per-verb label overrides

  bool visible = false;
  Point center;
  // The hotspot the menu opened over, by its scene and place in that scene's hotspot list (which
  // is rebuilt when the scene's record is replaced): looked up again when a verb is picked.
  // A hotspot a character carries is known by its carrier instead.
  std::string pendingScene;
  int pendingIndex = -1;  // -1: none
  std::string pendingName;
  std::string pendingCarrier;
  int keyed = -1;  // the verb the arrow keys last pointed at while open, or -1
  // The hotspot the menu opened over, if it is still in the scene shown and active.
  const Hotspot* pendingHotspot(Game& g) const;

  void Tick(UICtx& ctx);
  void Draw(Image& dst, UICtx& ctx);
  bool BlocksClickAt(Point p) const;
  void Describe(WidgetVisitor& v) const;
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerMenu; }

  // The verb sector under p, or -1 (the dead centre and beyond the ring).
  int hitTest(const Game& g, Point p) const;
  // Where the ring opened at p is centred: p, moved inward to keep the ring on the screen.
  Point placedAt(const Game& g, Point p) const;
  // Whether another visible widget covers p.
  bool blockedAt(UICtx& ctx, Point p) const;
  std::string labelFor(const Game& g, const std::string& verbName) const;
  bool triggerPressed(const Game& g) const;
  void consumeTrigger(Game& g) const;

 private:
  struct labelSpot {
    int tx, ty, tw;  // the label's text cell: top left and width
    double hx, hy;   // its halo's centre
  };
  // Where verb i's label is drawn around centre c.
  labelSpot labelAt(const Game& g, int i, Point c) const;
  bool rightTrigger() const { return Trigger != MouseButtonLeft; }
  double radius() const { return Radius <= 0 ? 40 : Radius; }
  void close();
  void stepWithKeys(Game& g);
  // Selects verb idx and applies it to the pending hotspot, if it is still there and active.
  void pick(Game& g, int idx);
};

}  // namespace tolvane
