// The engine's own words (hover patterns, "Not that.", save messages, the options' rows): each
// registered under a stable identifier ("engine/not-that"), so a game translates or rewords them
// in its lang/XX.po like its own texts, without touching what other games in the process see.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/i18n/text.h"

namespace tolvane {

struct EngineText {
  std::string Id;
  const Text* Words = nullptr;  // the engine's version, shared by every game
};

// Every engine text linked into the program, by identifier.
std::vector<EngineText> EngineTexts();

// Registers t under id; one namespace-scope object per text, after the text itself.
struct EngineTextEntry {
  EngineTextEntry(const char* id, const Text& t);
};

// One game's own versions of engine texts, by the engine text they replace.
class TextOverrides {
 public:
  // The game's version of t, else t itself.
  const Text& operator()(const Text& t) const {
    auto it = byText.find(&t);
    return it == byText.end() ? t : it->second;
  }
  // The game's version of t, made from t when it has none yet.
  Text& Own(const Text& t) { return byText.try_emplace(&t, t).first->second; }
  bool Empty() const { return byText.empty(); }
  friend bool operator==(const TextOverrides&, const TextOverrides&) = default;

 private:
  std::map<const Text*, Text> byText;
};

}  // namespace tolvane
