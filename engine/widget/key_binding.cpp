#include "engine/widget/key_binding.h"

#include "engine/core/game.h"

namespace tolvane {

void KeyBinding::Tick(UICtx& ctx) {
  // An unusable binding leaves its key to the widgets below.
  if (Key == tolvane::Key::A || !Do) return;
  if (ctx.Game->Input.ClaimKey(Key)) ctx.Game->Do(Do);
}

}  // namespace tolvane
