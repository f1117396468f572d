/*
 * Splits a phrase pattern into literal text and placeholders, and fills the placeholders for one
 * language. ParsePhrase and FillPhrase both run on scan, so a pattern that one refuses the other
 * refuses too. FillPhrase settles the language once, from the pattern, and then looks up the nouns
 * in that language.
 */
#include "engine/i18n/phrase.h"

namespace tolvane {

namespace {

bool nameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Walks s, calling lit for literal text and hole for each placeholder; false and why on a brace
// that does not belong.
template <class Lit, class Hole>
bool scan(std::string_view s, Lit&& lit, Hole&& hole, std::string& why) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    // Tested before the single braces, so "{{a}}" comes out as "{", "a" and "}" and is no
    // placeholder.
    if ((c == '{' || c == '}') && i + 1 < s.size() && s[i + 1] == c) {
      lit(s.substr(i, 1));
      i += 2;
      continue;
    }
    if (c == '}') {
      why = "a '}' without its '{' (write '}}' for the brace itself)";
      return false;
    }
    if (c != '{') {
      const size_t next = s.find_first_of("{}", i);
      const size_t end = next == std::string_view::npos ? s.size() : next;
      lit(s.substr(i, end - i));
      i = end;
      continue;
    }
    const size_t close = s.find('}', i);
    if (close == std::string_view::npos) {
      why = "a '{' without its '}' (write '{{' for the brace itself)";
      return false;
    }
    const std::string_view body = s.substr(i + 1, close - i - 1);
    // Splits at the first dot: "{obj.acc}" gives "obj" and "acc". A second dot stays in the form,
    // where nameChar refuses it, and "{obj.}" fails on its empty form.
    const size_t dot = body.find('.');
    Placeholder p{std::string(body.substr(0, dot)),
                  dot == std::string_view::npos ? "" : std::string(body.substr(dot + 1))};
    auto ok = [](const std::string& n) {
      if (n.empty()) return false;
      for (char ch : n) {
        if (!nameChar(ch)) return false;
      }
      return true;
    };
    if (!ok(p.Slot) || (dot != std::string_view::npos && !ok(p.Form))) {
      why = "\"{" + std::string(body) + "}\" is not a placeholder ({slot} or {slot.form})";
      return false;
    }
    hole(p);
    i = close + 1;
  }
  return true;
}

}  // namespace

// An exact match returns at once, even after a translation without a language; otherwise the first
// of those is used. Fallback is not consulted.
std::optional<std::string> ExactIn(const Text& t, const std::string& lang) {
  std::optional<std::string> plainText;
  for (const Translation& tr : t.T) {
    if (!lang.empty() && tr.Lang == lang) return tr.Text;
    if (tr.Lang.empty() && !plainText) plainText = tr.Text;
  }
  return plainText;
}

// On failure, out still holds the placeholders read before the bad brace.
bool ParsePhrase(std::string_view s, std::vector<Placeholder>& out, std::string& why) {
  out.clear();
  return scan(
      s, [](std::string_view) {}, [&](const Placeholder& p) { out.push_back(p); }, why);
}

std::optional<std::string> FillPhrase(const Text& pattern, const std::vector<PhraseArg>& args) {
  std::string lang = Lang;
  std::optional<std::string> src = ExactIn(pattern, lang);
  if (!src && !Fallback.empty()) {
    // lang moves along with src, so the forms below match the pattern's language.
    lang = Fallback;
    src = ExactIn(pattern, lang);
  }
  if (!src) return std::nullopt;
  std::string out, why;
  bool missing = false;
  const bool read = scan(
      *src, [&](std::string_view lit) { out += lit; },
      [&](const Placeholder& p) {
        const Noun* n = nullptr;
        for (const PhraseArg& a : args) {
          if (a.Slot == p.Slot) n = a.Of;
        }
        if (!n) {
          // hole cannot stop the scan, so the flag is kept and the partly built text dropped at
          // the end.
          missing = true;
          return;
        }
        if (p.Form.empty()) {
          // In falls back to another translation, so a label, unlike a form, never makes the
          // phrase fail.
          out += n->Label.In(lang);
          return;
        }
        auto f = n->Forms.find(p.Form);
        std::optional<std::string> s;
        if (f != n->Forms.end()) s = ExactIn(f->second, lang);
        if (!s) {
          missing = true;
          return;
        }
        out += *s;
      },
      why);
  if (!read || missing) return std::nullopt;
  return out;
}

}  // namespace tolvane
