// GAME --check-saves DIR [--max-states N] [--jobs N]
#include <thread>

#include "engine/app/commands.h"
#include "engine/explore/saves.h"
#include "platform/sys/files.h"
#include "platform/sys/system.h"

namespace tolvane {

// Returns 0 when no save has a problem, 1 when one has or the check itself could not run, and
// UsageError's 2 for bad arguments.
int CheckSavesCommand(const CommandArgs& a, const GameBuilder& build) {
  exploreOptions opt;
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of one job.
  opt.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string dir;
  for (size_t i = 0; i < a.args.size(); ++i) {
    const std::string& f = a.args[i];
    if (f == "--max-states" || f == "--jobs") {
      if (i + 1 >= a.args.size()) return UsageError(a, "--check-saves: " + f + " needs a value");
      const std::string& v = a.args[++i];
      if (!ParseCount(v, f == "--jobs" ? opt.jobs : opt.maxStates)) {
        return UsageError(a, "--check-saves: " + f + " takes a whole number from 1, not " + v);
      }
    } else if (!f.empty() && f[0] == '-') {
      // Options are told from the directory by the leading dash, so a directory whose name begins
      // with one has to be given as ./-name.
      return UsageError(a, "--check-saves: unknown argument " + f);
    } else if (dir.empty()) {
      dir = f;
    } else {
      return UsageError(a, "--check-saves takes one directory");
    }
  }
  if (dir.empty()) return UsageError(a, "--check-saves needs the directory of the saves");
  auto checks = CheckSaves(build, dir, opt);
  if (!checks) {
    WriteStderr(a.program + ": --check-saves: " + checks.error().Text() + "\n");
    return 1;
  }
  std::string report;
  int bad = 0;
  for (const saveCheck& c : *checks) {
    if (c.ok()) continue;
    // Counts saves, not report lines: a save with an error and two missing names adds three lines
    // but one to bad.
    ++bad;
    const std::string at = JoinPath(dir, c.file) + ": ";
    if (!c.error.empty()) report += at + c.error + "\n";
    for (const std::string& m : c.missing) report += at + "the content has no " + m + "\n";
    if (c.stranded) report += at + "no ending can be reached from it\n";
    if (c.incomplete) {
      report += at + "no ending found within --max-states " + std::to_string(opt.maxStates) + "\n";
    }
  }
  // The totals are written even when nothing is wrong, after the problem lines if there are some,
  // as in "3 saves checked, 1 with a problem".
  WriteStdout(report + std::to_string(checks->size()) +
              (checks->size() == 1 ? " save checked, " : " saves checked, ") + std::to_string(bad) +
              (bad == 1 ? " with a problem\n" : " with problems\n"));
  return bad == 0 ? 0 : 1;
}

}  // namespace tolvane
