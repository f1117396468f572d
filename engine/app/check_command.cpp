#include <string>

#include "engine/app/commands.h"
#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/lint/check.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace {

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// One line per finding on standard output; when the content is clean, one line saying what was
// checked, so a clean run is told apart from one that checked nothing.
int CheckCommand(const CommandArgs& a, const GameBuilder& build) {
  if (!a.args.empty()) return UsageError(a, "--check takes no arguments");
  auto g = build();
  // As Run: derived exits first, so both the validation and the check see them.
  resolveDerived(*g);
  std::string out;
  if (auto err = g->Validate()) out += err->Text() + "\n";
  for (const Finding& f : CheckContent(*g)) out += f.Text() + "\n";
  if (out.empty()) {
    WriteStdout(a.program + " --check: no problems in " +
                counted(g->SceneManager->Len(), "scene", "scenes") + ", " +
                counted(g->ItemManager->Len(), "item", "items") + ", " +
                counted(g->DialogManager->Len(), "dialog", "dialogs") + ", " +
                counted(g->ScriptManager->Len(), "script", "scripts") + ", " +
                counted(g->AssetManager->Len(), "asset", "assets") + "\n");
    return 0;
  }
  WriteStdout(out);
  return 1;
}

}  // namespace tolvane
