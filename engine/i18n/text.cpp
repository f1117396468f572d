/*
 * Picks the translation to show and builds new texts from old ones, one result per translation.
 * Map and Format keep the language codes and their order, so the choice of language can wait until
 * In is called.
 */
#include "engine/i18n/text.h"

#include "engine/util/format.h"

namespace tolvane {

std::string Lang;
std::string Fallback;

std::pair<std::string, bool> Text::lookup(const std::string& lang) const {
  // Keeps an unset Fallback from matching a translation without a language.
  if (lang.empty()) return {"", false};
  for (const Translation& t : T) {
    if (t.Lang == lang) return {t.Text, true};
  }
  return {"", false};
}

std::string Text::In(const std::string& lang) const {
  if (T.empty()) return "";
  if (auto [s, ok] = lookup(lang); ok) return s;
  if (auto [s, ok] = lookup(Fallback); ok) return s;
  // Text from plain ends here, since its empty code cannot match.
  return T.front().Text;
}

Text Text::Map(const std::function<std::string(const std::string&)>& fn) const {
  Text out;
  out.T.reserve(T.size());
  for (const Translation& t : T) out.T.push_back({t.Lang, fn(t.Text)});
  return out;
}

Text plain(std::string s) {
  return Text{{"", std::move(s)}};
}

Text Format(const Text& format, const std::vector<FormatArg>& args) {
  Text out;
  out.T.reserve(format.T.size());
  std::vector<FmtArg> resolved;
  for (const Translation& t : format.T) {
    resolved.clear();
    for (const FormatArg& a : args) {
      if (const auto* text = std::get_if<Text>(&a)) {
        // For a "hu" translation of the format, the argument is taken in "hu" too, with In's usual
        // fallbacks.
        resolved.emplace_back(text->In(t.Lang));
      } else if (const auto* s = std::get_if<std::string>(&a)) {
        resolved.emplace_back(*s);
      } else if (const auto* n = std::get_if<long long>(&a)) {
        resolved.emplace_back(*n);
      } else {
        resolved.emplace_back(std::get<double>(a));
      }
    }
    out.T.push_back({t.Lang, Sprintf(t.Text, resolved)});
  }
  return out;
}

}  // namespace tolvane
