/*
 * Reads PO text line by line into entries and writes entries back in the same syntax. The parser
 * gathers one entry at a time: readLine fills it, and finish closes it at a blank line, at a
 * comment or keyword that begins another, or at the end of the input. A fault is noted in Problems
 * and reading goes on, so one bad entry does not cost the others. unquote and quote mirror each
 * other, which lets written text be read back unchanged.
 */
#include "engine/i18n/po.h"

#include <optional>
#include <set>
#include <utility>

#include "platform/sys/text.h"

namespace tolvane {

namespace {

// Decodes and encodes again; only text that returns byte for byte passes.
bool validUtf8(std::string_view s) {
  std::string back;
  for (char32_t c : DecodeUtf8(s)) AppendUtf8(back, c);
  return back == s;
}

// The string of a quoted PO literal, or nullopt with why.
std::optional<std::string> unquote(std::string_view s, std::string& why) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // The length test keeps a lone quote from counting as both the opening and the closing one.
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') {
    why = "expected a string in double quotes";
    return std::nullopt;
  }
  s = s.substr(1, s.size() - 2);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      why = "a double quote inside a string must be written \\\"";
      return std::nullopt;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // The closing quote is already cut off, so the literal "a\" leaves a backslash with nothing
    // after it.
    if (++i == s.size()) {
      why = "the string ends in a lone backslash";
      return std::nullopt;
    }
    switch (s[i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        why = std::string("unknown escape \\") + s[i];
        return std::nullopt;
    }
  }
  // Checked per literal, so a character's bytes may not be split between two continued strings.
  if (!validUtf8(out)) {
    why = "the string is not UTF-8";
    return std::nullopt;
  }
  return out;
}

// Escapes just the five characters whose escapes unquote knows; other bytes pass unchanged.
std::string quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

// A text over several lines is written as gettext does: an empty first string, then one string
// per line, so translators see the breaks.
std::string field(const char* key, const std::string& s) {
  std::string out = key;
  const size_t nl = s.find('\n');
  // A text whose only break is its last character stays on one line: "a\n" is one string, while
  // "a\nb" becomes an empty string, "a\n" and "b".
  if (nl == std::string::npos || nl + 1 == s.size()) return out + " " + quote(s) + "\n";
  out += " \"\"\n";
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find('\n', start);
    // The break stays with the line it ends, so joining the strings gives the text back.
    end = end == std::string::npos ? s.size() : end + 1;
    out += quote(s.substr(start, end - start)) + "\n";
    start = end;
  }
  return out;
}

// cur is the last keyword read for the entry in e, and none before its first. Once broken is set,
// the rest of the entry is skipped and finish drops it. Good for one run, which moves the result
// out.
class parser {
 public:
  explicit parser(std::string name) : name(std::move(name)) {}

  PoFile run(std::string_view bytes) {
    // A byte order mark would otherwise become part of the first keyword or hide the first comment
    // sign.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    int n = 0;
    size_t pos = 0;
    while (pos <= bytes.size()) {
      size_t end = bytes.find('\n', pos);
      if (end == std::string_view::npos) end = bytes.size();
      std::string_view line = bytes.substr(pos, end - pos);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++n;
      readLine(line, n);
      if (end == bytes.size()) break;
      pos = end + 1;
    }
    // The last entry may have no blank line after it.
    finish();
    return std::move(out);
  }

 private:
  enum fieldKind { none, ctxt, id, str };

  void problem(int line, const std::string& what) {
    out.Problems.push_back(name + ":" + std::to_string(line) + ": " + what);
  }

