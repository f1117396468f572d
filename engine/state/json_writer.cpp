// Writing the save document: the indented JSON form with its escapes and number format.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/state/save.h"
#include "engine/state/time_stamp.h"
#include "engine/util/format.h"
#include "platform/sys/text.h"

namespace tolvane {

namespace {

using ojson = nlohmann::ordered_json;

void appendHex4(std::string& out, unsigned v) {
  static const char hex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(v >> shift) & 15];
}

// Takes one whole code point, not a byte of a longer UTF-8 sequence; appendQuoted decodes the text
// first when it holds such sequences.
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
    // These share the hex escape below; a JSON reader turns it back into the same character, so
    // the stored text does not change.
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
    // Surrogates and numbers past 0x10FFFF have no valid UTF-8 form, so InvalidCodePoint is
    // written as an escape in their place.
    appendHex4(out, InvalidCodePoint);
  } else {
    AppendUtf8(out, c);
  }
}

// A JSON string. Invalid UTF-8 becomes U+FFFD, so the file always parses again.
void appendQuoted(std::string& out, std::string_view s) {
  out += '"';
  // In pure ASCII each byte is already a code point, so decoding can be skipped. The bytes are
  // read as unsigned char because a plain char may be negative from 0x80 up and would pass for
  // ASCII.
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
  // Appends to out as it goes, so after an error out holds a partial document and must be dropped,
  // as encodeSave does.
  switch (v.type()) {
    case ojson::value_t::null:
      out += "null";
      return std::nullopt;
    case ojson::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      return std::nullopt;
    case ojson::value_t::number_integer:
      out += std::to_string(v.get<int64_t>());
      return std::nullopt;
    case ojson::value_t::number_unsigned:
      out += std::to_string(v.get<uint64_t>());
      return std::nullopt;
    case ojson::value_t::number_float: {
      double d = v.get<double>();
      // JSON has no NaN or infinity. Variables are already checked in valueJSON, but character
      // positions reach this test unchecked.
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
      // Handled before the depth check: an empty array or object has nothing inside it, so it adds
      // no level here.
      if (v.empty()) {
        out += obj ? "{}" : "[]";
        return std::nullopt;
      }
      // The elements are one level further in than v, so it is their level that is held against
      // the limit.
      if (level + 1 > maxSaveDepth) return tooDeep();
      out += obj ? "{\n" : "[\n";
      // The comma goes before each element but the first, which leaves none after the last; JSON
      // does not allow a trailing one.
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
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
      // The closing bracket lines up with the line that opened it, one level less than the
      // elements.
      indent(out, level);
      out += obj ? '}' : ']';
      return std::nullopt;
    }
    default:
      return Error("unsupported value");
  }
}

// Copies the coordinates as they are; one that is not finite makes writeJSON fail later.
ojson pointJSON(Point p) {
  ojson o = ojson::object();
  o["X"] = p.X;
  o["Y"] = p.Y;
  return o;
}

// level: the depth v will be written at, so that nothing deeper than a reader accepts is built.
std::optional<Error> valueJSON(const Value& v, int level, ojson& out) {
  // The cases follow the order of the alternatives in Value, so a change of that order or a new
  // alternative has to be matched here.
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
      // Checked here as well as in writeJSON because encodeSave can still add the variable's name
      // to this error.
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
      // Starts as null and turns into an array at the first push_back, so a text without
      // translations is written with T as null, not [].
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
      if (level + 1 > maxSaveDepth) return tooDeep();
      // Set to an array before the loop, so an empty list stays a list ([]) and is not written as
      // null.
      out = ojson::array();
      for (const Value& e : std::get<ValueList>(v)) {
        ojson j;
        // An error from any depth ends the whole conversion; out is then incomplete and not used.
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
        out[k] = std::move(j);
      }
      return std::nullopt;
    }
    default:
      return Error("unsupported variable kind");
  }
}

// An empty table is written as null, not {}. Otherwise the entries keep the order in which m
// yields them.
template <class M>
ojson tableJSON(const M& m) {
  if (m.empty()) return nullptr;
  ojson o = ojson::object();
  for (const auto& [k, v] : m) o[k] = v;
  return o;
}

}  // namespace

// Builds the whole document as a tree, then writes it as text, and returns either the full text or
// an error. The tree is an ordered_json, which keeps insertion order, so the order of the
// assignments below is the order of the keys in the file; moving one changes the bytes of every
// save.
Result<std::string> encodeSave(const saveFile& doc) {
  // RFC 3339 has room for exactly four year digits, so other years are refused before anything is
  // built.
  if (doc.savedAt.Year < 0 || doc.savedAt.Year > 9999) {
    return Error("saved_at: year outside of range [0,9999]");
  }
  ojson root = ojson::object();
  root["version"] = doc.version;
  root["title"] = doc.title;
  root["saved_at"] = formatRFC3339(doc.savedAt);
  root["current_scene"] = doc.currentScene;
  root["previous_scene"] = doc.previousScene;
  root["selected_verb"] = doc.selectedVerb;
  root["active_theme"] = doc.activeTheme;
  // Starts as an object, so a save without characters has {} here, while an empty item list or
  // table is written as null.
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
  if (doc.state.vars.empty()) {
    st["vars"] = nullptr;
  } else {
    // Filled by hand and not by tableJSON, since converting a variable can fail and the error
    // should name the variable.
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
  // Appended, and only by a game that names its version: the saves of one that does not keep
  // the bytes they always had.
  if (!doc.gameVersion.empty()) root["game_version"] = doc.gameVersion;

  std::string out;
  out.reserve(1024);
  // The root has nothing around it, hence level 0; its keys are indented by two spaces and the
  // variables, at level 3, by six.
  if (auto err = writeJSON(out, root, 0)) return *err;
  return out;
}

}  // namespace tolvane
