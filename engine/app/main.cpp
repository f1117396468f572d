/*
 * Turns a game's command line into one run: it takes an optional leading --lang, picks the mode,
 * and hands the remaining arguments and the game's builder to that mode's command. With no mode it
 * builds the game and runs it in its window. The commands parse their own options and return the
 * process exit status, which Main passes on unchanged. Usage mistakes go through UsageError,
 * shared with the other commands, and the help text is laid out from a table. The language has to
 * be set before any mode builds a game.
 */
#include "engine/app/main.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/commands.h"
#include "engine/app/dev.h"
#include "engine/core/game.h"
#include "engine/core/player_options.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace {

// Each mode's synopsis after the program's name, and its description. A short synopsis shares
// its line with the description; a long one has it on the lines below. Either way the
// descriptions start in one column, whatever the program is called.
struct ModeHelp {
  const char* synopsis;
  const char* description;  // lines separated by '\n'
};

// Feeds only the help text, in this order. Main compares mode names by itself, so a new mode needs
// an entry here and a branch there.
const ModeHelp kModes[] = {
    {"", "play the game in its window"},
    {"--lang XX [MODE]",
     "the same, or any mode below, in language XX (xx-pseudo: long\n"
     "accented texts for testing layouts)"},
    {"--play SCRIPT [--out DIR] [--until TICK] [--frames T1,T2,...] [--clock RFC3339] "
     "[--settings FILE]",
     "play SCRIPT headless and check its expectations\n"
     "(exit 0: all hold, 1: one failed, 2: the script does not parse);\n"
     "--settings: start from the player's settings in FILE"},
    {"--record FILE [--out DIR]",
     "play in the window, writing every input event to FILE as a\n"
     "script for --play (and the final log and state to DIR)"},
    {"--check", "check the content's cross-references (exit 1 on a finding)"},
    {"--explore [--out DIR] [--saves DIR] [--max-states N] [--jobs N] [--memory MB] [--reduce] "
     "[--full-graph]",
     "explore every reachable state; report endings and dead ends;\n"
     "draw the puzzle chart and the state graph (every state: --full-graph);\n"
     "--saves: a save of every state there, named by its number"},
    {"--check-saves DIR [--max-states N] [--jobs N]",
     "check the saves in DIR against the content: what they name that\n"
     "it lacks, and from which no ending can be reached (exit 1 on either)"},
    {"--goto WHERE [--play SCRIPT] [--out DIR]",
     "find the shortest way to a state where every fact of WHERE holds\n"
     "(scene:, flag:, no-flag:, item:, no-item:, var:NAME=VALUE,\n"
     "dialog:NAME[/NODE], ending, state:N; comma-separated), print it\n"
     "as a script, play it headless and open the window there; with\n"
     "--play, play SCRIPT from there instead (exit 1: no such state)"},
    {"--texts export FILE.po --lang XX | --texts check [--lang XX]...",
     "write the texts as a PO file for translators; list the texts\n"
     "each language lacks (exit 1 when one does)"},
#if !defined(__EMSCRIPTEN__)
    {"--dev [--assets DIR] [--module FILE]",
     "play in the window, reloading changed pictures, sounds and texts\n"
     "(from DIR, else the working directory) and, in a game's dev host,\n"
     "its rebuilt content module, keeping the player's place"},
#endif
    {"--help", "this list"},
};

// Longest synopsis, in characters, that still shares its line with the description; longer ones do
// not widen the column.
constexpr size_t kShortSynopsis = 10;

// Only '/' separates: "/opt/games/tale" gives "tale", and a name without a slash is kept whole. A
// null argv0 gives "game".
std::string baseName(const char* argv0) {
  std::string s = argv0 ? argv0 : "game";
  auto slash = s.find_last_of('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

std::string usageText(const std::string& program) {
  size_t widest = 0;
  for (const ModeHelp& m : kModes) {
    const size_t n = std::string_view(m.synopsis).size();
    if (n <= kShortSynopsis) widest = std::max(widest, n);
  }
  // Indent, program, space, widest short synopsis, gap. For a program called "tale" and "--check"
  // as the widest, that is 2 + 4 + 1 + 7 + 2 = 16.
  const size_t column = 2 + program.size() + 1 + widest + 2;
  std::string out = "usage:\n";
  for (const ModeHelp& m : kModes) {
    const std::string_view synopsis = m.synopsis;
    std::string line = "  " + program + (synopsis.empty() ? "" : " ") + std::string(synopsis);
    const bool shared = synopsis.size() <= kShortSynopsis;
    std::string_view rest = m.description;
    bool first = true;
    if (!shared) out += line + "\n";
    while (!rest.empty()) {
      const size_t nl = rest.find('\n');
      const std::string_view text = rest.substr(0, nl);
      if (first && shared) {
        // Only ever pads: a shared line is at least two characters shorter than the column,
        // because its synopsis is no longer than widest.
        line.resize(column, ' ');
        out += line;
      } else {
        out += std::string(column, ' ');
      }
      out += std::string(text) + "\n";
      first = false;
      // With no newline left the rest becomes empty, which ends the loop after the last line.
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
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

// Returns the usage status 2 so that a caller can print and leave in one statement.
int UsageError(const CommandArgs& a, const std::string& message) {
  WriteStderr(a.program + ": " + message + "\n" + "Try '" + a.program + " --help'.\n");
  return 2;
}

int Main(int argc, char** argv, const GameBuilder& build) {
#if !defined(__EMSCRIPTEN__)
  // A true result ends the program with status 0 before the arguments are looked at.
  if (CaptureModuleBuilder(build)) return 0;
#endif
  CommandArgs a;
  a.program = baseName(argc > 0 ? argv[0] : nullptr);
  // The language to show, before any mode: a game sets its own, a player or a tester picks.
  int first = 1;
  // Needs a value after it: a bare --lang falls through and is refused below as an unknown option.
  // In "tale --lang de --check" the mode is then argv[3].
  if (argc >= 3 && std::string(argv[1]) == "--lang") {
    Lang = argv[2];
    LanguageFromCommandLine = true;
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
  // This mode and --goto get the builder wrapped by InTheWorld. --play gets the plain one, and
  // PlayParsed wraps it only for a script with a goto line.
  if (mode == "--check-saves") return CheckSavesCommand(a, InTheWorld(build));
  if (mode == "--goto") return GotoCommand(a, InTheWorld(build));
  if (mode == "--texts") return TextsCommand(a, build);
#if !defined(__EMSCRIPTEN__)
  if (mode == "--dev") return DevCommand(a, build);
#endif
  // Reached when no mode matched; an empty argument is reported by the next line, as mode[0] is
  // not to be judged there.
  if (!mode.empty() && mode[0] == '-') return UsageError(a, "unknown option " + mode);
  return UsageError(a, "unexpected argument " + mode);
}

}  // namespace tolvane
