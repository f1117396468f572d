/*
 * Moves a game between memory and numbered JSON files. Saving runs Game::Save, buildSave,
 * encodeSave and an atomic write; loading runs ReadFile, decodeSave, a version check and
 * applySave. The saveFile document sits between the two halves, so the encoder and decoder work on
 * plain data, and the live game is touched by loading only once the whole text has decoded. Errors
 * come back as values: the JSON library's exceptions are caught in decodeSave. Writer and reader
 * share the limit maxSaveDepth, which keeps recursion bounded both ways.
 */
#include "engine/state/save.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>
#include <span>
#include <utility>

#include "engine/core/game.h"
#include "engine/core/validate.h"
#include "engine/util/format.h"
#include "platform/files.h"
#include "platform/text.h"

namespace tolvane {

namespace {

using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

// Stands in when the game's SaveDir is empty; saveDir makes that choice for saving, loading and
// listing alike, so the three look in the same folder.
const char* const defaultSaveDir = "saves";

// ---- Writing ---------------------------------------------------------------------------------

void appendHex4(std::string& out, unsigned v) {
  static const char hex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(v >> shift) & 15];
}

// Works on one whole code point, not on a byte: a byte of a multi-byte sequence passed here would
// be encoded again as a character of its own.
void appendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    // Escaped so that a save file pasted into a web page cannot open a tag or an entity.
    case '<':
    case '>':
    case '&':
    // Line and paragraph separators end lines in some readers.
    case 0x2028:
    case 0x2029:
      appendHex4(out, static_cast<unsigned>(c));
      return;
    default:
      break;
  }
  if (c < 0x20) {
    appendHex4(out, static_cast<unsigned>(c));
  } else if (c < 0x80) {
    out += static_cast<char>(c);
  } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
    // Surrogates and values above 0x10FFFF are not characters and have no valid UTF-8 form, so the
    // replacement character is written in their place.
    appendHex4(out, InvalidCodePoint);
  } else {
    AppendUtf8(out, c);
  }
}

// A JSON string. Invalid UTF-8 becomes U+FFFD, so the file always parses again.
void appendQuoted(std::string& out, std::string_view s) {
  out += '"';
  // Pure ASCII needs no decoding, since each byte is its own code point. One byte of 0x80 or more
  // sends the whole string through DecodeUtf8.
  bool ascii = true;
  for (unsigned char b : s) {
    if (b >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    for (unsigned char b : s) appendEscaped(out, b);
  } else {
    for (char32_t c : DecodeUtf8(s)) appendEscaped(out, c);
  }
  out += '"';
}

void indent(std::string& out, int level) {
  out.append(static_cast<size_t>(level) * 2, ' ');
}

Error tooDeep() {
  return Error(Sprintf("nested deeper than %d levels", {maxSaveDepth}));
}

// level: the number of arrays and objects around v.
std::optional<Error> writeJSON(std::string& out, const ojson& v, int level) {
  // Appends to out as it walks the tree, so after an error out holds a broken fragment; encodeSave
  // then returns the error and drops the text.
  switch (v.type()) {
    case ojson::value_t::null:
      out += "null";
      return std::nullopt;
    case ojson::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      return std::nullopt;
    // Signed and unsigned integers are printed from their 64-bit values and not by way of a
    // double, which would round those beyond 2^53.
    case ojson::value_t::number_integer:
      out += std::to_string(v.get<int64_t>());
      return std::nullopt;
    case ojson::value_t::number_unsigned:
      out += std::to_string(v.get<uint64_t>());
      return std::nullopt;
    case ojson::value_t::number_float: {
      double d = v.get<double>();
      // JSON has no spelling for NaN or infinity; writing one would give a file that json::parse
      // refuses.
      if (!std::isfinite(d)) return Error("unsupported value: " + ShortestFloat(d));
      out += ShortestFloat(d);
      return std::nullopt;
    }
    case ojson::value_t::string:
      appendQuoted(out, v.get_ref<const std::string&>());
      return std::nullopt;
    case ojson::value_t::array:
    case ojson::value_t::object: {
      const bool obj = v.is_object();
      if (v.empty()) {
        out += obj ? "{}" : "[]";
        return std::nullopt;
      }
      // The root comes in at level 0, so 256 filled containers inside one another pass and the
      // 257th is refused. checkDepth counts the same way when the file is read.
      if (level + 1 > maxSaveDepth) return tooDeep();
      out += obj ? "{\n" : "[\n";
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        // The comma goes before an entry, not after it, because JSON allows none behind the last
        // one.
        if (!first) out += ",\n";
        first = false;
        indent(out, level + 1);
        if (obj) {
          appendQuoted(out, it.key());
          out += ": ";
        }
        if (auto err = writeJSON(out, it.value(), level + 1)) return err;
      }
      out += '\n';
      indent(out, level);
      out += obj ? '}' : ']';
      return std::nullopt;
    }
    default:
      return Error("unsupported value");
  }
}

