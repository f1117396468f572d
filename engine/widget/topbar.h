// A strip across the top: scene title (or a set text) with an optional note, score and time.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/i18n/text.h"
#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "engine/state/state.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane {

// The label before the score when a top bar sets none.
extern const Text ScoreLabel;

struct TopBar {
  std::string Name;
  ConditionPtr When;
  int Height = 0;        // below 1: 12
  Text LeftText;         // resolving to empty: the current scene's title, else its name
  std::string ScoreVar;  // empty: no score
  int ScoreMax = 0;      // below 1: no maximum shown
  Text ScoreLabel;       // empty: the engine's ScoreLabel
  std::string TimeVar;   // shown on the right
  std::string NoteVar;   // selects a note appended to the left text
  std::unordered_map<std::string, Text> Notes;

  void Tick(UICtx&) {}
  void Draw(Image& dst, UICtx& ctx);
  // Everything above the bar's bottom edge, at any x.
  bool BlocksClickAt(Point p) const { return p.Y < height(); }
  void Describe(WidgetVisitor& v) const;
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerHUD; }

  int height() const { return Height < 1 ? 12 : Height; }
  // The texts as drawn, for placement: left, score and time.
  std::string leftText(const Game& g) const;
  std::string scoreText(const Game& g) const;
};

// A variable's display text: empty when unset, a Text in the current language, a string as it
// is, anything else in its default form.
std::string varText(const Value& v);
// The default form of a value as %v prints it: "<nil>" when unset, integers in decimal, floats in
// their shortest general form, booleans as true or false, lists as [a b], objects as map[k:v].
std::string valueForm(const Value& v);

}  // namespace tolvane
