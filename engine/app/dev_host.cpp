// Not in the page: it has no files to watch nor modules to load.
#if !defined(__EMSCRIPTEN__)
#include "engine/app/dev_host.h"

#include <memory>

#include "engine/app/main.h"
#include "platform/sys/module.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace {

// Borrowed from DevHostMain's caller and set only while that function runs, so the configuration
// must live until it returns.
const DevHostConfig* activeHost = nullptr;
// Points at the local builder in LoadModuleContent while the module's main runs, and is null
// otherwise. That is how CaptureModuleBuilder tells a module being loaded from an ordinary start.
GameBuilder* capturing = nullptr;

using ModuleMain = int (*)(int, char**);

}  // namespace

bool CaptureModuleBuilder(const GameBuilder& build) {
  if (capturing == nullptr) return false;
  *capturing = build;
  return true;
}

const DevHostConfig* ActiveDevHost() {
  return activeHost;
}

Result<ModuleContent> LoadModuleContent(const std::string& path) {
  auto mod = LoadedModule::Open(path);
  if (!mod) return mod.error();
  auto entry = reinterpret_cast<ModuleMain>((*mod)->Symbol("tolvaneModuleMain"));
  if (entry == nullptr) return Error("no tolvaneModuleMain in it (not built by tolvane_add_game)");
  GameBuilder built;
  capturing = &built;
  char name[] = "module";
  char* argv[] = {name, nullptr};
  entry(1, argv);
  capturing = nullptr;
  // The builder is still empty if the module's main returned without reaching
  // CaptureModuleBuilder; its exit status is not used.
  if (!built) return Error("its main did not hand a game to tolvane::Main");
  ModuleContent out;
  out.Keep = std::shared_ptr<LoadedModule>(std::move(*mod));
  out.Build = std::move(built);
  return out;
}

int DevHostMain(int argc, char** argv, const DevHostConfig& cfg) {
  activeHost = &cfg;
  auto content = LoadModuleContent(cfg.Module);
  if (!content) {
    WriteStderr(FormatLogStamp(Now()) + " " + cfg.Module + ": " + content.error().Text() + "\n");
    activeHost = nullptr;
    return 1;
  }
  // content stays alive across this call, which keeps the module loaded while Main uses the
  // builder whose code lies in it.
  int rc = Main(argc, argv, content->Build);
  activeHost = nullptr;
  return rc;
}

}  // namespace tolvane

#endif
