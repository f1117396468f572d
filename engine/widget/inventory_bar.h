// The carried items as a grid of slots: hover names an item, a click selects, deselects or looks;
// the I key puts the pointer on the next item.
#pragma once

#include <string>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane {

struct InventoryBar {
  std::string Name;
  ConditionPtr When;
  Point Origin;      // first slot's top-left
  int Slots = 0;     // slots shown; items beyond are unreachable
  int Cols = 0;      // below 1: all slots in one row
  int SlotSize = 0;  // width and height of a slot
  int Gap = 0;       // between slots, both directions
  bool PanelBG = false;

  Rectangle slotRect(int idx) const;
  void Tick(UICtx& ctx);
  void Draw(Image& dst, UICtx& ctx);
  // From the first slot's top-left to the last slot's bottom-right.
  bool BlocksClickAt(Point p) const;
  void Describe(WidgetVisitor& v) const { v.Input(InputItems); }
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerHUD; }

 private:
  // The slot under p among the first n, or -1.
  int slotAt(Point p, int n) const;
};

}  // namespace tolvane
