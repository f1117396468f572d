// The pointer: the held item's picture, or a small crosshair.
#pragma once

#include <string>

#include "engine/action/def.h"
#include "engine/widget/def.h"
#include "platform/image.h"

namespace tolvane {

struct Cursor {
  std::string Name;
  ConditionPtr When;

  void Tick(UICtx&) {}
  void Draw(Image& dst, UICtx& ctx);
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerCursor; }
};

}  // namespace tolvane
