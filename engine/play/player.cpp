/*
 * Plays a parsed script against a freshly built game, update by update, and gathers failures,
 * notes, kept frames and the game itself into one result. playLines works out the tick of a line,
 * runs updates up to it and hands it to playLine, which gathers input in staged_, acts on the game
 * or checks it. runUpdate is the single place where the loop advances: it takes the staged input
 * when it is due, counts played_ and copies new messages into log_. ensureFrame redraws screen_
 * only when it lags behind played_. stopped_ and quit_ end the loops, so code that advances
 * updates must test them before it goes on.
 */
#include "engine/play/player.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>

#include "engine/core/game.h"
#include "engine/core/idle.h"
#include "engine/core/player_options.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/dialog/runtime.h"
#include "engine/play/outputs.h"
#include "engine/play/use.h"
#include "engine/run/loop.h"
#include "engine/util/format.h"
#include "engine/widget/pointing.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"
#include "platform/sys/process.h"
#include "platform/sys/text.h"

namespace tolvane {

LocalTime DefaultPlayClock() {
  LocalTime t;
  t.Year = 2000;
  t.Month = 1;
  t.Day = 1;
  return t;
}

namespace {

std::string numberText(double v) {
  return shortestPlain(v);
}

std::string describe(const Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "not set";
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* i = std::get_if<long long>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return numberText(*d);
  if (const auto* s = std::get_if<std::string>(&v)) return Quote(*s);
  if (const auto* t = std::get_if<Text>(&v)) return Quote(t->String());
  if (std::holds_alternative<ValueList>(v)) return "a list";
  return "a map";
}

}  // namespace

// A number matches whichever way the game stores it: a wanted 3 fits the integer 3 and the double
// 3.0. Otherwise kinds do not mix, so a variable that is not set matches nothing, not even false
// or an empty string.
bool PlayValueMatches(const Value& v, const PlayValue& want) {
  switch (want.kind) {
    case PlayValue::Number:
      if (const auto* i = std::get_if<long long>(&v)) return double(*i) == want.number;
      if (const auto* d = std::get_if<double>(&v)) return *d == want.number;
      return false;
    case PlayValue::Bool:
      if (const auto* b = std::get_if<bool>(&v)) return *b == want.boolean;
      return false;
    case PlayValue::String:
      if (const auto* s = std::get_if<std::string>(&v)) return *s == want.text;
      if (const auto* t = std::get_if<Text>(&v)) return t->String() == want.text;
      return false;
  }
  return false;
}

namespace {

// Keeps the colour digits and drops the alpha, for expectations that did not name one.
std::string hex6(Color c) {
  return c.Hex().substr(0, 6);
}

// A bare file name has an empty parent, which stands for the current folder.
std::string parentOf(const std::string& path) {
  const std::string p = std::filesystem::path(path).parent_path().string();
  return p.empty() ? "." : p;
}

// The error_code form does not throw for a path that cannot be examined; such a path counts as no
// folder.
bool isDirectory(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// Swaps the ending: "shots/a.png" with ".diff.png" gives "shots/a.diff.png". A name that does not
// end in ".png" keeps all of itself, and the suffix is added.
std::string siblingPath(const std::string& path, const std::string& suffix) {
  std::string stem = path;
  if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".png") == 0)
    stem.resize(stem.size() - 4);
  return stem + suffix;
}

// The difference picture: differing pixels in full red, the rest the expected frame dimmed.
Image diffPicture(const Image& want, const Image& got) {
  // Both pictures must have the same size, since the loop reads want at the coordinates of got;
  // expectFrame compares the sizes first.
  Image d(got.Width(), got.Height());
  for (int y = 0; y < got.Height(); ++y) {
    for (int x = 0; x < got.Width(); ++x) {
      Color w = want.At(x, y);
      if (w == got.At(x, y)) {
        // Dividing the sum by 12 is the mean of three channels at a quarter of its brightness:
        // white gives 765 / 12 = 63, dark enough for the red to stand out.
        const uint8_t grey = static_cast<uint8_t>((w.R + w.G + w.B) / 12);
        d.Set(x, y, Color{grey, grey, grey, 255});
      } else {
        d.Set(x, y, Color{255, 0, 0, 255});
      }
    }
  }
  return d;
}

class player {
 public:
  // Keeps references, not copies, so the script, the builder and the options must outlive the
  // player.
  player(const PlayScript& s, const GameBuilder& build, const PlayOptions& opt)
      : s_(s), build_(build), opt_(opt) {}

