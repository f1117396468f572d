// One game driven by the explorer: its moves, applying one, and running until the game waits.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/explore/state.h"
#include "engine/lint/fit.h"
#include "engine/run/loop.h"
#include "platform/sys/error.h"

namespace tolvane {

class Game;

// What a player can do in an idle state: a verb or a held item on a hotspot, a held item on
// another item, or a choice.
struct exploreMove {
  bool choose = false;
  std::string what;      // verb or item name
  std::string hotspot;   // empty for a choice; the other item when combining
  int choice = 0;        // 1-based among the offered choices
  bool combine = false;  // what held, clicked on the item named in hotspot
  // The line of a play script that makes this move.
  std::string Script() const;
  friend bool operator==(const exploreMove&, const exploreMove&) = default;
};

// What the explorer saw while playing, for the report's "never reached" lists. Sets, so the
// union over any split of the work is the same.
struct exploreSeen {
  using interaction = std::tuple<std::string, std::string, std::string>;  // scene, hotspot, what
  std::set<interaction> tried;
  std::set<interaction> answered;  // the hotspot or item had a response of its own
  std::set<std::pair<std::string, std::string>> nodes;          // dialog, node
  std::set<std::tuple<std::string, std::string, int>> choices;  // dialog, node, index
  std::set<std::string> scenes, items, itemsUsed, flags;
  std::set<std::string> textsCut;  // texts built as the game runs that do not fit their box
  // The moves of the kinds a game opts into: "scene/hotspot" walked to before acting on it,
  // "scene/hotspot" carried by a character, "item + item" combined.
  std::set<std::string> walkedTo, carried, combined;
  void merge(const exploreSeen& o);
};

enum class settleEnd { Idle, Ended, Quit, Stuck };

class exploreSession {
 public:
  // The game must be registered and not yet run. Its saves go to a temporary directory of the
  // session's own, never to the player's.
  explicit exploreSession(std::unique_ptr<Game> g);
  ~exploreSession();

  // Prepares the run as the window would: validation, the start stage, the world start.
  std::optional<Error> Start();
  Game& game() { return *g; }

  // The moves of the current idle state, in a fixed order.
  std::vector<exploreMove> Moves();
  // Makes the move. False when it did nothing at all (nothing queued or requested), so the game
  // is still exactly where it was (a line it flashed is laid out, then put away). Notes what the
  // interaction answered in seen.
  bool Apply(const exploreMove& m, exploreSeen& seen);
  // Updates until the game waits for the player again (clicking spoken lines away as a player
  // may), the end card shows, the game quits, or maxUpdates pass.
  settleEnd Settle(exploreSeen& seen);
  // Notes the state the game settled in.
  void NoteState(exploreSeen& seen);

  // Where a left click that skips a line lands.
  int ClickX() const;
  int ClickY() const;

  int maxUpdates = 60 * 300;
  long long updates = 0;  // run so far, for the figures

 private:
  void SkipWaits();
  bool applyMove(const exploreMove& m, exploreSeen& seen);
  void putFlashAway(exploreSeen& seen);
  void noteShownTexts(exploreSeen& seen);

  std::unique_ptr<Game> g;
  engine e;
  ShownTextsChecker shown;
  std::set<std::string> flashesShown;  // by moves that did nothing, laid out once each
  std::vector<std::string> lastItems;
  std::string tempSaves;  // removed with the session
};

// Picks the n-th (1-based) offered choice of the waiting dialog as the dialog box would.
bool ChooseOffered(Game& g, int n);

}  // namespace tolvane
