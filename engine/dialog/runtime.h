#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/dialog/dialog.h"
#include "engine/util/geometry.h"

namespace tolvane {

class Game;

struct runtimeDialog {
  tolvane::Dialog Dialog;  // copy taken when opened
  DialogNode Node;         // copy of the current node
  int LineIdx = 0;         // -1 once the choices are offered
  std::vector<Rectangle> ChoiceHits;
};

// The dialog in progress, if any.
struct DialogRuntime {
  std::optional<runtimeDialog> open;
  std::string active;  // its name; empty when none
};

// The talk-counter key that remembers a picked Once choice: node name, colon, choice index.
// The dialog's own name is not part of it.
std::string choiceKey(const DialogNode& node, int i);

}  // namespace tolvane
