// The pointer: the held item's picture, or a small crosshair.
#pragma once

#include <string>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "platform/gfx/image.h"

namespace tolvane {

struct Cursor {
  std::string Name;
  ConditionPtr When;

  void Tick(UICtx&) {}
  void Draw(Image& dst, UICtx& ctx);
  // Nothing of the game's to tell: it only shows the game's state.
  void Describe(WidgetVisitor&) const {}
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerCursor; }
};

}  // namespace tolvane