  PlayResult run() {
    // Declared ahead of everything else so that it is in place when the builder runs and stays
    // until run returns.
    FixedClock clock(opt_.clock ? *opt_.clock : DefaultPlayClock());
    // Before the game exists: without a folder of its own a run would write the player's saves.
    if (opt_.saveDir.empty() && opt_.outDir.empty()) {
      auto dir = TempDir::Make("tolvane-play");
      if (!dir) {
        r_.failures.push_back(opt_.scriptName +
                              ": no folder for the run's saves: " + dir.error().Text());
        r_.setupFailed = true;
        return std::move(r_);
      }
      tempSaves_.emplace(std::move(*dir));
    }
    // An empty builder and one that returns null end in the same failure.
    r_.game = build_ ? build_() : nullptr;
    if (!r_.game) {
      r_.failures.push_back(opt_.scriptName + ": the game builder returned no game");
      return std::move(r_);
    }
    g_ = r_.game.get();
    // The save folder, the silent audio and the settings are all in place before prepareRun starts
    // the game.
    setUpSaves();
    // Nothing is heard headless: sounds are neither opened nor decoded.
    g_->Audio.noDevice = true;
    if (!opt_.settingsFile.empty()) StartFromSettings(*g_, opt_.settingsFile);
    if (auto err = prepareRun(*g_)) {
      // A game that does not start still reaches writeOutputs below, so its log and state can be
      // read afterwards.
      r_.failures.push_back(opt_.scriptName + ": the game does not start: " + err->Text());
    } else {
      e_ = std::make_unique<engine>(*g_);
      screen_ = Image(g_->Width, g_->Height);
      // Picks up what the game said while starting, so an "expect said" can find it too.
      syncLog();
      playLines();
    }
    r_.ticks = played_;
    writeOutputs();
    tempSaves_.reset();
    // The move is spelled out because a member is not moved on return by itself, and the result
    // owns the game through a unique_ptr, which cannot be copied.
    return std::move(r_);
  }

 private:
  const PlayScript& s_;
  const GameBuilder& build_;
  const PlayOptions& opt_;
  PlayResult r_;
  Game* g_ = nullptr;
  std::unique_ptr<engine> e_;
  Image screen_;
  // -1 means nothing is drawn yet. It is also one less than played_ at the start, so a frame asked
  // for before the first update takes a single draw.
  long long drawn_ = -1;  // the update the screen shows
  long long played_ = 0;  // updates run
  long long at_ = 0;      // where the previous line left off
  bool stopped_ = false;
  bool quit_ = false;
  bool untilHit_ = false;  // an idle reached --until before the game was idle
  // The pointer position of the latest update, repeated in later ones until a line moves it.
  int carryX_ = 0, carryY_ = 0;
  PadInput pad_;           // the controller as the script left it (no button pressed)
  long long lineEnd_ = 0;  // > 0: the line just played took updates up to this one

  // Input gathered for update stagedTick_.
  bool haveStaged_ = false;
  long long stagedTick_ = 0;
  FrameInput staged_;
  // 0 in these three means no such line yet; otherwise they hold script line numbers for the
  // conflict messages.
  int clickLine_ = 0;  // the line whose click fixed the pointer for the staged update
  int leftLine_ = 0, rightLine_ = 0;

  std::vector<std::string> log_;  // every message line of the run, oldest first
  // The mark up to which the game's messages have been copied; syncLog hands it back so that no
  // line is copied twice.
  uint64_t logSeen_ = 0;
  size_t saidFrom_ = 0;  // "expect said" looks from here on
  std::optional<TempDir> tempSaves_;
  // The first failure to write a frame. It ends further frame writing and is reported once, by
  // writeOutputs.
  std::optional<Error> frameWriteError_;