  void readLine(std::string_view line, int n) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    line.remove_prefix(i);
    if (line.empty()) {
      // This also resets e, so comments followed by a blank line do not reach the next entry.
      finish();
      return;
    }
    if (line[0] == '#') {
      // A comment after the strings starts the next entry.
      if (cur != none) finish();
      if (line.substr(0, 2) == "#.") {
        std::string_view c = line.substr(2);
        if (!c.empty() && c[0] == ' ') c.remove_prefix(1);
        e.Comments.emplace_back(c);
      } else if (line.substr(0, 2) == "#,") {
        if (line.find("fuzzy") != std::string_view::npos) e.Fuzzy = true;
      }
      // Lines count from 1, so 0 means not set yet; the entry's first line, comment or keyword, is
      // the one kept.
      if (!e.Line) e.Line = n;
      return;
    }
    if (line[0] == '"') {
      if (cur == none) {
        problem(n, "a string continues no msgctxt, msgid or msgstr");
        return;
      }
      // The fault was reported where it occurred; its continuation lines add no more messages.
      if (broken) return;
      std::string why;
      auto s = unquote(line, why);
      if (!s) {
        problem(n, why);
        broken = true;
        return;
      }
      target() += *s;
      return;
    }
    size_t sp = line.find_first_of(" \t");
    std::string_view key = line.substr(0, sp);
    std::string_view rest = sp == std::string_view::npos ? "" : line.substr(sp + 1);
    fieldKind k = key == "msgctxt" ? ctxt : key == "msgid" ? id : key == "msgstr" ? str : none;
    if (key == "msgid_plural" || key.substr(0, 7) == "msgstr[") {
      // The first plural line marks the entry broken, so msgid_plural, msgstr[0] and msgstr[1]
      // together give one message.
      if (!broken) problem(n, "plural forms are not used by the game; the entry is left out");
      broken = true;
      return;
    }
    if (k == none) {
      problem(n, "unknown keyword " + Quote(key));
      return;
    }
    // A keyword that does not continue the entry begins the next one.
    const bool continues = (k == id && cur == ctxt) || (k == str && cur == id);
    // A msgstr right after a msgctxt is that entry's, broken.
    if (!continues && cur != none && !(k == str && cur == ctxt)) finish();
    // A second msgstr after a complete entry has already closed that entry, which is kept; only
    // the stray one is lost.
    if (k == str && !continues) {
      problem(n, "msgstr without a msgid before it");
      broken = true;
    }
    if (!e.Line) e.Line = n;
    // Set even for a broken entry, so the order of its later keywords is still followed and the
    // next entry is recognised.
    cur = k;
    if (broken) return;
    std::string why;
    auto s = unquote(rest, why);
    if (!s) {
      problem(n, why);
      broken = true;
      return;
    }
    (k == ctxt ? hasCtxt : k == id ? hasId : hasStr) = true;
    target() = *s;
  }

  std::string& target() { return cur == ctxt ? e.Context : cur == id ? e.Id : e.Str; }

  void finish() {
    // Broken entries were reported earlier, and with no keyword read there is no entry, only
    // comments at most. Both are dropped silently.
    if (!broken && cur != none) {
      if (!hasId) {
        // hasId and hasStr record that the keyword was read, not that it had text: an entry with
        // msgstr "" is kept as untranslated.
        problem(e.Line, "an entry without msgid is left out");
      } else if (!hasStr) {
        problem(e.Line, "an entry without msgstr is left out");
      } else {
        keep();
      }
    }
    e = PoEntry{};
    cur = none;
    hasCtxt = hasId = hasStr = broken = false;
  }

  void keep() {
    // Both tests matter: an entry with an empty msgid but a msgctxt is an ordinary one.
    if (e.Id.empty() && !hasCtxt) {
      // The header: "Language: hu\n" among its fields.
      size_t at = e.Str.find("Language:");
      if (at != std::string::npos) {
        // Skips the 9 characters of "Language:". For "Language: hu\n" b is 9 and end is 12, giving
        // " hu", which is trimmed to "hu".
        size_t b = at + 9, end = e.Str.find('\n', b);
        std::string v = e.Str.substr(b, end == std::string::npos ? std::string::npos : end - b);
        while (!v.empty() && v.front() == ' ') v.erase(0, 1);
        while (!v.empty() && v.back() == ' ') v.pop_back();
        out.Language = v;
      }
      return;
    }
    // The context alone is the key and the first entry wins. Entries without msgctxt share the
    // empty context, so they collide even when their msgids differ.
    if (!contexts.insert(e.Context).second) {
      problem(e.Line, "a second entry for " + Quote(e.Context) + " is left out");
      return;
    }
    out.Entries.push_back(std::move(e));
  }

  std::string name;
  PoFile out;
  PoEntry e;
  fieldKind cur = none;
  bool hasCtxt = false, hasId = false, hasStr = false, broken = false;
  std::set<std::string> contexts;
};

}  // namespace

PoFile ParsePo(std::string_view bytes, const std::string& name) {
  return parser(name).run(bytes);
}

std::string WritePo(const std::vector<PoEntry>& entries, const std::string& lang) {
  // The header fields that follow are continuation strings of this empty msgstr.
  std::string out = "msgid \"\"\nmsgstr \"\"\n";
  out += quote("Language: " + lang + "\n") + "\n";
  out += quote("MIME-Version: 1.0\n") + "\n";
  out += quote("Content-Type: text/plain; charset=UTF-8\n") + "\n";
  out += quote("Content-Transfer-Encoding: 8bit\n") + "\n";
  for (const PoEntry& e : entries) {
    out += "\n";
    for (const std::string& c : e.Comments) {
      // A comment is one line; a break in it would end the comment.
      std::string line = c;
      for (char& ch : line) {
        if (ch == '\n' || ch == '\r') ch = ' ';
      }
      out += "#. " + line + "\n";
    }
    if (e.Fuzzy) out += "#, fuzzy\n";
    // Written even when empty: without a msgctxt line, an entry with an empty Id would be read
    // back as a header.
    out += field("msgctxt", e.Context);
    out += field("msgid", e.Id);
    out += field("msgstr", e.Str);
  }
  return out;
}

}  // namespace tolvane
