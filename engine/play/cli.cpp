// Placeholder until the headless player lands: the modes exist so Main can dispatch.
#include "engine/app/commands.h"

namespace tolvane {

int PlayCommand(const CommandArgs& a, const GameBuilder&) {
  return UsageError(a, "--play is not built yet");
}

int RecordCommand(const CommandArgs& a, const GameBuilder&) {
  return UsageError(a, "--record is not built yet");
}

}  // namespace tolvane
