// GAME --explore [--out DIR] [--saves DIR] [--max-states N] [--jobs N] [--memory MB] [--reduce]
//                [--full-graph]
#include <charconv>
#include <thread>

#include "engine/app/commands.h"
#include "engine/explore/report.h"
#include "engine/explore/saves.h"
#include "engine/explore/search.h"
#include "platform/sys/system.h"

namespace tolvane {

// The whole string must be a number that fits an int: "12x" stops before the x, an empty string or
// a leading plus does not parse, and 0 is below the range. On failure out keeps its value, so a
// caller's default survives.
bool ParseCount(const std::string& s, int& out) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < 1) return false;
  out = v;
  return true;
}

namespace {

// The scripts start where the explorer did: past a title, by a goto line that --play starts in
// the world.
void skipTitle(exploreReport& rep, const std::string& scene) {
  if (scene.empty()) return;
  for (auto& s : rep.scripts) {
    // After the comment lines at its top.
    size_t at = 0;
    // Steps over one comment line at a time: for "# a\n# b\nwait", at goes from 0 to 4 to 8, and
    // the goto line lands just before "wait".
    while (at < s.text.size() && s.text[at] == '#') {
      const size_t nl = s.text.find('\n', at);
      at = nl == std::string::npos ? s.text.size() : nl + 1;
    }
    s.text.insert(at, "goto scene:" + scene + "\n");
  }
}

}  // namespace

// Returns 0 when no dead end was found, 1 for dead ends or a failed step, and UsageError's 2 for
// bad arguments.
int ExploreCommand(const CommandArgs& a, const GameBuilder& original) {
  // The explorer plays the story, not the title's menu.
  const GameBuilder build = InTheWorld(original);
  exploreOptions opt;
  opt.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string out, saves;
  bool fullGraph = false;
  for (size_t i = 0; i < a.args.size(); ++i) {
    const std::string& f = a.args[i];
    if (f == "--reduce") {
      opt.reduce = true;
      continue;
    }
    if (f == "--full-graph") {
      fullGraph = true;
      continue;
    }
    if (f != "--out" && f != "--saves" && f != "--max-states" && f != "--jobs" && f != "--memory") {
      return UsageError(a, "--explore: unknown argument " + f);
    }
    if (i + 1 >= a.args.size()) return UsageError(a, "--explore: " + f + " needs a value");
    const std::string& v = a.args[++i];
    int megabytes = 0;
    // For --out and --saves this refers to maxStates but is not written through, as the branch
    // below stores the string instead.
    int& target = f == "--jobs" ? opt.jobs : f == "--memory" ? megabytes : opt.maxStates;
    if (f == "--out" || f == "--saves") {
      (f == "--out" ? out : saves) = v;
    } else if (!ParseCount(v, target)) {
      return UsageError(a, "--explore: " + f + " takes a whole number from 1, not " + v);
    }
    // megabytes starts at 0 for each argument, so this acts only in the pass that read --memory.
    // It is widened before the shift because 4096 MB is 4294967296 bytes, more than a 32-bit int
    // holds.
    if (megabytes > 0) opt.memoryBytes = static_cast<long long>(megabytes) << 20;
  }
  exploreResult r = Explore(build, opt);
  if (r.error) {
    WriteStderr(a.program + ": --explore: " + r.error->Text() + "\n");
    return 1;
  }
  exploreReport rep = BuildReport(build, r, fullGraph);
  // The scene is asked of the original builder, as build has already been through InTheWorld. This
  // has to come before WriteReport, so that the scripts written out carry the goto line.
  skipTitle(rep, SceneAfterTitle(original));
  WriteStdout(rep.summary);
  if (!out.empty()) {
    std::string pictures;
    if (auto err = WriteReport(rep, out, pictures)) {
      WriteStderr(a.program + ": --explore: " + err->Text() + "\n");
      return 1;
    }
    WriteStdout("report, scripts and graph written to " + out + "/\n");
    if (!pictures.empty()) WriteStdout(pictures + "\n");
  }
  if (!saves.empty()) {
    int written = 0;
    if (auto err = WriteStateSaves(build, r, saves, written)) {
      WriteStderr(a.program + ": --explore: " + saves + ": " + err->Text() + "\n");
      return 1;
    }
    WriteStdout(std::to_string(written) + " saves written to " + saves + "/\n");
  }
  // Reaching the limit only adds a warning; what was found is still reported, and the exit status
  // depends on the dead ends alone.
  if (r.truncated) {
    WriteStderr(a.program + ": --explore: stopped at --max-states " +
                std::to_string(opt.maxStates) + "; the exploration is incomplete\n");
  }
  return r.deadEnds.empty() ? 0 : 1;
}

}  // namespace tolvane