  // Never the game's own save directory: a test must not overwrite a player's saves.
  void setUpSaves() {
    if (!opt_.saveDir.empty()) {
      g_->SaveDir = opt_.saveDir;
    } else if (!opt_.outDir.empty()) {
      g_->SaveDir = JoinPath(opt_.outDir, "saves");
    } else {
      g_->SaveDir = tempSaves_->Path();
    }
  }

  std::string where(const PlayLine& l, long long tick) const {
    return opt_.scriptName + ":" + std::to_string(l.line) + ": tick " + std::to_string(tick) +
           ": " + ClipForMessage(l.text, 240) + ": ";
  }

  // Ends the run, unlike fail, which records a missed expectation and lets the script go on. It
  // only sets a flag, so the caller has to return after it.
  void stop(const PlayLine& l, long long tick, const std::string& why) {
    r_.failures.push_back(where(l, tick) + why);
    stopped_ = true;
  }

  void syncLog() {
    const GameView v = View(*g_);
    for (const LogMessage& line : v.LinesSince(logSeen_)) log_.push_back(line.Text);
    logSeen_ = v.LogMark();
  }

  void ensureFrame() {
    if (drawn_ == played_) return;
    // A window has drawn every earlier update, and a picture first fetched and found missing
    // shows as its placeholder for that one draw; after skipped draws, draw once more so the
    // frame is the one a window would show.
    const int draws = drawn_ == played_ - 1 ? 1 : 2;
    // With update 4 on the screen and 5 played this draws once; with 4 on the screen and 9 played
    // it draws twice.
    for (int i = 0; i < draws; ++i) {
      screen_.Fill(Color{});
      e_->Draw(screen_);
    }
    drawn_ = played_;
  }

  void runUpdate() {
    const long long t = played_ + 1;
    FrameInput in;
    if (haveStaged_ && stagedTick_ == t) {
      in = std::move(staged_);
      // The moved-from staged_ is not read again before stageFor gives it a fresh value.
      haveStaged_ = false;
    } else {
      // No line has input for this update: the pointer stays where it was and the stick keeps its
      // tilt, with no key, touch or button.
      in.MouseX = carryX_;
      in.MouseY = carryY_;
      in.Pad = pad_;
    }
    carryX_ = in.MouseX;
    carryY_ = in.MouseY;
    // Clicks on widgets hit what the last frame laid out (the dialog box's choice rows); a
    // finger, a controller button or a key can click as well as the mouse.
    const bool mayClick = in.LeftPressed || in.RightPressed || !in.Touches.empty() ||
                          !in.Pad.Pressed.empty() || !in.Keys.empty();
    // Has to come before the update, while the game is still in the state of the last played one.
    // Before the first update there is no earlier frame to click on.
    if (mayClick && played_ > 0) ensureFrame();
    auto res = opt_.update ? opt_.update(*e_, in) : e_->Update(in);
    // Counted even when the update returns an error, so messages and the tick total include the
    // one that ended the run.
    played_ = t;
    syncLog();
    if (res) {
      // Quitting is no failure by itself. playLines turns it into one when it happens on the way
      // to a line that is still to be played.
      if (res->Is(ErrTermination)) {
        quit_ = true;
      } else {
        r_.failures.push_back(opt_.scriptName + ": tick " + std::to_string(t) +
                              ": the game stopped with an error: " + res->Text());
        stopped_ = true;
      }
      return;
    }
    const bool keep = opt_.frames.count(t) > 0;
    if (keep || opt_.drawEveryUpdate) ensureFrame();
    if (keep) keepFrame(t);
    // Called last, so a frame due for this update has been drawn and kept by then.
    if (opt_.afterUpdate) opt_.afterUpdate(t, *g_);
  }

  // Written when taken, so a long run holds no more than one frame.
  void keepFrame(long long t) {
    if (!opt_.outDir.empty() && !frameWriteError_) {
      frameWriteError_ = MakeDirs(opt_.outDir, 0755);
      if (!frameWriteError_) {
        frameWriteError_ =
            WritePng(screen_, JoinPath(opt_.outDir, "frame-" + std::to_string(t) + ".png"));
      }
    }
    // Needs pixels of its own, because later draws go over screen_.
    if (opt_.keepFrames) r_.frames[t] = screen_.Clone();
  }

  bool pastUntil() const { return opt_.until > 0 && played_ >= opt_.until; }

