/*
 * Looks up the active theme by name in ThemeManager.
 */
#include "engine/theme/theme.h"

#include "engine/core/game.h"

namespace tolvane {

tolvane::Theme Game::Theme() const {
  return ThemeManager->MustGet(activeTheme);
}

}  // namespace tolvane
