#include "engine/explore/state.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/reset.h"
#include "engine/core/runtime.h"
#include "engine/core/view.h"

namespace tolvane {

uint64_t fnv1a64(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

worldSnapshot takeSnapshot(const Game& g) {
  const GameView v = View(g);
  return worldSnapshot{.doc = buildSave(g), .triggers = v.Triggers(), .stage = v.Stage()};
}

void restoreSnapshot(Game& g, const worldSnapshot& s) {
  ResetSession(g);
  g.rt().stage.current = s.stage;
  // The document came from this content, so its scene and theme are registered.
  if (auto err = applySave(g, s.doc)) Fatal("tolvane: explore: restoring a state: " + err->Text());
  g.rt().scene.triggerStates = s.triggers;
  g.rt().stage.started = true;
}

namespace {

// Length-prefixed, so no two different contents serialise alike.
void put(std::string& out, std::string_view s) {
  out += std::to_string(s.size());
  out += ':';
  out += s;
}

void putValue(std::string& out, const Value& v);

void putText(std::string& out, const Text& t) {
  out += 'T';
  out += std::to_string(t.T.size());
  for (const Translation& tr : t.T) {
    put(out, tr.Lang);
    put(out, tr.Text);
  }
}

void putValue(std::string& out, const Value& v) {
  switch (v.index()) {
    case 0:
      out += 'n';
      break;
    case 1:
      out += std::get<bool>(v) ? 't' : 'f';
      break;
    case 2:
      out += 'i';
      out += std::to_string(std::get<long long>(v));
      out += ';';
      break;
    case 3: {
      // The exact bits: two doubles that print alike may still differ.
      double d = std::get<double>(v);
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      out += 'd';
      out += std::to_string(bits);
      out += ';';
      break;
    }
    case 4:
      out += 's';
      put(out, std::get<std::string>(v));
      break;
    case 5:
      putText(out, std::get<Text>(v));
      break;
    case 6: {
      const ValueList& l = std::get<ValueList>(v);
      out += 'l';
      out += std::to_string(l.size());
      out += ':';
      for (const Value& e : l) putValue(out, e);
      break;
    }
    case 7: {
      const ValueMap& m = std::get<ValueMap>(v);
      out += 'm';
      out += std::to_string(m.size());
      out += ':';
      for (const auto& [k, e] : m) {
        put(out, k);
        putValue(out, e);
      }
      break;
    }
  }
}

template <class Map, class Keep>
std::vector<std::string> sortedKeys(const Map& m, Keep keep) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : m) {
    if (keep(v)) keys.push_back(k);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

void putList(std::string& out, char tag, const std::vector<std::string>& names) {
  out += tag;
  out += std::to_string(names.size());
  out += ':';
  for (const std::string& n : names) put(out, n);
}

}  // namespace

std::string stateKey(const Game& g) {
  const GameView v = View(g);
  const State& st = v.State();
  std::string out;
  out.reserve(256);
  put(out, v.Stage());
  put(out, v.Scene());
  put(out, v.PreviousScene());
  put(out, v.SelectedVerb());
  put(out, v.Theme());
  putList(out, 'F', sortedKeys(st.flags, [](bool on) { return on; }));

  std::vector<std::string> vars = sortedKeys(st.vars, [](const Value&) { return true; });
  out += 'V';
  out += std::to_string(vars.size());
  out += ':';
  for (const std::string& n : vars) {
    put(out, n);
    putValue(out, st.vars.at(n));
  }

  // Zero or not is all the game can tell apart (a Once choice, a first visit).
  putList(out, 'S', sortedKeys(st.visited, [](int n) { return n != 0; }));
  putList(out, 'K', sortedKeys(st.talked, [](int n) { return n != 0; }));

  std::vector<std::string> items = v.Items();
  std::sort(items.begin(), items.end());
  putList(out, 'I', items);
  put(out, v.SelectedItem());

  out += 'D';
  if (v.DialogOpen()) {
    put(out, v.Dialog());
    put(out, v.DialogNode());
    out += std::to_string(v.DialogLine());
    out += ';';
  }

  std::vector<std::pair<std::string, triggerState>> trig(v.Triggers().begin(), v.Triggers().end());
  std::sort(trig.begin(), trig.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  out += 'R';
  for (const auto& [name, ts] : trig) {
    put(out, name);
    out += ts.fired ? '1' : '0';
    out += ts.lastTrue ? '1' : '0';
  }
  return out;
}

}  // namespace tolvane