ojson pointJSON(Point p) {
  ojson o = ojson::object();
  o["X"] = p.X;
  o["Y"] = p.Y;
  return o;
}

// level: the depth v will be written at, so that nothing deeper than a reader accepts is built.
std::optional<Error> valueJSON(const Value& v, int level, ojson& out) {
  // The case numbers are the positions of the alternatives in Value, and each std::get must name
  // the type at that position. Reordering Value's alternatives without changing these cases makes
  // std::get throw.
  switch (v.index()) {
    case 0:
      out = nullptr;
      return std::nullopt;
    case 1:
      out = std::get<bool>(v);
      return std::nullopt;
    case 2:
      out = static_cast<int64_t>(std::get<long long>(v));
      return std::nullopt;
    case 3: {
      double d = std::get<double>(v);
      if (!std::isfinite(d)) return Error("unsupported value: " + ShortestFloat(d));
      out = d;
      return std::nullopt;
    }
    case 4:
      out = std::get<std::string>(v);
      return std::nullopt;
    case 5: {
      const Text& t = std::get<Text>(v);
      if (level + 2 > maxSaveDepth) return tooDeep();
      // Starts as null and turns into an array at the first push_back, so a Text without
      // translations is written as "T": null.
      ojson ts = nullptr;
      for (const Translation& tr : t.T) {
        ojson one = ojson::object();
        one["Lang"] = tr.Lang;
        one["Text"] = tr.Text;
        ts.push_back(std::move(one));
      }
      out = ojson::object();
      out["T"] = std::move(ts);
      return std::nullopt;
    }
    case 6: {
      // Checked before going down, so this recursion ends at the depth limit even for a list
      // nested far deeper. Lists and maps each count as one level.
      if (level + 1 > maxSaveDepth) return tooDeep();
      out = ojson::array();
      for (const Value& e : std::get<ValueList>(v)) {
        ojson j;
        if (auto err = valueJSON(e, level + 1, j)) return err;
        out.push_back(std::move(j));
      }
      return std::nullopt;
    }
    case 7: {
      if (level + 1 > maxSaveDepth) return tooDeep();
      out = ojson::object();
      for (const auto& [k, e] : std::get<ValueMap>(v)) {  // std::map: byte order
        ojson j;
        if (auto err = valueJSON(e, level + 1, j)) return err;
        // An ordered_json object keeps insertion order, so the sorted order of the ValueMap
        // carries over into the file.
        out[k] = std::move(j);
      }
      return std::nullopt;
    }
    default:
      return Error("unsupported variable kind");
  }
}

// Serves the tables whose values convert to JSON directly, which cannot fail; vars need valueJSON
// instead. The reader takes the null of an empty table like a missing member, so it comes back
// empty.
template <class M>
ojson tableJSON(const M& m) {
  if (m.empty()) return nullptr;
  ojson o = ojson::object();
  for (const auto& [k, v] : m) o[k] = v;
  return o;
}

// ---- Reading ---------------------------------------------------------------------------------

