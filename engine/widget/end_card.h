// The end text over the whole screen once the game has ended; it swallows clicks.
#pragma once

#include <string>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "platform/gfx/image.h"

namespace tolvane {

struct EndCard {
  std::string Name;
  ConditionPtr When;

  void Tick(UICtx& ctx);
  void Draw(Image& dst, UICtx& ctx);
  // Nothing of the game's to tell: the clicks it swallows do nothing.
  void Describe(WidgetVisitor&) const {}
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerCurtain; }
};

}  // namespace tolvane