  void noteUntil(int line) {
    r_.notes.push_back(opt_.scriptName + ": stopped at tick " + std::to_string(opt_.until) +
                       " (--until); lines from " + std::to_string(line) + " on were not played");
  }

  // May end early when the game stops or quits; callers test stopped_ and quit_ before relying on
  // tick t.
  void advanceTo(long long t) {
    while (played_ < t && !stopped_ && !quit_) runUpdate();
  }

  // "use" and "choose" count as events although they stage no input: they too must come before the
  // update of their tick.
  static bool isEvent(LineKind k) { return k != LineKind::Expect && k != LineKind::Idle; }

  // Ticks may repeat but not go back. Two events at tick 12 both find played_ at 11 and share one
  // staged input; an expectation at 12 then runs update 12, which consumes it, and a further event
  // written for tick 12 is refused.
  void playLines() {
    size_t i = 0;
    for (; i < s_.lines.size() && !stopped_ && !quit_; ++i) {
      const PlayLine& l = s_.lines[i];
      // With the previous line at tick 10, "+5" gives 15 and no tick gives 10.
      long long t = l.tickForm == TickForm::Absolute   ? l.tick
                    : l.tickForm == TickForm::Relative ? at_ + l.tick
                                                       : at_;
      if (isEvent(l.kind)) {
        // Only a line without a tick is pushed on: after an idle that ended at 10 it lands on 11,
        // while an event that names tick 10 itself is an error.
        if (l.tickForm == TickForm::Same && t <= played_) t = played_ + 1;
        if (t <= played_) {
          stop(l, t,
               "tick " + std::to_string(t) + " has already been played (the game is at tick " +
                   std::to_string(played_) + ")");
          break;
        }
      } else if (t < played_) {
        stop(l, t,
             "tick " + std::to_string(t) + " has already been played (the game is at tick " +
                 std::to_string(played_) + ")");
        break;
      }
      if (opt_.until > 0 && t > opt_.until) {
        noteUntil(l.line);
        break;
      }
      // An event at 12 needs update 11 done and 12 still to come; an expectation at 12 needs 12
      // done.
      advanceTo(isEvent(l.kind) ? t - 1 : t);
      if (stopped_) break;
      if (quit_) {
        stop(l, t, "the game quit at tick " + std::to_string(played_));
        break;
      }
      lineEnd_ = 0;
      playLine(l, t);
      // Most lines end at their own tick. A hold spans several updates and reports its end through
      // lineEnd_, and an idle ends wherever the game came to rest, so a following "+1" counts from
      // there.
      at_ = lineEnd_ > 0 ? lineEnd_ : l.kind == LineKind::Idle ? played_ : t;
      if (untilHit_) {
        noteUntil(l.line);
        return;
      }
    }
    if (stopped_ || quit_) return;
    // Input of the last lines is still waiting for its update here; without this step a script
    // ending in a click would never deliver it.
    if (haveStaged_) advanceTo(stagedTick_);
    if (opt_.until > 0) advanceTo(opt_.until);
  }

  void playLine(const PlayLine& l, long long t) {
    switch (l.kind) {
      case LineKind::Move:
        return stagePointer(l, t, l.x, l.y);
      case LineKind::Click:
        return stageClick(l, t, l.x, l.y);
      // The hotspot is looked up now, with the updates before t played, so the click goes to where
      // it is at that moment and not where it was when the script began.
      case LineKind::ClickHotspot: {
        const Hotspot* h = FindPointableHotspot(*g_, l.name);
        if (!h) {
          return stop(l, t,
                      "no hotspot " + Quote(l.name) + " in scene " + Quote(g_->CurrentScene()));
        }
        auto p = PointOnHotspot(*g_, *h);
        if (!p) return stop(l, t, "no point of hotspot " + Quote(l.name) + " takes a click");
        return stageClick(l, t, static_cast<int>(p->X), static_cast<int>(p->Y));
      }
      case LineKind::Key:
        stageFor(t);
        staged_.Keys.push_back(l.key);
        // Shift holds for the whole update, so one shifted key line shifts the other keys of that
        // update as well.
        staged_.Shift = staged_.Shift || l.shift;
        return;
      case LineKind::Tap:
      case LineKind::Hold:
        return touch(l, t);
      case LineKind::Pad:
        return padLine(l, t);
      case LineKind::Touch:
        stageFor(t);
        // Added in script order, so several phases of a finger can share one update.
        staged_.Touches.push_back({l.phase, l.x, l.y});
        return;
      case LineKind::Type:
        stageFor(t);
        staged_.Typed.insert(staged_.Typed.end(), l.typed.begin(), l.typed.end());
        return;
      case LineKind::Use:
        return use(l, t);
      case LineKind::Choose:
        return choose(l, t);
      case LineKind::Idle:
        return idle(l, t);
      case LineKind::Expect:
        return expect(l, t);
    }
  }

