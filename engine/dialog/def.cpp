/*
 * Scans a dialog's nodes in order; the result points into Nodes.
 */
#include "engine/dialog/def.h"

namespace tolvane {

const DialogNode* Dialog::Node(const std::string& name) const {
  for (const DialogNode& n : Nodes) {
    if (n.Name == name) return &n;
  }
  return nullptr;
}

}  // namespace tolvane
