// One line of text: the flash message while it lasts, otherwise the hover hint.
#pragma once

#include <string>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "platform/gfx/image.h"

namespace tolvane {

enum Align : int {
  AlignLeft = 0,
  AlignCenter = 1,
  AlignRight = 2,
};

struct StatusLine {
  std::string Name;
  ConditionPtr When;
  int Y = 0;                         // top of the text
  tolvane::Align Align = AlignLeft;  // values other than left and right centre
  int ScreenWidth = 0;               // 0: the game's Width

  // Counts the flash message down; the only place its lifetime passes.
  void Tick(UICtx& ctx);
  void Draw(Image& dst, UICtx& ctx);
  // Nothing of the game's to tell: it only shows the game's state.
  void Describe(WidgetVisitor&) const {}
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerHUD; }

  // The x at which a text of width tw starts.
  int textX(int tw, int screenW) const;
};

}  // namespace tolvane
