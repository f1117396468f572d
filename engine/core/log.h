#pragma once

#include <string>
#include <string_view>

#include "engine/util/format.h"

namespace tolvane {

enum LogKind : int {
  LogAction = 0,
  LogResponse = 1,
  LogSystem = 2,
};

struct LogMessage {
  std::string Speaker;
  std::string Text;
  LogKind Kind = LogAction;
  friend bool operator==(const LogMessage&, const LogMessage&) = default;
};

// Process-wide switch for the debug log; off by default.
extern bool DebugLog;

// Writes "[tolvane] " + the formatted line + "\n" to standard error in one write, only while
// DebugLog is on.
void logf(std::string_view format, const std::vector<FmtArg>& args = {});

}  // namespace tolvane
