/*
 * Keeps carried names unique and in pickup order; Add, Remove and Select between them leave the
 * selection either empty or a carried name.
 */
#pragma once

#include <string>
#include <vector>

namespace tolvane {

class Inventory {
 public:
  void Add(const std::string& name);
  void Remove(const std::string& name);
  bool Has(const std::string& name) const;
  void Select(const std::string& name);
  const std::string& Selected() const { return selected; }
  std::vector<std::string> Items() const { return items; }

  std::vector<std::string> items;
  std::string selected;
};

Inventory NewInventory();

}  // namespace tolvane
