// Player-facing text with translations keyed by language code.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tolvane {

struct Translation {
  std::string Lang;
  std::string Text;
  friend bool operator==(const Translation&, const Translation&) = default;
};

// Process-wide language settings; the game sets them before it starts the engine.
extern std::string Lang;
extern std::string Fallback;

class Text {
 public:
  Text() = default;
  Text(std::initializer_list<Translation> ts) : T(ts) {}
  explicit Text(std::vector<Translation> ts) : T(std::move(ts)) {}

  // The string to show for lang: its translation, else Fallback's, else the first.
  std::string In(const std::string& lang) const;
  // The translation for lang; an empty code never matches.
  std::pair<std::string, bool> lookup(const std::string& lang) const;
  std::string String() const { return In(Lang); }
  bool Empty() const { return T.empty(); }
  Text Map(const std::function<std::string(const std::string&)>& fn) const;

  friend bool operator==(const Text&, const Text&) = default;

  std::vector<Translation> T;
};

// A text with one translation without a language: reads as s in every language.
Text plain(std::string s);

using FormatArg = std::variant<Text, std::string, long long, double>;
// Per translation of format: Text arguments resolved in that translation's language, then
// filled printf-style.
Text Format(const Text& format, const std::vector<FormatArg>& args);

}  // namespace tolvane