  void stageFor(long long t) {
    if (haveStaged_) return;  // always for t: earlier updates have been played
    haveStaged_ = true;
    stagedTick_ = t;
    staged_ = FrameInput{};
    staged_.MouseX = carryX_;
    staged_.MouseY = carryY_;
    staged_.Pad = pad_;
    clickLine_ = leftLine_ = rightLine_ = 0;
  }

  // An update has one pointer position. A later move may replace an earlier move, but once a click
  // is staged a different position stops the run, as it would shift the click: a click at (100,
  // 50) and a move to (200, 50) cannot share a tick.
  void stagePointer(const PlayLine& l, long long t, int x, int y) {
    stageFor(t);
    if (clickLine_ && (staged_.MouseX != x || staged_.MouseY != y)) {
      return stop(l, t,
                  "the click of line " + std::to_string(clickLine_) + " puts the pointer at (" +
                      std::to_string(staged_.MouseX) + ", " + std::to_string(staged_.MouseY) +
                      ") in this update; give this line a later tick (+1)");
    }
    staged_.MouseX = x;
    staged_.MouseY = y;
  }

  void stageClick(const PlayLine& l, long long t, int x, int y) {
    stagePointer(l, t, x, y);
    // stagePointer reports a conflict only through stopped_; without this test the click would be
    // staged after the failure.
    if (stopped_) return;
    // Each button has its own slot, so a left and a right click on the same point fit into one
    // update, but two left clicks do not.
    int& by = l.right ? rightLine_ : leftLine_;
    if (by) {
      return stop(l, t,
                  "line " + std::to_string(by) + " already clicks the " +
                      (l.right ? "right" : "left") +
                      " button in this update; give this line a later tick (+1)");
    }
    by = l.line;
    // From here on stagePointer holds the pointer to this position until the next staged update.
    clickLine_ = l.line;
    (l.right ? staged_.RightPressed : staged_.LeftPressed) = true;
  }

  // A finger: down and up in one update, or down, held still until its hold is a right click,
  // moved and lifted in the two updates after that.
  void touch(const PlayLine& l, long long t) {
    int x = l.x, y = l.y;
    if (!l.name.empty()) {
      const Hotspot* h = FindPointableHotspot(*g_, l.name);
      if (!h) {
        return stop(l, t, "no hotspot " + Quote(l.name) + " in scene " + Quote(g_->CurrentScene()));
      }
      auto p = PointOnHotspot(*g_, *h);
      if (!p) return stop(l, t, "no point of hotspot " + Quote(l.name) + " takes a touch");
      x = static_cast<int>(p->X);
      y = static_cast<int>(p->Y);
    }
    stageFor(t);
    // A tap or hold starts with a finger going down, so it must be the first touch of its update.
    if (!staged_.Touches.empty()) {
      return stop(l, t, "another touch is in this update; give this line a later tick (+1)");
    }
    staged_.Touches.push_back({TouchPhase::Down, x, y});
    if (l.kind == LineKind::Tap) {
      staged_.Touches.push_back({TouchPhase::Up, x, y});
      return;
    }
    // The finger goes down in update t. The next kHoldUpdates updates carry no touch event, which
    // is what holding still looks like; the move comes in the one after them and the lift in the
    // one after that.
    advanceTo(t + kHoldUpdates);
    if (stopped_ || quit_) return;
    stageFor(t + kHoldUpdates + 1);
    staged_.Touches.push_back({TouchPhase::Move, x + l.dx, y + l.dy});
    advanceTo(t + kHoldUpdates + 1);
    if (stopped_ || quit_) return;
    stageFor(t + kHoldUpdates + 2);
    staged_.Touches.push_back({TouchPhase::Up, x + l.dx, y + l.dy});
    advanceTo(t + kHoldUpdates + 2);
    // Lets the next line without a tick continue after the lift instead of at t, which is long
    // played.
    lineEnd_ = played_;
  }

