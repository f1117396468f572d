// Phrases a game writes per language ("Nézd meg {obj.acc}"), filled with the forms of the things
// they name. The syntax is in docs/phrases.md.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/i18n/text.h"

namespace tolvane {

// A thing's grammatical forms by name ("acc" -> "az ágyat" / "the bed"), each with its
// translations.
using Forms = std::map<std::string, Text>;

// What a phrase names: a label and the forms it gives.
struct Noun {
  Text Label;
  tolvane::Forms Forms;
};

struct PhraseArg {
  std::string_view Slot;  // "obj", "item", "target"
  const Noun* Of = nullptr;
};

// pattern in the language shown (Lang, else Fallback) with its placeholders filled from args,
// each form taken in that same language. Nothing when the pattern has no such translation or a
// slot or form it names is missing: the caller then says it the plain way.
std::optional<std::string> FillPhrase(const Text& pattern, const std::vector<PhraseArg>& args);

struct Placeholder {
  std::string Slot;
  std::string Form;  // empty: the label
};
// The placeholders of one translation of a pattern; false and why when it cannot be read.
bool ParsePhrase(std::string_view s, std::vector<Placeholder>& out, std::string& why);

// t's translation for lang exactly, or its translation without a language.
std::optional<std::string> ExactIn(const Text& t, const std::string& lang);

}  // namespace tolvane
