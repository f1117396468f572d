// A grid of verb buttons, one per registered verb, that selects the verb a scene click applies.
#pragma once

#include <string>
#include <vector>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane {

struct verbButton {
  std::string Name;   // the verb's registry name
  std::string Label;  // in the current language
  Rectangle Bounds;
};

struct VerbBar {
  std::string Name;
  ConditionPtr When;
  Point Origin;  // first button's top-left; truncated for the layout
  int Cols = 0;  // below 1: 2
  Size Button;   // every button's size
  Point Gap;     // truncated
  bool PanelBG = false;

  // One button per verb, in verb registration order; computed afresh on every call.
  std::vector<verbButton> buttons(const UICtx& ctx) const;
  void Tick(UICtx& ctx);
  void Draw(Image& dst, UICtx& ctx);
  // The two-row grid area, whatever the number of verbs.
  bool BlocksClickAt(Point p) const;
  void Describe(WidgetVisitor& v) const { v.Input(InputVerbs); }
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerHUD; }

 private:
  int cols() const { return Cols < 1 ? 2 : Cols; }
};

}  // namespace tolvane