  void padLine(const PlayLine& l, long long t) {
    if (l.pad == PadLine::Connect || l.pad == PadLine::Disconnect) {
      // A fresh PadInput also puts the stick back to rest, so no tilt survives replugging.
      pad_ = PadInput{.Connected = l.pad == PadLine::Connect};
    } else if (!pad_.Connected) {
      return stop(l, t, "no controller is plugged in (pad connect first)");
    } else if (l.pad == PadLine::Stick) {
      pad_.StickX = l.stickX;
      pad_.StickY = l.stickY;
    }
    stageFor(t);
    // Buttons pressed by earlier lines of this update are carried over the assignment, so pressing
    // a button and then moving the stick at one tick keeps both. They are not stored in pad_, so a
    // press lasts one update.
    const std::vector<PadButton> pressed = std::move(staged_.Pad.Pressed);
    staged_.Pad = pad_;
    staged_.Pad.Pressed = pressed;
    if (l.pad == PadLine::Button) staged_.Pad.Pressed.push_back(l.button);
  }

  // Acts on the game directly and not through input, so it first makes sure that the game is
  // waiting for the player in a scene. The first reason found goes into the message.
  void use(const PlayLine& l, long long t) {
    std::string busy = WhyBusy(*g_);
    if (busy.empty() && View(*g_).DialogOpen()) busy = "a dialog is open";
    if (busy.empty() && !g_->OnWorldStage()) busy = "the stage has no scene to act in";
    if (!busy.empty()) {
      return stop(l, t, "the game is not waiting for the player (" + busy + "); put idle before");
    }
    if (auto err = ApplyUse(*g_, l.what, l.name)) return stop(l, t, err->Text());
    syncLog();
  }

  void choose(const PlayLine& l, long long t) {
    const GameView v = View(*g_);
    if (!v.DialogOpen()) return stop(l, t, "no dialog is open");
    if (v.DialogAwaitsClick()) {
      return stop(l, t, "the dialog shows a line, not its choices (a left click moves on)");
    }
    // A second answer before the first one has been handled is refused.
    if (v.Queued() != 0) return stop(l, t, "a choice is already being answered; idle first");
    const std::vector<int> offered = v.OfferedChoices();
    const std::vector<std::string> texts = v.OfferedChoiceTexts();
    if (l.number > static_cast<int>(offered.size())) {
      std::string list;
      for (size_t k = 0; k < offered.size(); ++k) {
        list += (k ? ", " : "") + std::to_string(k + 1) + " " + Quote(texts[k]);
      }
      return stop(l, t,
                  std::to_string(offered.size()) + " choice" + (offered.size() == 1 ? "" : "s") +
                      " offered" + (list.empty() ? "" : ": " + list));
    }
    // The script counts the offered choices from 1, while the game wants the choice's own index:
    // if choices 0 and 2 are offered, "choose 2" picks index 2.
    pickChoice(*g_, offered[l.number - 1]);
  }

  void idle(const PlayLine& l, long long t) {
    // The limit counts updates run by this line: from tick 20 with a number of 10, the game may be
    // busy through tick 29 but must be at rest by tick 30. Rest is tested before the limit, so
    // coming to rest exactly at 30 passes.
    const long long limit = played_ + l.number;
    while (!stopped_ && !quit_) {
      const std::string busy = WhyBusy(*g_);
      if (busy.empty()) return;
      if (played_ >= limit) {
        return stop(l, t,
                    "still busy after " + std::to_string(l.number) + " updates, at tick " +
                        std::to_string(played_) + " (" + busy + ")");
      }
      // Tested after the limit, so an idle that reaches both at once is reported as timed out.
      if (pastUntil()) {
        untilHit_ = true;
        return;
      }
      runUpdate();
    }
    // If the loop ended through stopped_, runUpdate has already recorded the reason.
    if (quit_) stop(l, t, "the game quit at tick " + std::to_string(played_));
  }