// The reader builds values recursively; refusing deep nesting up front keeps the stack bounded.
std::optional<Error> checkDepth(std::string_view s) {
  // One pass that tracks nothing but brackets and strings. In [[1],[2]] the depth goes 1, 2, 1, 2,
  // 1, 0: siblings do not add up, only nesting counts. Whether the brackets match is left to
  // json::parse.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxSaveDepth) return tooDeep();
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

// Words for error messages. The library's three ways of storing a number share one word, since the
// difference does not show in the file's own terms.
const char* kindName(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "number";
    case json::value_t::string:
      return "string";
    case json::value_t::array:
      return "array";
    case json::value_t::object:
      return "object";
    default:
      return "value";
  }
}

// Decodes the members it is asked for; the first mismatch is kept and ends the work.
class reader {
 public:
  // Once set, want answers false, so later calls leave their fields alone. A caller can therefore
  // ask for all members in a row and look at err once at the end.
  std::optional<Error> err;

  bool ok() const { return !err.has_value(); }

  // The member, or null when it is missing or null (both leave the field empty).
  static const json* member(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
  }

  // True when the value has the right kind and nothing has failed before. An earlier error is not
  // overwritten, so the message names the first bad member and not a later one.
  bool want(const json& v, bool good, const std::string& path, const char* what) {
    if (good || !ok()) return good && ok();
    err = Error(Sprintf("member %q: want %s, got %s", {path, what, kindName(v)}));
    return false;
  }

  // A null pointer v, as member returns for a missing member, leaves out at the value it had. The
  // other typed readers below follow the same rule.
  void str(const json* v, const std::string& path, std::string& out) {
    if (v && want(*v, v->is_string(), path, "a string")) out = v->get<std::string>();
  }

  void boolean(const json* v, const std::string& path, bool& out) {
    if (v && want(*v, v->is_boolean(), path, "a boolean")) out = v->get<bool>();
  }

  void integer(const json* v, const std::string& path, int& out) {
    // is_number_integer holds for signed and unsigned storage but not for floats, so 3 is accepted
    // and 3.0 is refused.
    if (!v || !want(*v, v->is_number_integer(), path, "an integer")) return;
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own type before narrowing. 2147483648 is one above INT_MAX and is refused;
    // -2147483648 just fits.
    bool fits = v->is_number_unsigned()
                    ? v->get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                    : v->get<int64_t>() >= INT_MIN && v->get<int64_t>() <= INT_MAX;
    if (!fits) {
      err = Error(Sprintf("member %q: integer %s out of range", {path, v->dump()}));
      return;
    }
    out = v->is_number_unsigned() ? static_cast<int>(v->get<uint64_t>())
                                  : static_cast<int>(v->get<int64_t>());
  }

  void number(const json* v, const std::string& path, double& out) {
    if (!v || !want(*v, v->is_number(), path, "a number")) return;
    double d = v->get<double>();
    if (!std::isfinite(d)) {
      err = Error(Sprintf("member %q: number out of range", {path}));
      return;
    }
    out = d;
  }

  // X and Y are read independently: a missing one keeps the value out already had. The longer path
  // makes an error name the exact spot, such as characters.NAME.pos.X.
  void point(const json* v, const std::string& path, Point& out) {
    if (!v || !want(*v, v->is_object(), path, "an object")) return;
    number(member(*v, "X"), path + ".X", out.X);
    number(member(*v, "Y"), path + ".Y", out.Y);
  }

  // Every number as a double, arrays and objects as lists and maps.
  Value value(const json& v, const std::string& path) {
    // Recurses once for each level of nesting, which checkDepth has limited by the time decodeSave
    // gets here. Nested elements are reported under the path of the variable itself. Null ends in
    // the default case as an empty Value.
    switch (v.type()) {
      case json::value_t::boolean:
        return v.get<bool>();
      case json::value_t::number_integer:
      case json::value_t::number_unsigned:
      case json::value_t::number_float: {
        double d = v.get<double>();
        if (!std::isfinite(d)) {
          // This method does not go through want, so it checks ok() itself to keep the first
          // error. The empty Value returned is discarded with the rest of the document.
          if (ok()) err = Error(Sprintf("member %q: number out of range", {path}));
          return Value{};
        }
        return d;
      }
      case json::value_t::string:
        return v.get<std::string>();
      case json::value_t::array: {
        ValueList l;
        l.reserve(v.size());
        for (const json& e : v) l.push_back(value(e, path));
        return l;
      }
      case json::value_t::object: {
        ValueMap m;
        for (auto it = v.begin(); it != v.end(); ++it) m.emplace(it.key(), value(it.value(), path));
        return m;
      }
      default:
        return Value{};
    }
  }

