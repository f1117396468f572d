/*
 * Finds a node by linear scan, returning a pointer into Nodes.
 */
#include "engine/dialog/dialog.h"

namespace tolvane {

const DialogNode* Dialog::Node(const std::string& name) const {
  for (const DialogNode& n : Nodes) {
    if (n.Name == name) return &n;
  }
  return nullptr;
}

}  // namespace tolvane
