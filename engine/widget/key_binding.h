// One key bound to an action: pressing it queues the action.
#pragma once

#include <memory>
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
  bool DuringScript = false;  // false: pressed while a script runs, it only says it must wait

  // The run of this binding's last press, once it holds the script slot: pressing again while it
  // runs queues another (a second save behind the first).
  std::weak_ptr<Runner> ownRun;
  bool queued = false;  // pressed, its action not yet started

  void Tick(UICtx& ctx);
  void Draw(Image&, UICtx&) {}
  // Always: while a script runs, a binding that waits for it still takes its key, to say why
  // nothing happens.
  bool TicksDuringScript() const { return true; }
  void Describe(WidgetVisitor& v) const {
    v.Input(InputKey);
    v.Holds("Do", Do);
  }
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerMenu; }
};

}  // namespace tolvane
