/*
 * Answers questions about a running game by reading its state, inventory and runtime record at the
 * moment of the call; the view itself keeps only a pointer to the game. Many getters hand out
 * references into that live data, so a caller that wants to compare before and after an update
 * must copy the value first. Questions about something that may be absent, such as a dialog, a
 * character or a trigger's memory, return a neutral value instead of failing. What can be clicked
 * or offered, and whether the game is idle, is worked out by the engine's own functions, so the
 * view agrees with them.
 */
#include "engine/core/view.h"

#include <algorithm>

#include "engine/core/game.h"
#include "engine/core/idle.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"

namespace tolvane {

const std::string& GameView::Stage() const {
  return g_->rt().stage.current;
}
const std::string& GameView::Scene() const {
  return g_->rt().scene.current;
}
const std::string& GameView::PreviousScene() const {
  return g_->rt().scene.previous;
}
bool GameView::Started() const {
  return g_->rt().stage.started;
}

uint64_t GameView::WorldStarts() const {
  return g_->rt().stage.starts;
}

const State& GameView::State() const {
  return g_->State;
}
bool GameView::Flag(const std::string& name) const {
  return g_->State.Flag(name);
}
Value GameView::Var(const std::string& name) const {
  return g_->State.Var(name);
}
const std::vector<std::string>& GameView::Items() const {
  return g_->Inventory.items;
}
bool GameView::HasItem(const std::string& name) const {
  return g_->Inventory.Has(name);
}
const std::string& GameView::SelectedItem() const {
  return g_->Inventory.Selected();
}
const std::unordered_map<std::string, triggerState>& GameView::Triggers() const {
  return g_->rt().scene.triggerStates;
}

// Looks the name up with find because the map is const here, and asking must not create an entry
// for an unknown trigger.
bool GameView::TriggerFired(const std::string& trigger) const {
  const auto& states = g_->rt().scene.triggerStates;
  auto it = states.find(trigger);
  return it != states.end() && it->second.fired;
}
bool GameView::TriggerWasTrue(const std::string& trigger) const {
  const auto& states = g_->rt().scene.triggerStates;
  auto it = states.find(trigger);
  return it != states.end() && it->second.lastTrue;
}

const std::string& GameView::Dialog() const {
  return g_->rt().dialogs.active;
}
bool GameView::DialogOpen() const {
  return g_->rt().dialogs.open.has_value();
}
bool GameView::DialogAwaitsClick() const {
  return AwaitingLineClick(*g_);
}
// Returned by value: with no dialog open the result is a temporary empty string, to which a
// reference would dangle.
std::string GameView::DialogNode() const {
  const auto& open = g_->rt().dialogs.open;
  return open ? open->Node.Name : "";
}
// 0 means either the first line or no dialog at all; DialogOpen tells them apart.
int GameView::DialogLine() const {
  const auto& open = g_->rt().dialogs.open;
  return open ? open->LineIdx : 0;
}
// Empty while no dialog is open and also while a line still waits for its click. The numbers are
// positions in the node's full list: with three choices of which the middle one is hidden, the
// result is {0, 2}.
std::vector<int> GameView::OfferedChoices() const {
  const auto& open = g_->rt().dialogs.open;
  if (!open || AwaitingLineClick(*g_)) return {};
  // Evaluating the conditions changes nothing; they only take the game by non-const reference.
  return offeredChoices(const_cast<Game&>(*g_), open->Node);
}
std::vector<std::string> GameView::OfferedChoiceTexts() const {
  std::vector<std::string> out;
  const auto& open = g_->rt().dialogs.open;
  // With no dialog open OfferedChoices is empty, so the loop body never dereferences the empty
  // optional.
  for (int i : OfferedChoices()) out.push_back(open->Node.Choices[i].Text.String());
  return out;
}

const std::string& GameView::SelectedVerb() const {
  return g_->rt().hud.selectedVerb;
}
const std::string& GameView::HoverLabel() const {
  return g_->rt().hud.hoverLabel;
}
const std::string& GameView::Flash() const {
  return g_->rt().hud.flash;
}
double GameView::FlashTimeLeft() const {
  return g_->rt().hud.flashTimer;
}
bool GameView::Speaking() const {
  return g_->rt().hud.speech.Active;
}
const std::string& GameView::Speaker() const {
  return g_->rt().hud.speech.Speaker;
}
const std::string& GameView::SpokenLine() const {
  return g_->rt().hud.speech.Text;
}
const std::string& GameView::EndCard() const {
  return g_->rt().hud.endCard;
}
const std::string& GameView::Theme() const {
  return g_->rt().activeTheme;
}

bool GameView::HasCharacter(const std::string& name) const {
  return g_->rt().cast.Find(name) != nullptr;
}
std::optional<Point> GameView::CharacterAt(const std::string& name) const {
  const runtimeChar* c = g_->rt().cast.Find(name);
  if (!c) return std::nullopt;
  return c->pos;
}
bool GameView::CharacterWalking(const std::string& name) const {
  const runtimeChar* c = g_->rt().cast.Find(name);
  return c && c->moving;
}
std::string GameView::CharacterClip(const std::string& name) const {
  const runtimeChar* c = g_->rt().cast.Find(name);
  return c ? c->currentClip : "";
}
std::vector<std::string> GameView::Characters() const {
  std::vector<std::string> out;
  for (const auto& [name, c] : g_->rt().cast.chars) out.push_back(name);
  // Sorted so that the result does not depend on the order in which the cast is stored.
  std::sort(out.begin(), out.end());
  return out;
}

std::string GameView::Approaching() const {
  const auto& a = g_->rt().scene.approach;
  return a ? a->hotspot : "";
}
Facing GameView::CharacterFacing(const std::string& name) const {
  const runtimeChar* c = g_->rt().cast.Find(name);
  return c ? c->facing : FacingNone;
}

bool GameView::ScriptRunning() const {
  return g_->rt().script.runner != nullptr;
}
size_t GameView::Queued() const {
  return g_->rt().script.queue.size();
}
size_t GameView::PickedChoices() const {
  return g_->rt().script.pendingChoices.size();
}
bool GameView::ChangePending() const {
  return g_->rt().stage.pending != noChange;
}
bool GameView::Fading() const {
  return g_->rt().scene.transition.active;
}
bool GameView::FadingOut() const {
  return g_->rt().scene.transition.fadingOut();
}
bool GameView::Quitting() const {
  return g_->rt().stage.quitting;
}
bool GameView::Idle() const {
  return IsIdle(*g_);
}
std::string GameView::WhyBusy() const {
  // The namespace is needed: inside this method the bare name finds the member, which takes no
  // argument, and hides the free function.
  return tolvane::WhyBusy(*g_);
}

const std::vector<LogMessage>& GameView::Messages() const {
  return g_->rt().log.lines;
}
// The count of lines ever appended, which is also the number the next line will get, counting from
// 0.
uint64_t GameView::LogMark() const {
  return g_->rt().log.appended;
}
// With 10 lines appended and 4 kept, the kept ones are numbers 6 to 9. Mark 8 skips two and
// returns 8 and 9; mark 3 is raised to 6 and returns all four, as 3 to 5 are gone.
std::vector<LogMessage> GameView::LinesSince(uint64_t mark) const {
  const MessageLog& log = g_->rt().log;
  // Without this return, a mark beyond the count would put the start iterator past the end of the
  // kept lines.
  if (mark >= log.appended) return {};
  // The kept lines are the last lines.size() of all appended; older ones may be gone.
  uint64_t first = log.appended - log.lines.size();
  uint64_t from = std::max(mark, first);
  return std::vector<LogMessage>(log.lines.begin() + static_cast<ptrdiff_t>(from - first),
                                 log.lines.end());
}

}  // namespace tolvane
