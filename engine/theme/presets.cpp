#include "engine/core/game.h"
#include "engine/theme/theme.h"

namespace tolvane {

void RegisterPresetThemes(Game& g) {
  if (!g.ThemeManager) g.ThemeManager = NewManager<Theme>();
  for (Theme (*build)() :
       {classicVerbixTheme, pennetCoinTheme, paperNotebookTheme, terminalGreenTheme}) {
    Theme t = build();
    // A game's own theme under a preset's name wins.
    if (!g.ThemeManager->Has(t.Name)) g.ThemeManager->Register(std::move(t));
  }
}

}  // namespace tolvane
