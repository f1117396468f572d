// The demo's kitchen frame as the benchmark and the browser checks time it: reached with real
// input from a new morning, the radial menu open over the coffee machine.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "demo/content/setup.h"
#include "demo/content/widget_gamechat.h"
#include "engine/core/game_builder.h"
#include "engine/core/view.h"
#include "engine/tolvane.h"

namespace benchutil {

inline tolvane::FrameInput MouseAt(int x, int y, bool left = false, bool right = false) {
  tolvane::FrameInput in;
  in.MouseX = x, in.MouseY = y;
  in.LeftPressed = left, in.RightPressed = right;
  return in;
}

// The demo past its title, as a new morning starts it.
inline std::unique_ptr<tolvane::Game> KitchenGame() {
  return tolvane::InTheWorld([] { return bogrevar::Build(); })();
}

// Plays into the kitchen and opens the menu; why not, when it could not.
inline std::optional<std::string> IntoKitchenWithMenu(tolvane::Game& g, tolvane::engine& e) {
  using namespace tolvane;
  auto idle = [&](int atLeast, int x, int y) {
    for (int i = 0; i < 2000; ++i) {
      e.Update(MouseAt(x, y));
      // The player walks up to the door on his own, with no script running.
      if (i >= atLeast && !View(g).ScriptRunning() && !View(g).FadingOut() &&
          !View(g).CharacterWalking("player"))
        return true;
    }
    return false;
  };
  if (!idle(30, 0, 0)) return "the intro did not end";
  e.Update(MouseAt(280, 95, false, true));  // the door
  e.Update(MouseAt(262, 113, true));        // "Tedd"
  if (!idle(60, 262, 113) || g.CurrentScene() != "kitchen") return "not in the kitchen";
  if (!idle(30, 262, 113)) return "the kitchen did not settle";
  auto chat = std::dynamic_pointer_cast<bogrevar::GameChat>(g.WidgetManager->MustGet("chat"));
  chat->history = {{"Szia Cirmos!", true}, {"Mióóóu.", false}};
  g.SetSpeech("player", "Egy kávé kéne, mielőtt szétszakad a fejem.");
  e.Update(MouseAt(185, 102, false, true));  // the coffee machine
  auto menu = std::dynamic_pointer_cast<WidgetOf<RadialVerbs>>(g.WidgetManager->MustGet("verbs"));
  if (!menu || !menu->visible) return "the radial menu did not open";
  if (!g.CharacterInScene("cat") || !g.CharacterInScene("player")) return "a character is missing";
  return std::nullopt;
}

}  // namespace benchutil
