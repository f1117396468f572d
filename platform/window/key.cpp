/*
 * Translates keys to names and back through one table indexed by the enum's value, so both
 * directions agree.
 */
#include "platform/window/key.h"

#include <cstring>

namespace tolvane {

namespace {

// The order must match Key's enumerators. The assert below checks only the count, so two swapped
// names would still compile.
constexpr const char* kNames[] = {
    "A",         "B",          "C",           "D",
    "E",         "F",          "G",           "H",
    "I",         "J",          "K",           "L",
    "M",         "N",          "O",           "P",
    "Q",         "R",          "S",           "T",
    "U",         "V",          "W",           "X",
    "Y",         "Z",          "Digit0",      "Digit1",
    "Digit2",    "Digit3",     "Digit4",      "Digit5",
    "Digit6",    "Digit7",     "Digit8",      "Digit9",
    "F1",        "F2",         "F3",          "F4",
    "F5",        "F6",         "F7",          "F8",
    "F9",        "F10",        "F11",         "F12",
    "Enter",     "KPEnter",    "Escape",      "Backspace",
    "Tab",       "Space",      "Delete",      "Insert",
    "Home",      "End",        "PageUp",      "PageDown",
    "Left",      "Right",      "Up",          "Down",
    "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight",
    "AltLeft",   "AltRight",   "Unknown",
};
static_assert(sizeof kNames / sizeof kNames[0] == static_cast<int>(Key::Unknown) + 1,
              "every Key needs a name");

}  // namespace

const char* KeyName(Key k) {
  int i = static_cast<int>(k);
  // A value cast from outside the enum must not index the table.
  if (i < 0 || i > static_cast<int>(Key::Unknown)) return "Unknown";
  return kNames[i];
}

Key KeyFromName(const char* name) {
  if (name == nullptr) return Key::Unknown;
  // The last entry is skipped because a failed search returns Unknown anyway. Matching is exact,
  // case included: "Digit0" is found at index 26, while "digit0" gives Unknown.
  for (int i = 0; i < static_cast<int>(Key::Unknown); i++) {
    if (std::strcmp(kNames[i], name) == 0) return static_cast<Key>(i);
  }
  return Key::Unknown;
}

}  // namespace tolvane