  // Hands each entry to the callback as key, raw value and full path, and stops after the entry
  // that sets err. Null entries are passed on too, so the callback decides what they mean.
  template <class F>
  void table(const json* v, const std::string& path, F&& each) {
    if (!v || !want(*v, v->is_object(), path, "an object")) return;
    for (auto it = v->begin(); it != v->end() && ok(); ++it) {
      each(it.key(), it.value(), path + "." + it.key());
    }
  }

  void time(const json* v, const std::string& path, LocalTime& out) {
    if (!v || !want(*v, v->is_string(), path, "a string")) return;
    auto t = parseRFC3339(v->get_ref<const std::string&>());
    if (!t) {
      err = Error(Sprintf("member %q: %v", {path, t.error()}));
      return;
    }
    out = *t;
  }
};

// "[json.exception.parse_error.101] parse error at ..." without the library's tag.
std::string parseMessage(const char* what) {
  // Cuts through the first "] " when the text opens with a bracket; a message without such a tag
  // comes back whole.
  std::string s = what;
  if (!s.empty() && s[0] == '[') {
    auto close = s.find("] ");
    if (close != std::string::npos) s = s.substr(close + 2);
  }
  return s;
}

// The month must be 1 to 12, as it indexes the table; parseRFC3339 checks it first. 2000 and 2024
// are leap years, 1900 is not, being divisible by 100 but not by 400.
int daysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

std::string saveDir(const Game& g) {
  return g.SaveDir.empty() ? defaultSaveDir : g.SaveDir;
}

}  // namespace

// ---- Time stamps -------------------------------------------------------------------------------

std::string formatRFC3339(const LocalTime& t) {
  // The year must have at most four digits and no sign for the result to parse again; encodeSave
  // checks this before calling.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.Year, t.Month, t.Day, t.Hour,
                t.Minute, t.Second);
  std::string out = buf;
  if (t.Nanosecond > 0) {
    // Nine padded digits, then trailing zeros are cut: 5000000 gives .005000000 and then .005. The
    // loop must stop at a non-zero digit, which the test above for more than zero guarantees.
    std::snprintf(buf, sizeof buf, ".%09d", t.Nanosecond);
    std::string frac = buf;
    while (frac.back() == '0') frac.pop_back();
    out += frac;
  }
  if (t.OffsetSeconds == 0) {
    out += 'Z';
  } else {
    // The format holds whole minutes, so spare seconds of an offset are dropped. The sign is taken
    // before the value is made positive: -12600 seconds are -210 minutes, written -03:30.
    int off = t.OffsetSeconds / 60;
    char sign = off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, off / 60, off % 60);
    out += buf;
  }
  return out;
}

