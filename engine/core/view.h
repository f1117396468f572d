// A read-only view of a running game: what the play runner, the explorer, the content check and
// the tests observe, without reaching into the engine's fields.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/state/message_log.h"
#include "engine/state/state.h"
#include "engine/util/geometry.h"

namespace tolvane {

class Game;
struct triggerState;
enum Facing : int;

class GameView {
 public:
  explicit GameView(const Game& g) : g_(&g) {}

  // Where the game is.
  const std::string& Stage() const;
  const std::string& Scene() const;          // empty before the world starts
  const std::string& PreviousScene() const;  // where Back goes
  bool Started() const;
  // How often the world has started, a restart included (a load is not a start).
  uint64_t WorldStarts() const;

  // The story.
  const tolvane::State& State() const;
  bool Flag(const std::string& name) const;
  Value Var(const std::string& name) const;
  const std::vector<std::string>& Items() const;
  bool HasItem(const std::string& name) const;
  const std::string& SelectedItem() const;  // the held item, or empty
  // The triggers' memory of the current scene, by trigger name.
  const std::unordered_map<std::string, triggerState>& Triggers() const;
  // One trigger's memory; false for both when the scene holds none for it.
  bool TriggerFired(const std::string& trigger) const;
  bool TriggerWasTrue(const std::string& trigger) const;

  // The dialog in progress: its name (empty when none), its node, the line shown (-1 once the
  // choices are offered) and the choices offered now, as indices into the node's choices.
  const std::string& Dialog() const;
  bool DialogOpen() const;
  // The open dialog shows a line that a left click moves past, rather than its choices.
  bool DialogAwaitsClick() const;
  std::string DialogNode() const;
  int DialogLine() const;
  std::vector<int> OfferedChoices() const;
  // The texts of the offered choices, in the current language.
  std::vector<std::string> OfferedChoiceTexts() const;

  // The interface.
  const std::string& SelectedVerb() const;
  const std::string& HoverLabel() const;
  const std::string& Flash() const;
  double FlashTimeLeft() const;
  bool Speaking() const;
  const std::string& Speaker() const;
  const std::string& SpokenLine() const;
  const std::string& EndCard() const;  // non-empty once the game has ended
  bool Ended() const { return !EndCard().empty(); }
  const std::string& Theme() const;

  // Characters placed in the world.
  bool HasCharacter(const std::string& name) const;
  std::optional<Point> CharacterAt(const std::string& name) const;
  bool CharacterWalking(const std::string& name) const;
  std::string CharacterClip(const std::string& name) const;  // empty when none plays
  std::vector<std::string> Characters() const;               // sorted
  // The hotspot the player walks to before acting on it; empty when none waits.
  std::string Approaching() const;
  // The way the character was last turned (by a walk-to or an arrival); none when not placed.
  Facing CharacterFacing(const std::string& name) const;

  // What runs.
  bool ScriptRunning() const;  // an action holds the script slot
  size_t Queued() const;       // actions waiting for the slot
  bool Fading() const;         // a scene fade is running
  bool FadingOut() const;      // the running fade has not reached the new scene yet
  bool Quitting() const;
  bool Idle() const;  // the game waits for the player (core/idle.h)
  std::string WhyBusy() const;
  // Dialog choices picked whose actions are still queued.
  size_t PickedChoices() const;
  // A stage change, restart or load waits for the next update.
  bool ChangePending() const;

  // The message log. A mark taken now makes LinesSince return only lines appended after it,
  // even when older lines are trimmed meanwhile.
  const std::vector<LogMessage>& Messages() const;
  uint64_t LogMark() const;
  std::vector<LogMessage> LinesSince(uint64_t mark) const;

 private:
  const Game* g_;
};

inline GameView View(const Game& g) {
  return GameView(g);
}

}  // namespace tolvane
