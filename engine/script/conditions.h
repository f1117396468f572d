#pragma once

#include <string>
#include <vector>

#include "engine/model/action.h"

namespace tolvane {

ConditionPtr Flag(const std::string& name);
ConditionPtr HasItem(const std::string& name);
ConditionPtr Not(ConditionPtr c);
ConditionPtr And(std::vector<ConditionPtr> cs);
template <class... C>
ConditionPtr And(ConditionPtr c0, C... rest) {
  return And(std::vector<ConditionPtr>{std::move(c0), rest...});
}
inline ConditionPtr And() {
  return And(std::vector<ConditionPtr>{});
}

}  // namespace tolvane
