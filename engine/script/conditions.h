#pragma once

#include <string>
#include <vector>

#include "engine/model/action.h"
#include "engine/state/state.h"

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
// True at the first true one (the rest are not evaluated); false for none. An absent entry reads
// as false.
ConditionPtr Or(std::vector<ConditionPtr> cs);
template <class... C>
ConditionPtr Or(ConditionPtr c0, C... rest) {
  return Or(std::vector<ConditionPtr>{std::move(c0), rest...});
}
inline ConditionPtr Or() {
  return Or(std::vector<ConditionPtr>{});
}
// The variable holds a number (whole or not, as a save reads it back) of at least n; false when
// it is absent or not a number.
ConditionPtr VarAtLeast(const std::string& name, double n);
// The variable holds value: numbers compare by value whatever their kind (3 equals 3.0, as a save
// reads it back), texts and strings by their characters, a bool only with a bool. An absent
// variable equals only an absent value.
ConditionPtr VarEquals(const std::string& name, Value value);
// The scene has been entered at least once since the world started.
ConditionPtr Visited(const std::string& scene);

}  // namespace tolvane
