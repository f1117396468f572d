// A framed box with a character's portrait, a title, its name and labelled variable values,
// shown while that character is in the current scene.
#pragma once

#include <string>
#include <vector>

#include "engine/i18n/text.h"
#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane {

class Game;

struct CharStat {
  Text Label;
  std::string VarKey;  // a game variable
};

struct CharacterPanel {
  std::string Name;
  ConditionPtr When;
  Rectangle Bounds;
  std::string Character;  // empty: the panel shows nothing
  Text Title;             // may be empty
  std::vector<CharStat> Stats;
  // An image asset drawn in the portrait's place, scaled to it; empty (or missing): the
  // character's own picture, as drawCharacterPortrait draws it.
  std::string Portrait;

  void Tick(UICtx&) {}
  void Draw(Image& dst, UICtx& ctx);
  // Inside Bounds, whether or not the panel is drawn.
  bool BlocksClickAt(Point p) const { return Bounds.Contains(p); }
  void Describe(WidgetVisitor& v) const;
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerHUD; }
};

// The character's whole picture scaled into the rectangle, or its placeholder figure.
void drawCharacterPortrait(Image& dst, Game& g, const std::string& name, double x, double y,
                           double w, double h);

}  // namespace tolvane
