// The small program beside a game built as a module (tolvane_add_game ... DEV_MODULE): it loads
// the content from the module and gives it the game's whole command line; under --dev it loads
// the module again whenever it is rebuilt.
#pragma once

#include <string>
#include <vector>

#include "engine/app/dev.h"

namespace tolvane {

struct DevHostConfig {
  std::string Module;                 // the module's file, as the build writes it
  std::vector<AssetRoot> AssetRoots;  // where the embedded assets come from on the disk
};

// The host's main. The module exports `extern "C" int tolvaneModuleMain(int, char**)`, the
// game's own main, which calls Main with its builder.
int DevHostMain(int argc, char** argv, const DevHostConfig& cfg);

// The host running now, or null in a program linked as a whole.
const DevHostConfig* ActiveDevHost();

// Loads the module at path and takes its builder from its main.
Result<ModuleContent> LoadModuleContent(const std::string& path);

}  // namespace tolvane
