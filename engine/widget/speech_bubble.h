// The spoken line in a box above the speaker's head, wrapped and kept on screen.
#pragma once

#include <string>

#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane {

class Game;

struct SpeechBubble {
  std::string Name;
  ConditionPtr When;
  int MaxWidth = 0;   // wrap width; <= 0: 200
  int Padding = 0;    // box edge to text; <= 0: 3
  int OffsetY = 0;    // figure top to box bottom; used as given
  int FallbackY = 0;  // box bottom for an unplaced speaker; exactly 0: 14

  void Tick(UICtx&) {}
  void Draw(Image& dst, UICtx& ctx);
  // Nothing of the game's to tell: it only shows the game's state.
  void Describe(WidgetVisitor&) const {}
  const std::string& GetName() const { return Name; }
  ConditionPtr VisibleWhen() const { return When; }
  tolvane::Layer Layer() const { return LayerSpeech; }

  // The box for the current line (after clamping) and the wrapped lines in it.
  struct layout {
    Rectangle box;
    std::vector<std::string> lines;
    int pad = 0;
  };
  layout place(const Game& g) const;
};

}  // namespace tolvane