  void fail(const PlayLine& l, long long t, const std::string& found) {
    ++r_.failedExpectations;
    r_.failures.push_back(where(l, t) + found);
  }

  void expect(const PlayLine& l, long long t) {
    ++r_.expectations;
    Game& g = *g_;
    switch (l.expect) {
      case ExpectKind::Scene:
        if (g.CurrentScene() != l.name) fail(l, t, "scene is " + Quote(g.CurrentScene()));
        return;
      case ExpectKind::Flag:
        if (!g.State.Flag(l.name)) fail(l, t, "not set");
        return;
      case ExpectKind::NoFlag:
        if (g.State.Flag(l.name)) fail(l, t, "set");
        return;
      case ExpectKind::Item:
      case ExpectKind::NoItem: {
        const bool has = g.Inventory.Has(l.name);
        if (has == (l.expect == ExpectKind::Item)) return;
        std::string items;
        for (const std::string& it : g.Inventory.Items()) items += (items.empty() ? "" : ", ") + it;
        fail(l, t,
             std::string(has ? "in" : "not in") + " the inventory (" +
                 (items.empty() ? "empty" : "holding " + items) + ")");
        return;
      }
      case ExpectKind::Var: {
        const Value v = g.State.Var(l.name);
        if (!PlayValueMatches(v, l.value)) fail(l, t, "is " + describe(v));
        return;
      }
      case ExpectKind::Said:
        return expectSaid(l, t);
      case ExpectKind::Ended:
        if (!View(g).Ended()) fail(l, t, "no end card");
        return;
      case ExpectKind::Pixel: {
        // Updates are not drawn as a rule, so the screen may show an older one.
        ensureFrame();
        if (l.x < 0 || l.y < 0 || l.x >= screen_.Width() || l.y >= screen_.Height()) {
          fail(l, t,
               "outside the " + std::to_string(screen_.Width()) + "x" +
                   std::to_string(screen_.Height()) + " frame");
          return;
        }
        const Color c = screen_.At(l.x, l.y);
        const bool same =
            l.withAlpha ? c == l.color : c.R == l.color.R && c.G == l.color.G && c.B == l.color.B;
        if (!same) fail(l, t, "is " + (l.withAlpha ? c.Hex() : hex6(c)));
        return;
      }
      case ExpectKind::Frame:
        return expectFrame(l, t);
      case ExpectKind::At: {
        // Each axis is checked on its own: with a tolerance of 2 around 100, an X from 98 to 102
        // passes. The test is written as "not within", so a position that is not a number fails as
        // well.
        const std::optional<Point> at = View(g).CharacterAt(l.name);
        if (!at) {
          fail(l, t, "not placed");
        } else if (!(std::abs(at->X - l.x) <= l.tolerance &&
                     std::abs(at->Y - l.y) <= l.tolerance)) {
          fail(l, t, Sprintf("stands at (%v, %v)", {at->X, at->Y}));
        }
        return;
      }
    }
  }

  // Searches for a piece of text, not a whole line. A match moves saidFrom_ just behind it, so
  // several of these lines check an order of speech and one message cannot satisfy two of them. A
  // failure leaves saidFrom_ alone, and the next one searches the same lines again.
  void expectSaid(const PlayLine& l, long long t) {
    for (size_t k = saidFrom_; k < log_.size(); ++k) {
      if (log_[k].find(l.what) != std::string::npos) {
        saidFrom_ = k + 1;
        return;
      }
    }
    if (saidFrom_ == log_.size()) {
      fail(l, t, "nothing said since the previous expect said");
      return;
    }
    // The latest few lines are enough to see what happened instead.
    const size_t first = std::max(saidFrom_, log_.size() > 5 ? log_.size() - 5 : 0);
    std::string seen;
    for (size_t k = first; k < log_.size(); ++k)
      seen += (seen.empty() ? "" : ", ") + Quote(log_[k]);
    fail(l, t, "said instead: " + std::string(first > saidFrom_ ? "..., " : "") + seen);
  }

