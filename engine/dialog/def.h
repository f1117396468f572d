#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/action/def.h"
#include "engine/i18n/text.h"

namespace tolvane {

struct DialogLine {
  std::string Speaker;
  tolvane::Text Text;
};

struct DialogChoice {
  tolvane::Text Text;
  ConditionPtr Show;  // null: always offered
  bool Once = false;
  std::vector<ActionPtr> Actions;
};

struct DialogNode {
  std::string Name;
  std::vector<DialogLine> Lines;
  std::vector<DialogChoice> Choices;
};

struct Dialog {
  std::string Name;
  std::string Start;  // empty: the first node
  std::vector<DialogNode> Nodes;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "dialog"; }
  // The first node of that name, or nullptr.
  const DialogNode* Node(const std::string& name) const;
};

}  // namespace tolvane
