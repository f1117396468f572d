// One key bound to an action: pressing it queues the action.
#pragma once

#include <string>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "platform/gfx/image.h"
#include "platform/window/key.h"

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
  void Describe(WidgetVisitor& v) const {
    v.Input(InputKey);
    v.Holds("Do", Do);
  }
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerMenu; }
};

}  // namespace tolvane
