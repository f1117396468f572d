#pragma once

#include <string>

#include "platform/system.h"

namespace tolvane {

inline constexpr int saveVersion = 2;

struct SlotInfo {
  int Slot = 0;
  bool Exists = false;
  std::string Scene;
  LocalTime SavedAt;
};

}  // namespace tolvane
