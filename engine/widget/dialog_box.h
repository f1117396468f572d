// The open dialog's lines one click at a time, then its choices to pick from: by a click on
// one, by its number key (1 to 9), or the arrow keys to point at one and Enter.
#pragma once

#include <string>
#include <vector>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane {

class Game;
struct runtimeDialog;

struct DialogBox {
  std::string Name;
  ConditionPtr When;
  Rectangle Bounds;    // width exactly 0: (0, 140, the game's Width, 60)
  int LineHeight = 0;  // <= 0: 14
  int Padding = 0;     // <= 0: 6

  // Ticks while an action holds the script slot too: the dialog runs inside one.
  void Tick(UICtx& ctx);
  void Draw(Image& dst, UICtx& ctx);
  bool BlocksClickAt(Point p) const;
  void Describe(WidgetVisitor& v) const { v.Input(InputChoices); }
  bool TicksDuringScript() const { return true; }
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerDialog; }

  // Indices into the current node's choices of those offered now.
  std::vector<int> resolveChoices(const UICtx& ctx) const;
  Rectangle box(const Game& g) const;
  int lineHeight() const { return LineHeight <= 0 ? 14 : LineHeight; }
  int padding() const { return Padding <= 0 ? 6 : Padding; }
  // A number key picks its choice (true); the arrows move the pointer over the rows.
  bool chooseWithKeys(const UICtx& ctx, runtimeDialog& d) const;
};

}  // namespace tolvane
