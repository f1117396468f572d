/*
 * A plain record of one stage, with the actions for entering and leaving it; it is not a world
 * stage unless World is set.
 */
#pragma once

#include <string>

#include "engine/i18n/text.h"
#include "engine/model/action.h"

namespace tolvane {

struct Stage {
  std::string Name;
  Text Title;
  bool World = false;
  std::string Background;
  ActionPtr OnEnter;
  ActionPtr OnLeave;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "stage"; }
};

}  // namespace tolvane
