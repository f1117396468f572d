// GAME --play SCRIPT ... and GAME --record FILE ...
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/app/commands.h"
#include "engine/core/game.h"
#include "engine/play/outputs.h"
#include "engine/play/player.h"
#include "engine/play/record.h"
#include "engine/run/loop.h"
#include "engine/state/save.h"
#include "platform/sys/files.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace {

// A script is text a person writes or a session records; nothing near this size.
constexpr size_t kMaxScriptBytes = size_t{64} << 20;

// Takes digits only, so signs, spaces and an empty string fail, as does 0. Twelve digits at most
// keep the sum far from overflowing a long long. On failure out may hold a partial value, so
// callers must go by the result.
bool parseTick(const std::string& s, long long& out) {
  if (s.empty() || s.size() > 12) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return out >= 1;
}

}  // namespace

// Parses the options, reads the script, then leaves the run and its report to PlayParsed. Options
// and script may come in any order; each usage mistake returns 2 before anything is read or built.
int PlayCommand(const CommandArgs& a, const GameBuilder& build) {
  std::string scriptPath;
  PlayOptions opt;
  const auto& v = a.args;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string& arg = v[i];
    // Steps i onto the option's value, so the loop does not take the value for an argument of its
    // own. On null the usage error is already printed, and the caller only returns 2.
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= v.size()) {
        UsageError(a, arg + " needs " + what);
        return nullptr;
      }
      return &v[++i];
    };
    if (arg == "--until") {
      const std::string* t = value("a tick number");
      if (!t) return 2;
      if (!parseTick(*t, opt.until)) return UsageError(a, "--until needs a tick number from 1");
    } else if (arg == "--frames") {
      const std::string* list = value("a list of ticks");
      if (!list) return 2;
      size_t start = 0;
      while (true) {
        // For "10,25" the first pass finds the comma at 2, takes "10" and sets start to 3; the
        // second finds none and takes the rest, "25". An empty part, as in "10,,25" or after a
        // trailing comma, is refused by parseTick.
        const size_t comma = list->find(',', start);
        const std::string part =
            list->substr(start, comma == std::string::npos ? comma : comma - start);
        long long t = 0;
        if (!parseTick(part, t)) {
          return UsageError(a, "bad frame tick \"" + ClipForMessage(part) + "\"");
        }
        opt.frames.insert(t);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (arg == "--out") {
      const std::string* d = value("a directory");
      if (!d) return 2;
      opt.outDir = *d;
    } else if (arg == "--settings") {
      const std::string* f = value("a settings file");
      if (!f) return 2;
      opt.settingsFile = *f;
    } else if (arg == "--clock") {
      const std::string* c = value("a time (RFC 3339, like 2024-05-01T08:30:00+02:00)");
      if (!c) return 2;
      auto t = parseRFC3339(*c);
      if (!t) return UsageError(a, "--clock: " + t.error().Text());
      opt.clock = *t;
    } else if (!arg.empty() && arg[0] == '-') {
      return UsageError(a, "unknown option " + ClipForMessage(arg) + " for --play");
    } else if (scriptPath.empty()) {
      scriptPath = arg;
    } else {
      return UsageError(a, "--play takes one script (got " + ClipForMessage(scriptPath) + " and " +
                               ClipForMessage(arg) + ")");
    }
  }
  if (scriptPath.empty()) return UsageError(a, "--play needs a script");

  PlayScript script;
  if (int status = ReadPlayScript(a, scriptPath, script, opt)) return status;
  return PlayParsed(a, build, std::move(script), opt);
}

// Shared with GotoCommand. Returns 0 with script and the script-related fields of opt filled, or 2
// with the error written and both left alone.
int ReadPlayScript(const CommandArgs& a, const std::string& scriptPath, PlayScript& script,
                   PlayOptions& opt) {
  // Opened without blocking and refused unless a regular file of a sane size (a FIFO or a device
  // would block or never end).
  auto bytes = ReadGameFile(scriptPath, kMaxScriptBytes);
  if (!bytes) {
    WriteStderr(a.program + ": " + bytes.error().Text() + "\n");
    return 2;
  }
  ParsedPlayScript parsed = ParsePlayScript(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!parsed.ok()) {
    WriteStderr(scriptPath + ":" + std::to_string(parsed.error->line) + ": " +
                parsed.error->message + "\n");
    return 2;
  }
  // Warnings are shown but do not stop the run or change its status.
  for (const PlayScriptError& w : parsed.warnings) {
    WriteStderr(scriptPath + ":" + std::to_string(w.line) + ": warning: " + w.message + "\n");
  }
  script = std::move(parsed.script);
  // PlayParsed takes the name for its messages from here, so it must be set before that call.
  opt.scriptName = scriptPath;
  // Each frame is written when taken; holding them too would grow with the run.
  opt.keepFrames = false;
  // A bare file name has no parent and gives an empty string.
  opt.baseDir = std::filesystem::path(scriptPath).parent_path().string();
  return 0;
}