Result<LocalTime> parseRFC3339(std::string_view s) {
  // Copied up front for the error messages. The parser then moves i strictly forward over s, and a
  // step that fails ends the parse.
  const std::string quoted = Quote(s);
  auto bad = [&](const char* why) {
    return Error("parsing time " + quoted + " as RFC 3339: " + why);
  };
  size_t i = 0;
  auto digits = [&](size_t n, int& out) {
    // Wants exactly n digits, so a month written as 7 fails where 07 passes. On failure neither i
    // nor out has changed.
    if (i + n > s.size()) return false;
    int v = 0;
    for (size_t k = 0; k < n; ++k) {
      char c = s[i + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    i += n;
    out = v;
    return true;
  };
  // Steps over one character if it is a or the alternative b; zero for b means there is none. This
  // is how lower-case t and z are accepted.
  auto lit = [&](char a, char b = 0) {
    if (i < s.size() && (s[i] == a || (b != 0 && s[i] == b))) {
      ++i;
      return true;
    }
    return false;
  };
  LocalTime t;
  if (!digits(4, t.Year) || !lit('-') || !digits(2, t.Month) || !lit('-') || !digits(2, t.Day) ||
      !lit('T', 't') || !digits(2, t.Hour) || !lit(':') || !digits(2, t.Minute) || !lit(':') ||
      !digits(2, t.Second)) {
    return bad("bad format");
  }
  if (lit('.')) {
    size_t start = i;
    int ns = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Digits after the ninth are stepped over and dropped, not rounded. This also keeps ns at
      // 999999999 or less, which fits an int.
      if (i - start < 9) ns = ns * 10 + (s[i] - '0');
      ++i;
    }
    if (i == start) return bad("bad fraction");
    // Scales a short fraction up to nanoseconds: .25 reads as 25 with two digits, is multiplied by
    // ten seven times and becomes 250000000.
    for (size_t n = i - start; n < 9; ++n) ns *= 10;
    t.Nanosecond = ns;
  }
  if (lit('Z', 'z')) {
    t.OffsetSeconds = 0;
  } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int sign = s[i] == '-' ? -1 : 1;
    ++i;
    int oh = 0, om = 0;
    if (!digits(2, oh) || !lit(':') || !digits(2, om)) return bad("bad zone offset");
    if (oh > 23 || om > 59) return bad("zone offset out of range");
    // The reverse of formatRFC3339: -03:30 gives -(3 * 3600 + 30 * 60), that is -12600 seconds.
    t.OffsetSeconds = sign * (oh * 3600 + om * 60);
  } else {
    return bad("missing zone");
  }
  if (i != s.size()) return bad("extra text");
  // Ranges are checked after the syntax, and the month before the day because daysIn relies on it.
  // The digits carry no sign, so hours, minutes and seconds need just an upper limit; second 60 is
  // refused.
  if (t.Month < 1 || t.Month > 12) return bad("month out of range");
  if (t.Day < 1 || t.Day > daysIn(t.Year, t.Month)) return bad("day out of range");
  if (t.Hour > 23 || t.Minute > 59 || t.Second > 59) return bad("time out of range");
  return t;
}

// ---- The document ------------------------------------------------------------------------------

saveFile buildSave(const Game& g) {
  // Running scripts, dialogs and the flash line are not recorded; applySave clears them. Of a
  // character, its position, target and walking state are kept, while its definition is looked up
  // again on loading.
  saveFile doc;
  doc.version = saveVersion;
  doc.title = g.Title;
  doc.savedAt = Now();
  doc.currentScene = g.currentScene;
  doc.previousScene = g.previousScene;
  doc.selectedVerb = g.selectedVerb;
  doc.activeTheme = g.activeTheme;
  for (const auto& [name, c] : g.chars) {
    doc.characters[name] = savedChar{.pos = c.pos, .target = c.target, .moving = c.moving};
  }
  doc.inventory.items = g.Inventory.items;
  doc.inventory.selected = g.Inventory.selected;
  doc.state.flags.insert(g.State.flags.begin(), g.State.flags.end());
  doc.state.vars.insert(g.State.vars.begin(), g.State.vars.end());
  doc.state.visited.insert(g.State.visited.begin(), g.State.visited.end());
  doc.state.talked.insert(g.State.talked.begin(), g.State.talked.end());
  return doc;
}

