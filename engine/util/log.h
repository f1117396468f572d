// The debug log: diagnostic lines on standard error, only while switched on.
#pragma once

#include <string_view>
#include <vector>

#include "engine/util/format.h"

namespace tolvane {

// Process-wide switch for the debug log; off by default.
extern bool DebugLog;

// Writes "[tolvane] " + the formatted line + "\n" to standard error in one write, only while
// DebugLog is on.
void logf(std::string_view format, const std::vector<FmtArg>& args = {});

}  // namespace tolvane
