#include "engine/widget/key_binding.h"

#include <algorithm>
#include <string_view>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/state/messages.h"

namespace tolvane {

namespace {

// What the player is told when the action has to wait for the running script.
const Text& waitLine(const ActionPtr& a) {
  struct finder : ActionVisitor {
    bool save = false, load = false;
    void Kind(std::string_view k) override {
      save = save || k == "SaveSlot";
      load = load || k == "LoadSlot";
    }
  } f;
  a->Visit(f);
  if (f.save) return MsgSaveWhenIdle;
  if (f.load) return MsgLoadWhenIdle;
  return MsgKeyWhenIdle;
}

}  // namespace

void KeyBinding::Tick(UICtx& ctx) {
  // An unusable binding leaves its key to the widgets below.
  if (Key == tolvane::Key::A || !Do) return;
  Game& g = *ctx.Game;
  const ScriptSlot& slot = g.rt().script;
  if (queued && std::find(slot.queue.begin(), slot.queue.end(), Do) == slot.queue.end()) {
    // Started in this update (the slot's runner) or already done (none).
    ownRun = slot.runner;
    queued = false;
  }
  if (!g.Input.ClaimKey(Key)) return;
  const bool ownRunning = slot.runner && ownRun.lock() == slot.runner;
  // Ignored without a word, a save pressed during a line looks like one that was made.
  if (slot.runner && !DuringScript && !ownRunning) return FlashLine(g, g.Words(waitLine(Do)));
  g.Do(Do);
  queued = true;
}

}  // namespace tolvane
