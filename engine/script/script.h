/*
 * A plain record that gives an action a name, with a fixed label for its type.
 */
#pragma once

#include <string>

#include "engine/model/action.h"

namespace tolvane {

struct Script {
  std::string Name;
  ActionPtr Actions;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "script"; }
};

}  // namespace tolvane
