/*
 * Reduces a game's logical state to bytes that can be compared and hashed, and copies a game at
 * rest out and back. stateKey walks the game's view in a fixed order and appends each part through
 * the put helpers; the names of flags, variables, items and triggers are sorted first, so the
 * order they were added in does not show. fingerprintOf condenses such a key to 128 bits, and
 * fnv1a64 serves where 64 are enough. takeResting and restoreResting work apart from the key and
 * must list the same fields, or a restored game would mix two states.
 */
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
    // Read as unsigned char, a byte such as 0xE9 changes only the low eight bits; sign-extended it
    // would flip the upper ones too. The multiply wraps modulo 2^64.
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

namespace {

uint64_t rotl(uint64_t x, int r) {
  // r must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined.
  return (x << r) | (x >> (64 - r));
}

// Each step can be undone (a shifted xor, a multiply by an odd number), so two different inputs
// never come out equal; the bits are only spread over the whole word.
uint64_t avalanche(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdull;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ull;
  x ^= x >> 33;
  return x;
}

}  // namespace

// Two lanes over 8-byte words, each mixed into the other at the end: the explorer tells states
// apart by this alone, so 64 bits would collide too soon in a large game.
fingerprint fingerprintOf(std::string_view bytes) {
  const uint64_t c1 = 0x87c37b91114253d5ull, c2 = 0x4cf5ad432745937full;
  uint64_t h1 = 0x9e3779b97f4a7c15ull ^ bytes.size(), h2 = 0x6a09e667f3bcc909ull;
  size_t i = 0;
  // h2 is updated with the h1 just computed, so the order of these lines is part of the hash.
  auto mix = [&](uint64_t k1, uint64_t k2) {
    k1 *= c1, k1 = rotl(k1, 31), k1 *= c2, h1 ^= k1;
    h1 = rotl(h1, 27) + h2, h1 = h1 * 5 + 0x52dce729;
    k2 *= c2, k2 = rotl(k2, 33), k2 *= c1, h2 ^= k2;
    h2 = rotl(h2, 31) + h1, h2 = h2 * 5 + 0x38495ab5;
  };
  for (; i + 16 <= bytes.size(); i += 16) {
    uint64_t k1, k2;
    std::memcpy(&k1, bytes.data() + i, 8);
    std::memcpy(&k2, bytes.data() + i + 8, 8);
    mix(k1, k2);
  }
  // The rest, 0 to 15 bytes, is padded with zeros and mixed in even when nothing is left. A key of
  // 20 bytes gives one full block, then a tail of 4 bytes with 4 xored into k2; with the size in
  // the seed as well, trailing zero bytes are told apart from padding.
  unsigned char tail[16] = {};
  std::memcpy(tail, bytes.data() + i, bytes.size() - i);
  uint64_t k1, k2;
  std::memcpy(&k1, tail, 8);
  std::memcpy(&k2, tail + 8, 8);
  mix(k1, k2 ^ (bytes.size() - i));
  h1 += h2, h2 += h1;
  h1 = avalanche(h1), h2 = avalanche(h2);
  h1 += h2, h2 += h1;
  return {h1, h2};
}

// Overwrites every field of out, so one restingState can be filled again without clearing it.
void takeResting(const Game& g, restingState& out) {
  const Runtime& rt = g.rt();
  out.state = g.State;
  out.inventory = g.Inventory;
  out.stage = rt.stage;
  out.scene = rt.scene.current;
  out.previousScene = rt.scene.previous;
  out.triggers = rt.scene.triggerStates;
  out.props = rt.scene.props;
  out.cast = rt.cast;
  out.dialogs = rt.dialogs;
  out.hud = rt.hud;
  out.theme = rt.activeTheme;
}

void restoreResting(Game& g, const restingState& s) {
  Runtime& rt = g.rt();
  g.State = s.state;
  g.Inventory = s.inventory;
  rt.stage = s.stage;
  rt.scene.current = s.scene;
  rt.scene.previous = s.previousScene;
  rt.scene.triggerStates = s.triggers;
  rt.scene.props = s.props;
  rt.cast = s.cast;
  rt.dialogs = s.dialogs;
  rt.hud = s.hud;
  rt.activeTheme = s.theme;
  // Last, because the copied hud brings its old hover line along, and that is to be dropped, not
  // restored.
  ResetSession(g);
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

// The case numbers are the positions of the alternatives in Value, so reordering those means
// renumbering here. Each kind starts with a letter of its own: the integer 1 gives "i1;" and the
// string "1" gives "s1:1". Lists and maps recurse into their elements.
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
      // Comparing bits also keeps 0.0 and -0.0 apart, although they are equal as numbers.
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

// Pointers into the map, sorted by name: the key is built for every move, copies would cost.
template <class Map, class Keep>
std::vector<const std::string*> sortedKeys(const Map& m, Keep keep) {
  std::vector<const std::string*> keys;
  keys.reserve(m.size());
  for (const auto& [k, v] : m) {
    if (keep(v)) keys.push_back(&k);
  }
  // Compares the names, not the pointers, whose order would depend on where the strings happen to
  // lie in memory. The pointers hold only while the map is left unchanged.
  std::sort(keys.begin(), keys.end(),
            [](const std::string* a, const std::string* b) { return *a < *b; });
  return keys;
}

// With the tag 'F' and the single name "door" this appends "F1:4:door".
void putList(std::string& out, char tag, const std::vector<const std::string*>& names) {
  out += tag;
  out += std::to_string(names.size());
  out += ':';
  for (const std::string* n : names) put(out, *n);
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
  // Only flags that are on are listed, so one switched off again gives the same key as one never
  // set.
  putList(out, 'F', sortedKeys(st.flags, [](bool on) { return on; }));

  // Variables are all kept, whatever their value: one holding nothing still differs from one that
  // does not exist.
  std::vector<const std::string*> vars = sortedKeys(st.vars, [](const Value&) { return true; });
  out += 'V';
  out += std::to_string(vars.size());
  out += ':';
  for (const std::string* n : vars) {
    put(out, *n);
    putValue(out, st.vars.at(*n));
  }

  // Zero or not is all the game can tell apart (a Once choice, a first visit).
  putList(out, 'S', sortedKeys(st.visited, [](int n) { return n != 0; }));
  putList(out, 'K', sortedKeys(st.talked, [](int n) { return n != 0; }));

  // Sorts pointers and leaves the inventory itself in the player's order. An item held twice is
  // listed twice.
  const std::vector<std::string>& held = v.Items();
  std::vector<const std::string*> items;
  items.reserve(held.size());
  for (const std::string& it : held) items.push_back(&it);
  std::sort(items.begin(), items.end(),
            [](const std::string* a, const std::string* b) { return *a < *b; });
  putList(out, 'I', items);
  put(out, v.SelectedItem());

  // A closed dialog leaves the bare 'D'; an open one is followed by a length, so a digit after the
  // tag tells the two apart.
  out += 'D';
  if (v.DialogOpen()) {
    put(out, v.Dialog());
    put(out, v.DialogNode());
    out += std::to_string(v.DialogLine());
    out += ';';
  }

  // No count is needed here, since the triggers come last and the end of the key closes the list.
  // A section added after them would need one.
  out += 'R';
  for (const std::string* name :
       sortedKeys(v.Triggers(), [](const triggerState&) { return true; })) {
    const triggerState& ts = v.Triggers().at(*name);
    put(out, *name);
    out += ts.fired ? '1' : '0';
    out += ts.lastTrue ? '1' : '0';
  }
  return out;
}

}  // namespace tolvane
