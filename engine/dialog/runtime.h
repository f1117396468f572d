#pragma once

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

// The talk-counter key that remembers a picked Once choice: node name, colon, choice index.
// The dialog's own name is not part of it.
std::string choiceKey(const DialogNode& node, int i);

// Indices into node.Choices of the choices offered now, in node order: those whose Show holds
// (evaluated with a fresh action context) and that are not Once choices already picked.
std::vector<int> offeredChoices(Game& g, const DialogNode& node);

// Picks choice idx (into the open dialog's node.Choices) as the player does: a Once choice notes
// its talk counter, and the actions are queued as one sequence for the waiting RunDialog.
void pickChoice(Game& g, int idx);

}  // namespace tolvane
