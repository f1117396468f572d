// GAME --goto WHERE [--play SCRIPT] [--out DIR]
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "engine/app/commands.h"
#include "engine/core/game.h"
#include "engine/core/player_options.h"
#include "engine/explore/goto.h"
#include "engine/explore/report.h"
#include "engine/explore/session.h"
#include "engine/explore/state.h"
#include "engine/play/use.h"
#include "engine/run/loop.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace {

// hardware_concurrency may return 0 when the count is unknown; the floor of 1 still gives the
// search a worker.
int allJobs() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Writes a fact's value the way expectLine puts it into an "expect var" line: true or false, a
// trimmed number, or text in quotes.
std::string valueText(const PlayValue& v) {
  switch (v.kind) {
    case PlayValue::Bool:
      return v.boolean ? "true" : "false";
    case PlayValue::Number: {
      std::string t = std::to_string(v.number);
      // std::to_string gives six decimals, so 2.5 arrives as "2.500000" and is cut to "2.5", while
      // 3 becomes "3." here and loses its point on the next line. The point also stops the cut, so
      // 100 keeps its zeros.
      t.erase(t.find_last_not_of('0') + 1);
      if (!t.empty() && t.back() == '.') t.pop_back();
      return t;
    }
    case PlayValue::String:
      break;
  }
  return "\"" + v.text + "\"";
}

// The route checks where it arrives, as far as a script can say it.
std::string expectLine(const gotoFact& f) {
  switch (f.kind) {
    case gotoFact::Scene:
      return "expect scene " + f.name;
    case gotoFact::Flag:
      return "expect flag " + f.name;
    case gotoFact::NoFlag:
      return "expect no-flag " + f.name;
    case gotoFact::Item:
      return "expect item " + f.name;
    case gotoFact::NoItem:
      return "expect no-item " + f.name;
    case gotoFact::Var:
      return "expect var " + f.name + " " + valueText(f.value);
    case gotoFact::Ending:
      return "expect ended";
    case gotoFact::Dialog:
    case gotoFact::State:
      break;
  }
  // Dialog and state facts become a comment line, which the script parser passes over: playing the
  // route does not check them.
  return "# " + f.text;
}

// Two forms of one search result. The text is what gets printed, parsed and played; the route is
// kept because GotoCommand needs its moves again when it ends the game.
struct foundRoute {
  gotoRoute route;
  std::string text;  // as a play script
};

// Returns an exit status: 2 when the facts do not parse, 1 when no route comes back, 0 with out
// filled. The error is already written on failure, and out is left as it was.
int findRoute(const CommandArgs& a, const GameBuilder& build, const std::string& where,
              foundRoute& out) {
  auto facts = ParseGoto(where);
  if (!facts) {
    WriteStderr(a.program + ": goto " + ClipForMessage(where) + ": " + facts.error().Text() + "\n");
    return 2;
  }
  auto route = FindRoute(build, *facts, allJobs());
  if (!route) {
    WriteStderr(a.program + ": goto " + ClipForMessage(where) + ": " + route.error().Text() + "\n");
    return 1;
  }
  out.route = std::move(*route);
  const size_t n = out.route.moves.size();
  out.text = "# the shortest way to " + where + ": " + std::to_string(n) +
             (n == 1 ? " move\n" : " moves\n");
  for (const std::string& l : out.route.lines) out.text += l + "\n";
  // The checks come after the last route line, so they test the state on arrival, not one passed
  // through on the way.
  for (const gotoFact& f : *facts) out.text += expectLine(f) + "\n";
  return 0;
}

// Generated text goes through the same parser as a script from a file, so what is played is what
// was printed. On nullopt the error has been written and callers just return 1.
std::optional<PlayScript> parsedRoute(const CommandArgs& a, const std::string& text) {
  ParsedPlayScript p = ParsePlayScript(text);
  if (!p.ok()) {
    WriteStderr(a.program + ": the route does not read back as a script: " + p.error->Text() +
                "\n");
    return std::nullopt;
  }
  return std::move(p.script);
}

int reportFailures(const PlayResult& r) {
  std::string err;
  for (const std::string& f : r.failures) err += f + "\n";
  WriteStderr(err);
  return 1;
}

// Starts the window's game where a headless one stands: the copy is put in at the first update
// (after the world start), then the move onto the end card when the route ends there.
class startThere : public LoopHandler {
 public:
  // Keeps references to inner, g and at, so all three must outlive this handler; the last move is
  // its own copy.
  startThere(LoopHandler& inner, Game& g, const restingState& at, std::optional<exploreMove> last)
      : inner(inner), g(g), at(at), last(std::move(last)) {}
  std::pair<int, int> Layout(int w, int h) override { return inner.Layout(w, h); }
  std::optional<Error> Update(const FrameInput& in) override {
    if (!placed) {
      // Set before the work below, so the copy is put in once even if the move returns an error.
      placed = true;
      restoreResting(g, at);
      // The move acts on the restored state, so it has to follow restoreResting. A choice and a
      // use of something on a hotspot take different calls; without a last move the game simply
      // stays at rest.
      if (last && last->choose) {
        ChooseOffered(g, last->choice);
      } else if (last) {
        if (auto err = ApplyUse(g, last->what, last->hotspot)) return err;
      }
    }
    return inner.Update(in);
  }
  void Draw(Image& screen) override { inner.Draw(screen); }
  std::optional<bool> TakeFullscreenRequest() override { return inner.TakeFullscreenRequest(); }

