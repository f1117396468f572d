// One key bound to an action: pressing it queues the action.
#pragma once

#include <string>

#include "engine/action/def.h"
#include "engine/widget/def.h"
#include "platform/image.h"
#include "platform/key.h"

namespace tolvane {

struct KeyBinding {
  std::string Name;
  ConditionPtr When;
  tolvane::Key Key = tolvane::Key::A;  // the zero key (A) means none: never fires
  ActionPtr Do;                        // absent: never fires
  bool DuringScript = false;

  void Tick(UICtx& ctx);
  void Draw(Image&, UICtx&) {}
  bool TicksDuringScript() const { return DuringScript; }
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerMenu; }
};

}  // namespace tolvane
