#include "engine/util/log.h"

#include "platform/sys/system.h"

namespace tolvane {

bool DebugLog = false;

void logf(std::string_view format, const std::vector<FmtArg>& args) {
  if (!DebugLog) return;
  // One write, so other output to standard error cannot split the line.
  WriteStderr("[tolvane] " + Sprintf(format, args) + "\n");
}

}  // namespace tolvane
