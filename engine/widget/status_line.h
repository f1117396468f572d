// One line of text: the flash message while it lasts, otherwise the hover hint.
#pragma once

#include <string>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "engine/util/geometry.h"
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
  // The line on its own backing panel (the theme's PanelBG), two pixels wider than the letters
  // each side and kept two pixels off the screen's edge, so the scene behind never muddles it.
  bool Panel = false;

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
  // The backing panel of a text of width tw drawn at x.
  Rectangle panelAt(int x, int tw) const;
};

}  // namespace tolvane
