// Placeholder until the explorer lands.
#include "engine/app/commands.h"

namespace tolvane {

int ExploreCommand(const CommandArgs& a, const GameBuilder&) {
  return UsageError(a, "--explore is not built yet");
}

}  // namespace tolvane