Result<std::string> encodeSave(const saveFile& doc) {
  // formatRFC3339 would write 10000 with five digits, and parseRFC3339 reads exactly four, so the
  // save could not be loaded again.
  if (doc.savedAt.Year < 0 || doc.savedAt.Year > 9999) {
    return Error("saved_at: year outside of range [0,9999]");
  }
  // ordered_json writes members in the order they are assigned here. Reading goes by name, so that
  // order matters to the look of the file and not to loading.
  ojson root = ojson::object();
  root["version"] = doc.version;
  root["title"] = doc.title;
  root["saved_at"] = formatRFC3339(doc.savedAt);
  root["current_scene"] = doc.currentScene;
  root["previous_scene"] = doc.previousScene;
  root["selected_verb"] = doc.selectedVerb;
  root["active_theme"] = doc.activeTheme;
  ojson chars = ojson::object();
  for (const auto& [name, c] : doc.characters) {
    ojson one = ojson::object();
    one["pos"] = pointJSON(c.pos);
    one["target"] = pointJSON(c.target);
    one["moving"] = c.moving;
    chars[name] = std::move(one);
  }
  root["characters"] = std::move(chars);
  ojson inv = ojson::object();
  inv["items"] = doc.inventory.items.empty() ? ojson(nullptr) : ojson(doc.inventory.items);
  inv["selected"] = doc.inventory.selected;
  root["inventory"] = std::move(inv);
  ojson st = ojson::object();
  st["flags"] = tableJSON(doc.state.flags);
  // Built by hand and not by tableJSON, since a variable can fail to convert and the error should
  // name it.
  if (doc.state.vars.empty()) {
    st["vars"] = nullptr;
  } else {
    ojson vars = ojson::object();
    for (const auto& [k, v] : doc.state.vars) {
      ojson j;
      // The variables sit inside the document, its state and its vars: three levels down.
      if (auto err = valueJSON(v, 3, j)) return Error("variable " + Quote(k) + ": " + err->Text());
      vars[k] = std::move(j);
    }
    st["vars"] = std::move(vars);
  }
  st["visited"] = tableJSON(doc.state.visited);
  st["talked"] = tableJSON(doc.state.talked);
  root["state"] = std::move(st);

  std::string out;
  out.reserve(1024);
  if (auto err = writeJSON(out, root, 0)) return *err;
  return out;
}

Result<saveFile> decodeSave(std::string_view bytes) {
  if (auto err = checkDepth(bytes)) return *err;
  json root;
  try {
    // Throws for anything that is not one complete JSON value, including text left over after it;
    // the catch turns that into an Error.
    root = json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    return Error(parseMessage(e.what()));
  }
  if (!root.is_object()) return Error(Sprintf("want a JSON object, got %s", {kindName(root)}));

  saveFile doc;
  reader r;
  try {
    // A missing member keeps its default from saveFile, so a file without some of them still
    // loads. A missing version counts as 0. Members not asked for here are ignored.
    r.integer(reader::member(root, "version"), "version", doc.version);
    r.str(reader::member(root, "title"), "title", doc.title);
    r.time(reader::member(root, "saved_at"), "saved_at", doc.savedAt);
    r.str(reader::member(root, "current_scene"), "current_scene", doc.currentScene);
    r.str(reader::member(root, "previous_scene"), "previous_scene", doc.previousScene);
    r.str(reader::member(root, "selected_verb"), "selected_verb", doc.selectedVerb);
    r.str(reader::member(root, "active_theme"), "active_theme", doc.activeTheme);
    r.table(reader::member(root, "characters"), "characters",
            [&](const std::string& name, const json& v, const std::string& path) {
              savedChar c;
              // A null character still gets an entry, with default position and no movement. After
              // a mismatch a half-read entry may be stored too, but the check of r.err at the end
              // throws the document away.
              if (!v.is_null() && r.want(v, v.is_object(), path, "an object")) {
                r.point(reader::member(v, "pos"), path + ".pos", c.pos);
                r.point(reader::member(v, "target"), path + ".target", c.target);
                r.boolean(reader::member(v, "moving"), path + ".moving", c.moving);
              }
              doc.characters[name] = c;
            });
    if (const json* inv = reader::member(root, "inventory");
        inv && r.want(*inv, inv->is_object(), "inventory", "an object")) {
      if (const json* items = reader::member(*inv, "items");
          items && r.want(*items, items->is_array(), "inventory.items", "an array")) {
        for (const json& it : *items) {
          std::string name;
          // A null item becomes an empty name and keeps its place in the list, while any other
          // kind than a string is an error.
          if (!it.is_null()) r.str(&it, "inventory.items", name);
          doc.inventory.items.push_back(std::move(name));
        }
      }
      r.str(reader::member(*inv, "selected"), "inventory.selected", doc.inventory.selected);
    }
    if (const json* st = reader::member(root, "state");
        st && r.want(*st, st->is_object(), "state", "an object")) {
      r.table(reader::member(*st, "flags"), "state.flags",
              [&](const std::string& k, const json& v, const std::string& path) {
                bool b = false;
                // A null entry reads as false here and as 0 in visited and talked below, so the
                // key is kept with the zero value of its type.
                if (!v.is_null()) r.boolean(&v, path, b);
                doc.state.flags[k] = b;
              });
      r.table(reader::member(*st, "vars"), "state.vars",
              [&](const std::string& k, const json& v, const std::string& path) {
                doc.state.vars[k] = r.value(v, path);
              });
      r.table(reader::member(*st, "visited"), "state.visited",
              [&](const std::string& k, const json& v, const std::string& path) {
                int n = 0;
                if (!v.is_null()) r.integer(&v, path, n);
                doc.state.visited[k] = n;
              });
      r.table(reader::member(*st, "talked"), "state.talked",
              [&](const std::string& k, const json& v, const std::string& path) {
                int n = 0;
                if (!v.is_null()) r.integer(&v, path, n);
                doc.state.talked[k] = n;
              });
    }
  } catch (const std::exception& e) {
    // The checks above leave nothing to throw; this keeps a surprise from ending the game.
    return Error(parseMessage(e.what()));
  }
  // Must come before doc is returned: after a mismatch the remaining fields were skipped and doc
  // is only partly filled.
  if (r.err) return *r.err;
  return doc;
}

