#include "engine/app/main.h"

#include <string>
#include <vector>

#include "engine/app/commands.h"
#include "engine/core/game.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace {

const char* const kUsage =
    "usage:\n"
    "  %s                    play the game in its window\n"
    "  %s --lang XX [MODE]   the same, or any mode below, in language XX (xx-pseudo: long\n"
    "                        accented texts for testing layouts)\n"
    "  %s --play SCRIPT [--out DIR] [--until TICK] [--frames T1,T2,...] [--clock RFC3339]\n"
    "                        play SCRIPT headless and check its expectations\n"
    "                        (exit 0: all hold, 1: one failed, 2: the script does not parse)\n"
    "  %s --record FILE [--out DIR]\n"
    "                        play in the window, writing every input event to FILE as a\n"
    "                        script for --play (and the final log and state to DIR)\n"
    "  %s --check            check the content's cross-references (exit 1 on a finding)\n"
    "  %s --explore [--out DIR] [--max-states N] [--jobs N] [--full-graph]\n"
    "                        explore every reachable state; report endings and dead ends;\n"
    "                        draw the puzzle chart and the state graph (every state: "
    "--full-graph)\n"
    "  %s --texts export FILE.po --lang XX | --texts check [--lang XX]...\n"
    "                        write the texts as a PO file for translators; list the texts\n"
    "                        each language lacks (exit 1 when one does)\n"
    "  %s --help             this list\n";

std::string baseName(const char* argv0) {
  std::string s = argv0 ? argv0 : "game";
  auto slash = s.find_last_of('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

std::string usageText(const std::string& p) {
  std::string out;
  const char* fmt = kUsage;
  for (const char* c = fmt; *c; ++c) {
    if (c[0] == '%' && c[1] == 's') {
      out += p;
      ++c;
    } else {
      out += *c;
    }
  }
  return out;
}

int runWindow(const GameBuilder& build) {
  auto g = build();
  if (auto err = Run(*g)) {
    WriteStderr(FormatLogStamp(Now()) + " " + err->Text() + "\n");
    return 1;
  }
  return 0;
}

}  // namespace

int UsageError(const CommandArgs& a, const std::string& message) {
  WriteStderr(a.program + ": " + message + "\n" + "Try '" + a.program + " --help'.\n");
  return 2;
}

int Main(int argc, char** argv, const GameBuilder& build) {
  CommandArgs a;
  a.program = baseName(argc > 0 ? argv[0] : nullptr);
  // The language to show, before any mode: a game sets its own, a player or a tester picks.
  int first = 1;
  if (argc >= 3 && std::string(argv[1]) == "--lang") {
    Lang = argv[2];
    first = 3;
  }
  if (argc <= first) return runWindow(build);
  std::string mode = argv[first];
  for (int i = first + 1; i < argc; ++i) a.args.emplace_back(argv[i]);
  if (mode == "--help" || mode == "-h") {
    WriteStdout(usageText(a.program));
    return 0;
  }
  if (mode == "--play") return PlayCommand(a, build);
  if (mode == "--record") return RecordCommand(a, build);
  if (mode == "--check") return CheckCommand(a, build);
  if (mode == "--explore") return ExploreCommand(a, build);
  if (mode == "--texts") return TextsCommand(a, build);
  if (!mode.empty() && mode[0] == '-') return UsageError(a, "unknown option " + mode);
  return UsageError(a, "unexpected argument " + mode);
}

}  // namespace tolvane
