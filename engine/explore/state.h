// An explored state: what tells it apart from the others, and how a game is put back into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/character/cast.h"
#include "engine/dialog/runtime.h"
#include "engine/hud/hud.h"
#include "engine/item/inventory.h"
#include "engine/scene/prop.h"
#include "engine/scene/trigger.h"
#include "engine/stage/flow.h"
#include "engine/state/state.h"

namespace tolvane {

class Game;

// A game at rest, copied as it stands: cheaper than a save document to take and to put back, and
// exact (walks, clips and the open dialog included). Only meaningful while no script runs and
// nothing is queued or pending. The copy must come from a game built from the same content.
struct restingState {
  State state;
  Inventory inventory;
  StageFlow stage;
  std::string scene, previousScene;
  std::unordered_map<std::string, triggerState> triggers;
  propsRuntime props;
  Cast cast;
  DialogRuntime dialogs;
  Hud hud;
  std::string theme;
};

void takeResting(const Game& g, restingState& out);
// Puts the copy back; the log, the hover line, the fade and whatever runs, is queued or pending
// are dropped.
void restoreResting(Game& g, const restingState& s);

// The identity of the game's logical state, as a canonical byte string. Left out: character
// positions and walks, the clock, the message log, the flash line, the inventory's order; visit
// and talk counts only as zero or not.
std::string stateKey(const Game& g);

// 64-bit FNV-1a.
uint64_t fnv1a64(std::string_view bytes);

// A 128-bit hash of a state key: what the explorer keeps of each state instead of the key.
struct fingerprint {
  uint64_t lo = 0, hi = 0;
  friend bool operator==(const fingerprint&, const fingerprint&) = default;
  friend auto operator<=>(const fingerprint&, const fingerprint&) = default;
};
fingerprint fingerprintOf(std::string_view bytes);

struct stateKeyHash {
  size_t operator()(const std::string& k) const { return static_cast<size_t>(fnv1a64(k)); }
};

}  // namespace tolvane
