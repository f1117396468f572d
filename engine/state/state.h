// Story state: flags, variables, visit and talk counters.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/i18n/text.h"

namespace tolvane {

struct Value;
using ValueList = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

// A story variable: absent (monostate), boolean, integer, float, string, Text, or the lists and
// objects a save file may decode to.
struct Value : std::variant<std::monostate, bool, long long, double, std::string, Text, ValueList,
                            ValueMap> {
  using variant::variant;
  Value(int v) : variant(static_cast<long long>(v)) {}  // NOLINT(google-explicit-constructor)
  Value(const char* s) : variant(std::string(s)) {}     // NOLINT(google-explicit-constructor)
  bool IsNil() const { return index() == 0; }
};

class State {
 public:
  bool Flag(const std::string& name) const;
  void SetFlag(const std::string& name);
  void ClearFlag(const std::string& name);
  Value Var(const std::string& name) const;
  void SetVar(const std::string& name, Value v);
  int Visited(const std::string& name) const;
  void NoteVisit(const std::string& name);
  int Talked(const std::string& key) const;
  void NoteTalked(const std::string& key);

  std::unordered_map<std::string, bool> flags;
  std::unordered_map<std::string, Value> vars;
  std::unordered_map<std::string, int> visited;
  std::unordered_map<std::string, int> talked;
};

// A state with four empty maps.
inline State NewState() {
  return State{};
}

}  // namespace tolvane
