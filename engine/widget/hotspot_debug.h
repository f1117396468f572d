// A developer overlay, toggled by a key, outlining the current scene's hotspots with their labels.
#pragma once

#include <optional>
#include <string>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "platform/gfx/image.h"
#include "platform/window/key.h"

namespace tolvane {

struct HotspotDebug {
  std::string Name;
  ConditionPtr When;
  bool Enabled = false;
  Key ToggleKey = Key::A;  // the zero key (A) means unset: F1

  void Tick(UICtx& ctx);
  void Draw(Image& dst, UICtx& ctx);
  // While a script runs the key only says why nothing happens.
  bool TicksDuringScript() const { return true; }
  // Nothing of the game's to tell: its key changes only what a developer sees.
  void Describe(WidgetVisitor&) const {}
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  // Lowest layer: ticked last, so any other widget reading the same key wins it.
  tolvane::Layer Layer() const { return LayerScene; }
};

// Outlines the current scene's hotspots that a click can find, and those the characters carry
// where they stand, with their labels if asked.
void OutlineHotspots(Image& dst, Game& g, const std::optional<Color>& col, bool labels);

}  // namespace tolvane
