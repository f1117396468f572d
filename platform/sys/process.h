// Running another program (a tool such as Graphviz's dot) without a shell in between.
#pragma once

#include <string>
#include <vector>

#include "platform/sys/error.h"

namespace tolvane {

// Runs argv[0], looked up on PATH, with these arguments, and waits for it. Its exit status, or an
// error when it could not be started (not installed) or did not exit normally.
Result<int> RunProgram(const std::vector<std::string>& argv);

}  // namespace tolvane
