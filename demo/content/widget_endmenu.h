// The choices under the end card: load the saved game (F9), start a new morning (Enter), quit
// (Escape); each also by a click on its row.
#pragma once

#include <string>

#include "engine/tolvane.h"

namespace bogrevar {

struct EndMenu {
  std::string Name;
  int Top = 0;  // y of the first row; 0 means 24 pixels below the end text

  // Run-time state: whether slot 1 held a game when the end card appeared.
  bool shown = false;
  bool hasSave = false;

  void Tick(tolvane::UICtx& ctx);
  void Draw(tolvane::Image& dst, tolvane::UICtx& ctx);
  // The show-end action keeps the script slot for good, so the menu has to tick during it.
  bool TicksDuringScript() const { return true; }
  tolvane::Layer Layer() const { return tolvane::LayerCurtain; }
};

}  // namespace bogrevar
