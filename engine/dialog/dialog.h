#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/i18n/text.h"
#include "engine/model/action.h"

namespace tolvane {

// A conversation: nodes of lines, each node ending in choices for the player. RunDialog opens
// one; a choice's actions move it (GotoNode, a node of the same dialog) or close it (EndDialog).
// The dialog box shows one line per click, then the choices.
struct DialogLine {
  std::string Speaker;  // a registered character, shown by its Label
  tolvane::Text Text;
};

struct DialogChoice {
  tolvane::Text Text;
  ConditionPtr Show;  // null: always offered
  bool Once = false;  // never offered again once picked (remembered in saves)
  // Run in order while the dialog stays on screen; without GotoNode or EndDialog among them the
  // same choices are offered again.
  std::vector<ActionPtr> Actions;
};

struct DialogNode {
  std::string Name;  // unique within its dialog
  std::vector<DialogLine> Lines;
  std::vector<DialogChoice> Choices;
};

struct Dialog {
  std::string Name;
  std::string Start;  // a node's Name; empty: the first node
  std::vector<DialogNode> Nodes;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "dialog"; }
  // The first node of that name, or nullptr.
  const DialogNode* Node(const std::string& name) const;
};

}  // namespace tolvane