 private:
  LoopHandler& inner;
  Game& g;
  const restingState& at;
  std::optional<exploreMove> last;
  bool placed = false;
};

}  // namespace

// Replaces the script's goto line with the route itself, in front of the script's own lines. On
// any failure the script is left unchanged and the status is not 0.
int PrependRoute(const CommandArgs& a, const GameBuilder& build, PlayScript& script, bool print) {
  foundRoute found;
  if (int status = findRoute(a, build, script.gotoWhere, found)) return status;
  if (print) WriteStdout(found.text);
  auto route = parsedRoute(a, found.text);
  if (!route) return 1;
  // Route lines carry the goto line's number in place of their position in the generated text,
  // which the script's reader does not have.
  for (PlayLine& l : route->lines) l.line = script.gotoLine;
  const bool absolute =
      std::any_of(script.lines.begin(), script.lines.end(),
                  [](const PlayLine& l) { return l.tickForm == TickForm::Absolute; });
  // Absolute ticks count from the start of the run, so they must move by the length of the route:
  // after a route of 340 ticks, a line at tick 10 goes to 350. The length is only known by playing
  // the route, which is skipped when no line needs it.
  if (absolute) {
    PlayOptions quiet;
    quiet.scriptName = "goto";
    PlayResult r = Play(*route, build, quiet);
    if (!r.ok()) return reportFailures(r);
    for (PlayLine& l : script.lines) {
      if (l.tickForm == TickForm::Absolute) l.tick += static_cast<int>(r.ticks);
    }
  }
  // Inserted after the shift, so that the route's own ticks are not moved.
  script.lines.insert(script.lines.begin(), route->lines.begin(), route->lines.end());
  // An empty gotoWhere tells PlayParsed that the route is already in; otherwise it would be put in
  // front a second time.
  script.gotoWhere.clear();
  return 0;
}

int GotoCommand(const CommandArgs& a, const GameBuilder& build) {
  std::string where, playPath, outDir;
  const auto& v = a.args;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string& arg = v[i];
    if (arg == "--play" || arg == "--out") {
      if (i + 1 >= v.size()) return UsageError(a, "--goto: " + arg + " needs a value");
      (arg == "--play" ? playPath : outDir) = v[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return UsageError(a, "--goto: unknown option " + ClipForMessage(arg));
    } else if (where.empty()) {
      where = arg;
    } else {
      return UsageError(a, "--goto takes one list of facts, separated by commas");
    }
  }
  if (where.empty()) return UsageError(a, "--goto needs the facts to hold (scene:NAME,...)");
  // A headless run has no use for a sound device; do not let the mixer probe for one.
  const bool ownDriver = getenv("SDL_AUDIODRIVER") != nullptr;
  // The last argument 0 keeps a driver the user has set; ownDriver remembers whether there was
  // one.
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  PlayOptions opt;
  PlayScript script;
  if (!playPath.empty()) {
    if (int status = ReadPlayScript(a, playPath, script, opt)) return status;
    if (!script.gotoWhere.empty()) {
      return UsageError(a, "--goto: " + playPath + " has a goto line of its own");
    }
  } else {
    opt.scriptName = "goto";
  }
  opt.outDir = outDir;
  if (!playPath.empty()) {
    script.gotoWhere = where;
    if (int status = PrependRoute(a, build, script, true)) return status;
    return PlayParsed(a, build, std::move(script), opt);
  }
  foundRoute found;
  if (int status = findRoute(a, build, where, found)) return status;
  WriteStdout(found.text);

  auto route = parsedRoute(a, found.text);
  if (!route) return 1;
  PlayResult played = Play(*route, build, opt);
  if (!played.ok()) return reportFailures(played);
  // The window starts at rest: at the end of the route, or one move before an end card.
  std::optional<exploreMove> last;
  std::unique_ptr<Game> rested = std::move(played.game);
  // An ended game is no place to open a window, so the route is cut by one move: of A, B, C, the
  // game plays A and B headless and startThere makes C in the window.
  if (found.route.ended) {
    last = found.route.moves.back();
    std::vector<exploreMove> before(found.route.moves.begin(), found.route.moves.end() - 1);
    bool ended = false;
    std::string said, text;
    // The script is written anew for the shorter route and carries no expectations, since the
    // asked facts need not hold yet.
    for (const std::string& l : ScriptLines(build, before, ended, said)) text += l + "\n";
    auto prefix = parsedRoute(a, text);
    if (!prefix) return 1;
    PlayOptions quiet;
    quiet.scriptName = "goto";
    PlayResult r = Play(*prefix, build, quiet);
    if (!r.ok()) return reportFailures(r);
    rested = std::move(r.game);
  }
  restingState at;
  takeResting(*rested, at);
  // The dummy driver must be gone before the window's game is built and run, or it would stay
  // silent.
  if (!ownDriver) unsetenv("SDL_AUDIODRIVER");
  auto g = build();
  UsePlayerSettings(*g);
  // Declared outside the callback because RunWrapped goes on using the returned reference after
  // the callback is done.
  std::unique_ptr<startThere> wrapper;
  auto err = RunWrapped(*g, [&](LoopHandler& inner) -> LoopHandler& {
    wrapper = std::make_unique<startThere>(inner, *g, at, last);
    return *wrapper;
  });
  if (err) {
    WriteStderr(FormatLogStamp(Now()) + " " + err->Text() + "\n");
    return 1;
  }
  return 0;
}

}  // namespace tolvane