std::optional<Error> applySave(Game& g, const saveFile& doc) {
  // An empty scene name passes and is later taken over as no scene. Both name checks stand ahead
  // of the first assignment, so a refused save leaves the running game as it was.
  if (!doc.currentScene.empty() && !g.SceneManager->Has(doc.currentScene)) {
    return Errorf("%w: %q (in save)", {ErrUnknownScene, doc.currentScene});
  }
  if (!doc.activeTheme.empty() && !g.ThemeManager->Has(doc.activeTheme)) {
    return Errorf("tolvane: unknown theme %q in save", {doc.activeTheme});
  }

  // These belong to the moment being left and are not in the document. Left in place, an old
  // script or dialog would carry on inside the loaded game.
  g.scriptRunner = nullptr;
  g.scriptCtx.reset();
  g.dialog.reset();
  g.activeDialog.clear();
  g.flash.clear();
  g.flashTimer = 0;
  g.endCard.clear();
  g.ClearSpeech();

  g.currentScene = doc.currentScene;
  g.previousScene = doc.previousScene;
  // An empty verb or theme in the document keeps the current one, unlike the scene names above,
  // which are taken over even when empty.
  if (!doc.selectedVerb.empty()) g.selectedVerb = doc.selectedVerb;
  if (!doc.activeTheme.empty()) g.activeTheme = doc.activeTheme;

  // Filled apart and then moved in whole, so a flag or variable set since the save was made does
  // not survive the load.
  tolvane::State st;
  for (const auto& [name, on] : doc.state.flags) {
    // Flags stored as false are left out, so the live table starts with true entries alone.
    if (on) st.flags[name] = true;
  }
  st.vars.insert(doc.state.vars.begin(), doc.state.vars.end());
  st.visited.insert(doc.state.visited.begin(), doc.state.visited.end());
  st.talked.insert(doc.state.talked.begin(), doc.state.talked.end());
  g.State = std::move(st);

  tolvane::Inventory inv;
  inv.items = doc.inventory.items;  // as stored, duplicates included
  const std::string& sel = doc.inventory.selected;
  // The items must be in place before Has is asked. A selection that is not among them is dropped,
  // and the inventory starts with nothing taken from it.
  if (!sel.empty() && inv.Has(sel)) inv.selected = sel;
  g.Inventory = std::move(inv);

  g.chars.clear();
  for (const auto& [name, c] : doc.characters) {
    const Character* def = g.CharacterManager->Find(name);
    // A saved character that the game no longer defines is skipped without an error. For the
    // others the definition comes from the current game data, and the save supplies just where
    // they are.
    if (def == nullptr) continue;
    runtimeChar rc;
    rc.def = *def;
    rc.pos = c.pos;
    rc.target = c.target;
    rc.moving = c.moving;  // with an empty path the walk goes straight to target
    g.chars.emplace(name, std::move(rc));
  }

  if (!g.currentScene.empty()) {
    // The name was checked with Has at the top, so the scene is there to be found.
    const Scene& scene = g.SceneManager->MustRef(g.currentScene);
    if (scene.Actors) {
      for (const SceneActor& a : *scene.Actors) {
        // Saved characters went in first and keep their saved position; the scene's own placement
        // fills in actors the save does not mention. If the scene lists a name twice, its first
        // entry counts.
        if (g.chars.count(a.CharacterName)) continue;
        const Character* def = g.CharacterManager->Find(a.CharacterName);
        if (def == nullptr) continue;
        runtimeChar rc;
        rc.def = *def;
        rc.pos = a.At;
        g.chars.emplace(a.CharacterName, std::move(rc));
      }
    }
    // A scene without music starts nothing here, and this function does not stop what is already
    // playing.
    if (!scene.Music.empty()) g.Audio.PlayMusic(scene.Music);
  }
  g.resetTriggers();
  return std::nullopt;
}

