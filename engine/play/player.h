// The headless player: plays a script against any game and checks its expectations.
//
// Each line happens at a tick, the number of an update counted from 1. An event is input to the
// update of its tick (several events of one tick are one update's input); "use" and "choose" are
// applied just before that update; an expectation is checked after it. A line without a tick
// is at the tick where the previous line left off: an event after an expectation or an "idle"
// goes to the next update, since that one has already been played. The run ends after the last
// line (or at --until). Frames are drawn only when something needs them (a frame or pixel
// expectation, a kept frame, a click whose targets the last frame laid out), which a window
// would have drawn anyway.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_builder.h"
#include "engine/play/script.h"
#include "engine/state/state.h"
#include "platform/gfx/image.h"
#include "platform/sys/system.h"

namespace tolvane {

class Game;

// The time Now() reads during a run unless the caller sets another: 2000-01-01T00:00:00Z.
LocalTime DefaultPlayClock();

struct PlayOptions {
  std::string scriptName = "script";  // names the script in messages ("story.play:12: ...")
  std::string baseDir;                // "expect frame" paths are relative to it
  long long until =
      0;  // > 0: play up to this update (an idle included); later lines are not played
  std::set<long long> frames;  // updates whose frame is kept (and written to outDir)
  bool keepFrames = true;      // also hold them in PlayResult::frames
  std::string outDir;          // empty: write nothing
  std::string saveDir;         // empty: outDir/saves, else a temporary one removed after
  // The player's settings to start from (never written); empty: the defaults, whatever
  // settings file lies beside the save directory.
  std::string settingsFile;
  std::optional<LocalTime> clock;  // empty: DefaultPlayClock()
  bool drawEveryUpdate = false;    // draw after every update, as a window does
  // Called after every update, with its number.
  std::function<void(long long tick, Game& g)> afterUpdate;
  // Runs each update in the player's place (a real window that paces and draws them); empty:
  // the player calls the loop itself.
  std::function<std::optional<Error>(LoopHandler& loop, const FrameInput& in)> update;
};

struct PlayResult {
  long long ticks = 0;   // updates played
  int expectations = 0;  // expectations checked
  int failedExpectations = 0;
  // Every failure in order, "NAME:LINE: tick T: LINE TEXT: what was found"; an event that could
  // not be played, an idle that timed out or the game stopping ends the run with one of these.
  std::vector<std::string> failures;
  std::vector<std::string> notes;  // not failures: lines left out by --until
  bool setupFailed = false;        // nothing was played: the one failure says why
  std::map<long long, Image> frames;
  std::unique_ptr<Game> game;  // as the run left it (null when the builder gave none)
  bool ok() const { return failures.empty(); }
};

// Whether a story variable is the value an "expect var" line names.
bool PlayValueMatches(const Value& v, const PlayValue& want);

PlayResult Play(const PlayScript& script, const GameBuilder& build, const PlayOptions& opt);

}  // namespace tolvane
