#include "engine/item/inventory.h"

#include <algorithm>

namespace tolvane {

void Inventory::Add(const std::string& name) {
  if (Has(name)) return;
  items.push_back(name);
}

void Inventory::Remove(const std::string& name) {
  auto it = std::find(items.begin(), items.end(), name);
  if (it == items.end()) return;
  items.erase(it);
  if (selected == name) selected.clear();
}

bool Inventory::Has(const std::string& name) const {
  return std::find(items.begin(), items.end(), name) != items.end();
}

void Inventory::Select(const std::string& name) {
  if (name.empty()) {
    selected.clear();
    return;
  }
  // Selecting something not carried would break the rule that the selection is always held.
  if (Has(name)) selected = name;
}

Inventory NewInventory() {
  return Inventory{};
}

}  // namespace tolvane