// ---- Slots -------------------------------------------------------------------------------------

std::string Game::slotPath(int slot) const {
  // Slot 3 is the file slot3.json in the save folder. Saving, loading and listing all get their
  // path here, so a change of the name pattern would hide existing saves.
  return CleanPath(JoinPath(saveDir(*this), Sprintf("slot%d.json", {slot})));
}

std::optional<Error> Game::Save(int slot) {
  // The folder is created ahead of the write because a first save may find none. A failure here or
  // in encoding returns before the slot's file is touched.
  if (auto err = MakeDirs(CleanPath(saveDir(*this)), 0755))
    return Errorf("tolvane: save mkdir: %w", {*err});
  auto text = encodeSave(buildSave(*this));
  if (!text) return Errorf("tolvane: save marshal: %w", {text.error()});
  // Through a temporary file and a rename: a crash mid-save leaves the old slot, never a torn one.
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text->data()), text->size());
  // bytes is a view into text and owns nothing, so text has to stay alive and unchanged until the
  // write returns.
  if (auto err = WriteFileAtomic(slotPath(slot), bytes, 0644)) {
    return Errorf("tolvane: save write: %w", {*err});
  }
  return std::nullopt;
}

std::optional<Error> Game::Load(int slot) {
  auto bytes = ReadFile(slotPath(slot));
  if (!bytes) return Errorf("tolvane: load read: %w", {bytes.error()});
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto doc = decodeSave(text);
  if (!doc) return Errorf("tolvane: load unmarshal: %w", {doc.error()});
  // Tested after decoding, where the number becomes known, and before applySave. With saveVersion
  // at 2, a file marked 3 is refused, while 0, 1 and 2 go on.
  if (doc->version > saveVersion) {
    return Errorf("tolvane: save version %d unsupported (max %d)", {doc->version, saveVersion});
  }
  return applySave(*this, *doc);
}

SlotInfo Game::slotInfo(int slot) const {
  // Exists stays false for a file that is missing, unreadable or malformed, so a menu sees one
  // kind of empty slot. It means that the file decodes, not that Load will accept it: version,
  // scene and theme are not checked here.
  SlotInfo info{.Slot = slot};
  auto bytes = ReadFile(slotPath(slot));
  if (!bytes) return info;
  auto doc =
      decodeSave(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!doc) return info;
  info.Exists = true;
  info.Scene = doc->currentScene;
  info.SavedAt = doc->savedAt;
  return info;
}

std::vector<SlotInfo> Game::Slots(int count) const {
  std::vector<SlotInfo> out;
  // Slots count from 1, so entry 0 of the list is slot 1; a count of zero or less gives an empty
  // list. Each slot's file is read and decoded in full, which makes this costly to call on every
  // frame.
  for (int slot = 1; slot <= count; ++slot) out.push_back(slotInfo(slot));
  return out;
}

}  // namespace tolvane
