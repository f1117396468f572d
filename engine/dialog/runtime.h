#pragma once

#include <vector>

#include "engine/dialog/def.h"
#include "engine/util/geometry.h"

namespace tolvane {

struct runtimeDialog {
  tolvane::Dialog Dialog;  // copy taken when opened
  DialogNode Node;         // copy of the current node
  int LineIdx = 0;         // -1 once the choices are offered
  std::vector<Rectangle> ChoiceHits;
};

}  // namespace tolvane
