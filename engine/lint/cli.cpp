// Placeholder until the content check lands.
#include "engine/app/commands.h"

namespace tolvane {

int CheckCommand(const CommandArgs& a, const GameBuilder&) {
  return UsageError(a, "--check is not built yet");
}

}  // namespace tolvane