  void expectFrame(const PlayLine& l, long long t) {
    ensureFrame();
    const std::filesystem::path rel(l.what);
    const std::string path = rel.is_absolute() || opt_.baseDir.empty()
                                 ? l.what
                                 : (std::filesystem::path(opt_.baseDir) / rel).string();
    auto bytes = ReadGameFile(path);
    // The pictures go beside the expected one only where a picture may be: a readable file, or a
    // missing one in a folder (the first run of a new expectation); else into --out, or nowhere.
    std::string stem;
    if (bytes || (Is(bytes.error(), ErrNotExist) && isDirectory(parentOf(path)))) {
      stem = path;
    } else if (!opt_.outDir.empty()) {
      stem = JoinPath(opt_.outDir, std::filesystem::path(path).filename().string());
    }
    const std::string actual = stem.empty() ? "" : siblingPath(stem, ".actual.png");
    // Writes the frame and returns the end of the failure message. Only failing paths call it, so
    // a matching frame leaves no file behind.
    auto keepActual = [&]() -> std::string {
      if (actual.empty()) return "; the frame is not written (give --out to keep it)";
      // Only a stem inside outDir may lack its folder, since outDir need not exist yet; beside the
      // expected picture the folder is known to be there.
      if (!opt_.outDir.empty() && stem != path) {
        if (auto err = MakeDirs(opt_.outDir, 0755))
          return "; writing the frame failed: " + err->Text();
      }
      if (auto err = WritePng(screen_, actual)) return "; writing the frame failed: " + err->Text();
      return "; this frame is in " + actual;
    };
    if (!bytes)
      return fail(l, t, "cannot read " + path + ": " + bytes.error().Text() + keepActual());
    auto want = DecodePicture(*bytes);
    if (!want) return fail(l, t, path + ": " + want.error().Text() + keepActual());
    // The row comparison below reads a full screen row from both pictures, so the sizes must agree
    // first.
    if (want->Width() != screen_.Width() || want->Height() != screen_.Height()) {
      return fail(l, t,
                  "the picture is " + std::to_string(want->Width()) + "x" +
                      std::to_string(want->Height()) + ", the frame " +
                      std::to_string(screen_.Width()) + "x" + std::to_string(screen_.Height()) +
                      keepActual());
    }
    long long diff = 0;
    int fx = 0, fy = 0;
    const size_t rowBytes = static_cast<size_t>(screen_.Width()) * 4;
    for (int y = 0; y < screen_.Height(); ++y) {
      // Equal rows are passed over whole, so only rows with a difference are compared pixel by
      // pixel.
      if (std::memcmp(want->Row(y), screen_.Row(y), rowBytes) == 0) continue;
      for (int x = 0; x < screen_.Width(); ++x) {
        if (want->At(x, y) == screen_.At(x, y)) continue;
        // Rows go from the top and pixels from the left, so this keeps the topmost difference, and
        // the leftmost one in its row.
        if (diff++ == 0) fx = x, fy = y;
      }
    }
    if (diff == 0) return;
    std::string msg = std::to_string(diff) + " pixels differ, the first at (" + std::to_string(fx) +
                      ", " + std::to_string(fy) + "): " + screen_.At(fx, fy).Hex() +
                      " instead of " + want->At(fx, fy).Hex() + keepActual();
    // stem is not empty here: the expected picture was read, so it equals path.
    const std::string diffPath = siblingPath(stem, ".diff.png");
    // A difference picture that cannot be written is just not mentioned; the failure itself is
    // still recorded.
    if (!WritePng(diffPicture(*want, screen_), diffPath)) msg += ", the difference in " + diffPath;
    fail(l, t, msg);
  }

  void writeOutputs() {
    if (opt_.outDir.empty() || !g_) return;
    // A frame that could not be written is reported in place of writing the log and the state, so
    // one bad folder gives one message.
    std::optional<Error> err = frameWriteError_;
    if (!err) err = WriteRunOutputs(*g_, opt_.outDir);
    if (err)
      r_.failures.push_back(opt_.scriptName + ": writing " + opt_.outDir + ": " + err->Text());
  }
};

}  // namespace

// A player serves a single run, since run moves its result out; each call therefore makes a new
// one.
PlayResult Play(const PlayScript& script, const GameBuilder& build, const PlayOptions& opt) {
  return player(script, build, opt).run();
}

}  // namespace tolvane
