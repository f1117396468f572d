#include "engine/app/commands.h"
#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/lint/check.h"
#include "platform/sys/system.h"

namespace tolvane {

// One line per finding on standard output; nothing at all when the content is clean.
int CheckCommand(const CommandArgs& a, const GameBuilder& build) {
  if (!a.args.empty()) return UsageError(a, "--check takes no arguments");
  auto g = build();
  // As Run: derived exits first, so both the validation and the check see them.
  resolveDerived(*g);
  std::string out;
  if (auto err = g->Validate()) out += err->Text() + "\n";
  for (const Finding& f : CheckContent(*g)) out += f.Text() + "\n";
  if (out.empty()) return 0;
  WriteStdout(out);
  return 1;
}

}  // namespace tolvane
