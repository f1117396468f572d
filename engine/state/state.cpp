/*
 * Reads and changes the story state held in four maps. The readers use find, so asking for an
 * unknown name gives false, nil or 0 without adding an entry that a save would then contain.
 */
#include "engine/state/state.h"

namespace tolvane {

bool State::Flag(const std::string& name) const {
  auto it = flags.find(name);
  return it != flags.end() && it->second;
}

void State::SetFlag(const std::string& name) {
  flags[name] = true;
}

// Removing the entry (rather than storing false) keeps cleared flags out of save files.
void State::ClearFlag(const std::string& name) {
  flags.erase(name);
}

Value State::Var(const std::string& name) const {
  auto it = vars.find(name);
  return it == vars.end() ? Value{} : it->second;
}

void State::SetVar(const std::string& name, Value v) {
  vars[name] = std::move(v);
}

int State::Visited(const std::string& name) const {
  auto it = visited.find(name);
  return it == visited.end() ? 0 : it->second;
}

void State::NoteVisit(const std::string& name) {
  // A first visit creates the entry at 0, then raises it to 1.
  ++visited[name];
}

int State::Talked(const std::string& key) const {
  auto it = talked.find(key);
  return it == talked.end() ? 0 : it->second;
}

void State::NoteTalked(const std::string& key) {
  ++talked[key];
}

}  // namespace tolvane
