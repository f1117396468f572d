// Reading save files defensively: every malformed input is an error value, never a throw, a
// deep recursion or a partial document.
#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "engine/state/save.h"
#include "engine/state/time_stamp.h"
#include "engine/util/format.h"

namespace tolvane {

namespace {

using json = nlohmann::json;

// Turns the bytes of a save into a saveFile or a single Error. decodeSave scans the raw bytes for
// nesting depth, parses them, then walks the JSON tree with one reader, whose err is shared by its
// decoding methods. Once err is set the typed methods stop writing their targets, so decodeSave
// needs to look at it only once, at the end, and then drops the half-filled document. Missing
// members leave the defaults of saveFile in place.
Error tooDeep() {
  return Error(Sprintf("nested deeper than %d levels", {maxSaveDepth}));
}

// The reader builds values recursively; refusing deep nesting up front keeps the stack bounded.
std::optional<Error> checkDepth(std::string_view s) {
  // Both kinds of bracket share one counter, and brackets inside strings are skipped, so a title
  // like "[[[" adds no depth. Whether brackets pair up correctly is left to the parser.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (inString) {
      if (c == '\\') {
        // Steps over the escaped character, so an escaped quote does not end the string. If the
        // backslash is the last byte, i passes the end and the loop stops.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Exactly maxSaveDepth open brackets still pass; the next one is refused.
      if (++depth > maxSaveDepth) return tooDeep();
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

// The library's three number kinds share one name, so 1.5 in an integer field reads "want an
// integer, got number".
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
  // Empty means everything so far decoded. Code that sets it must check ok() first, directly or
  // through want, or a later error would replace the first.
  std::optional<Error> err;

  bool ok() const { return !err.has_value(); }

  // The member, or null when it is missing or null (both leave the field empty).
  static const json* member(const json& obj, const char* key) {
    // The returned pointer refers into obj, so it is usable only while the parsed document is
    // alive and unchanged.
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
  }

  // True only if the type fits and no error came before. A bad type is recorded only when err is
  // still empty; after an earlier error even a good value gives false, which turns the calling
  // method into a no-op.
  bool want(const json& v, bool good, const std::string& path, const char* what) {
    if (good || !ok()) return good && ok();
    err = Error(Sprintf("member %q: want %s, got %s", {path, what, kindName(v)}));
    return false;
  }

  void str(const json* v, const std::string& path, std::string& out) {
    if (v && want(*v, v->is_string(), path, "a string")) out = v->get<std::string>();
  }

  void boolean(const json* v, const std::string& path, bool& out) {
    if (v && want(*v, v->is_boolean(), path, "a boolean")) out = v->get<bool>();
  }

  void integer(const json* v, const std::string& path, int& out) {
    // The library stores 2.0 as a float, so it is refused here even though its value is whole.
    if (!v || !want(*v, v->is_number_integer(), path, "an integer")) return;
    // The unsigned case is compared as uint64_t, because 18446744073709551615 read as int64_t
    // would turn into -1 and seem to fit. 3000000000 is above INT_MAX and is refused; -5 takes the
    // signed branch and passes.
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

  void point(const json* v, const std::string& path, Point& out) {
    if (!v || !want(*v, v->is_object(), path, "an object")) return;
    // The path grows with each step down, so a bad value is reported as, for example,
    // "characters.guard.pos.X".
    coordinate(member(*v, "X"), path + ".X", out.X);
    coordinate(member(*v, "Y"), path + ".Y", out.Y);
  }

  // A position no game can have would reach the drawing as a number no pixel can hold.
  void coordinate(const json* v, const std::string& path, double& out) {
    number(v, path, out);
    // Checked after number has stored the value, and only if that worked, so a type error is not
    // overwritten by a range error. fabs covers both signs, and the limit itself is allowed.
    if (ok() && std::fabs(out) > maxSaveCoordinate) {
      err = Error(Sprintf("member %q: coordinate %s out of range", {path, v->dump()}));
    }
  }

  // What a Text variable is written as: {"T": null or [{"Lang": s, "Text": s}, ...]}.
  static std::optional<Text> text(const json& v) {
    // No match is not an error: value then decodes the object as a plain map. {"T": 5} or an
    // object with a second member beside "T" ends up there.
    if (v.size() != 1 || !v.contains("T")) return std::nullopt;
    const json& ts = v["T"];
    if (!ts.is_null() && !ts.is_array()) return std::nullopt;
    Text t;
    // Null and an empty array both give a Text without entries.
    if (ts.is_null()) return t;
    for (const json& one : ts) {
      if (!one.is_object() || one.size() != 2 || !one.contains("Lang") || !one.contains("Text"))
        return std::nullopt;
      const json &lang = one["Lang"], &str = one["Text"];
      if (!lang.is_string() || !str.is_string()) return std::nullopt;
      t.T.push_back({lang.get<std::string>(), str.get<std::string>()});
    }
    return t;
  }

  // Every number as a double, arrays as lists, a written Text as a Text, other objects as maps.
  Value value(const json& v, const std::string& path) {
    // Calls itself for arrays and objects; the depth check at the start of decodeSave is what
    // bounds this recursion. Integers become doubles too, so 5 comes back as 5.0 and not as the
    // long long alternative of Value.
    switch (v.type()) {
      case json::value_t::boolean:
        return v.get<bool>();
      case json::value_t::number_integer:
      case json::value_t::number_unsigned:
      case json::value_t::number_float: {
        double d = v.get<double>();
        if (!std::isfinite(d)) {
          // This method does not go through want, so it has to protect an earlier error itself.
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
        // Elements get the path of the whole variable, so a fault deep inside a list is reported
        // under the variable's name.
        for (const json& e : v) l.push_back(value(e, path));
        return l;
      }
      case json::value_t::object: {
        // Must be tried before the map, since a written Text is also a valid JSON object.
        if (std::optional<Text> t = text(v)) return *std::move(t);
        ValueMap m;
        for (auto it = v.begin(); it != v.end(); ++it) m.emplace(it.key(), value(it.value(), path));
        return m;
      }
      default:
        return Value{};
    }
  }

  template <class F>
  void table(const json* v, const std::string& path, F&& each) {
    // Calls each with the key, the value and the extended path, such as "state.visited.cellar".
    // Null entries are passed on too, so the callback has to handle them. The loop ends at the
    // first error.
    if (!v || !want(*v, v->is_object(), path, "an object")) return;
    for (auto it = v->begin(); it != v->end() && ok(); ++it) {
      each(it.key(), it.value(), path + "." + it.key());
    }
  }

  void time(const json* v, const std::string& path, LocalTime& out) {
    if (!v || !want(*v, v->is_string(), path, "a string")) return;
    // get_ref would throw on a value that is not a string; the want call above rules that out.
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
  // Cuts after the first "] " only if the text starts with '['; other messages come back
  // unchanged.
  std::string s = what;
  if (!s.empty() && s[0] == '[') {
    auto close = s.find("] ");
    if (close != std::string::npos) s = s.substr(close + 2);
  }
  return s;
}

}  // namespace

Result<saveFile> decodeSave(std::string_view bytes) {
  // Has to come before parsing and decoding, so that no deeply nested tree is ever built or
  // walked.
  if (auto err = checkDepth(bytes)) return *err;
  json root;
  try {
    // Malformed JSON makes parse throw; the handler turns that into an Error value.
    root = json::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    return Error(parseMessage(e.what()));
  }
  // Valid JSON need not be an object: the input [1] parses, then fails here with "got array".
  if (!root.is_object()) return Error(Sprintf("want a JSON object, got %s", {kindName(root)}));

  saveFile doc;
  reader r;
  try {
    r.integer(reader::member(root, "version"), "version", doc.version);
    r.str(reader::member(root, "title"), "title", doc.title);
    r.time(reader::member(root, "saved_at"), "saved_at", doc.savedAt);
    r.str(reader::member(root, "current_scene"), "current_scene", doc.currentScene);
    r.str(reader::member(root, "previous_scene"), "previous_scene", doc.previousScene);
    r.str(reader::member(root, "selected_verb"), "selected_verb", doc.selectedVerb);
    r.str(reader::member(root, "active_theme"), "active_theme", doc.activeTheme);
    r.str(reader::member(root, "game_version"), "game_version", doc.gameVersion);
    r.table(reader::member(root, "characters"), "characters",
            [&](const std::string& name, const json& v, const std::string& path) {
              savedChar c;
              // A null entry still creates the character, with a default savedChar.
              if (!v.is_null() && r.want(v, v.is_object(), path, "an object")) {
                r.point(reader::member(v, "pos"), path + ".pos", c.pos);
                r.point(reader::member(v, "target"), path + ".target", c.target);
                r.boolean(reader::member(v, "moving"), path + ".moving", c.moving);
              }
              doc.characters[name] = c;
            });
    // The section is optional: if it is missing or null, the inventory keeps its defaults. want
    // guards the lookups inside it.
    if (const json* inv = reader::member(root, "inventory");
        inv && r.want(*inv, inv->is_object(), "inventory", "an object")) {
      if (const json* items = reader::member(*inv, "items");
          items && r.want(*items, items->is_array(), "inventory.items", "an array")) {
        for (const json& it : *items) {
          std::string name;
          // A null item is stored as an empty name, so the list keeps its length and the later
          // items keep their positions.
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
                // A null flag is kept as an entry holding false; null counters below become 0 in
                // the same way.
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
  // The only check of the reader's error. Fields may already be filled by now, so doc must not be
  // returned before it.
  if (r.err) return *r.err;
  return doc;
}

}  // namespace tolvane