// Runs a script that has been read and reports on it: 0 when all held, 1 otherwise. The script
// comes by value because a goto line changes its lines; after PrependRoute they begin with the
// route.
int PlayParsed(const CommandArgs& a, const GameBuilder& build, PlayScript script,
               const PlayOptions& opt) {
  const std::string& scriptPath = opt.scriptName;
  // A goto line starts in the story, where the explorer's routes begin, past any title.
  const GameBuilder played = script.gotoWhere.empty() ? build : InTheWorld(build);
  if (!script.gotoWhere.empty()) {
    if (int status = PrependRoute(a, played, script, false)) return status;
  }
  // A headless run has no use for a sound device; do not let the mixer probe for one.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  PlayResult r = Play(script, played, opt);
  // Looked at first, since a failed setup has no ticks or expectations worth counting.
  if (r.setupFailed) {
    WriteStderr(a.program + ": " + r.failures.front() + "\n");
    return 1;
  }
  std::string err;
  for (const std::string& f : r.failures) err += f + "\n";
  for (const std::string& n : r.notes) err += n + "\n";
  if (!err.empty()) WriteStderr(err);
  auto count = [](long long n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
  };
  const std::string counts = count(r.expectations, "expectation");
  if (!r.ok()) {
    // Failures beyond the failed expectations come from the run itself: three failures with two
    // failed expectations mean that something else stopped it.
    const bool stopped = r.failures.size() > size_t(r.failedExpectations);
    WriteStderr(scriptPath + ": FAILED after " + count(r.ticks, "tick") + ": " +
                std::to_string(r.failedExpectations) + " of " + counts + " failed" +
                (stopped ? ", and the run stopped" : "") + "\n");
    return 1;
  }
  WriteStdout(scriptPath + ": ok, " + count(r.ticks, "tick") + ", " + counts +
              (r.expectations == 1 ? " holds\n" : " hold\n"));
  return 0;
}

// Records a session in the window. After the session each remaining step is still tried when an
// earlier one failed, and any failure leaves the status at 1.
int RecordCommand(const CommandArgs& a, const GameBuilder& build) {
  std::string file, outDir;
  const auto& v = a.args;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string& arg = v[i];
    if (arg == "--out") {
      if (i + 1 >= v.size()) return UsageError(a, "--out needs a directory");
      outDir = v[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return UsageError(a, "unknown option " + ClipForMessage(arg) + " for --record");
    } else if (file.empty()) {
      file = arg;
    } else {
      return UsageError(a, "--record takes one file (got " + ClipForMessage(file) + " and " +
                               ClipForMessage(arg) + ")");
    }
  }
  if (file.empty()) return UsageError(a, "--record needs a file to write");

  std::FILE* out = nullptr;
  // The file is opened before the game is built, so a path that cannot be written is reported
  // without a window ever opening.
  if (auto err =
          Recorder::Open(file, Recorder::Header(a.program, file, FormatLogStamp(Now())), out)) {
    WriteStderr(a.program + ": " + err->Text() + "\n");
    return 1;
  }
  auto g = build();
  // Lives outside the callback because the loop keeps using the returned reference, and because
  // the recording is finished after the loop ends.
  std::unique_ptr<Recorder> rec;
  auto err = RunWrapped(*g, [&](LoopHandler& inner) -> LoopHandler& {
    rec = std::make_unique<Recorder>(inner, out);
    // Null marks that the recorder has the file now; otherwise the check after the run would close
    // it a second time.
    out = nullptr;
    return *rec;
  });
  if (out) std::fclose(out);  // the game did not start: nothing was recorded
  int status = 0;
  if (rec) {
    // Finish comes before the error check, so that a failure in the last writes is reported too.
    rec->Finish();
    if (rec->WriteError()) {
      WriteStderr(a.program + ": " + file + ": " + rec->WriteError()->Text() + "\n");
      status = 1;
    }
  }
  if (err) {
    WriteStderr(FormatLogStamp(Now()) + " " + err->Text() + "\n");
    status = 1;
  }
  // Also done after a run that ended in an error: the log and state are then still written to the
  // directory asked for.
  if (!outDir.empty()) {
    if (auto werr = WriteRunOutputs(*g, outDir)) {
      WriteStderr(a.program + ": " + werr->Text() + "\n");
      status = 1;
    }
  }
  return status;
}

}  // namespace tolvane
