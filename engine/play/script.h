// The play script language: one line per event or expectation, read by `GAME --play`.
//
//   [TICK] EVENT ARGS...    TICK: 120 (absolute update number, from 1), +30 (after the
//                           previous line), or nothing (where the previous line left off)
//   move X Y | click left|right X Y | click left|right @HOTSPOT | key [Shift+]NAME | type TEXT
//   tap X Y | tap @HOTSPOT          a finger down and up in one update
//   hold X Y DX DY | hold @HOTSPOT DX DY   a finger held still until it is a right click, then
//                                   moved by DX DY and lifted (the line takes kHoldUpdates + 2)
//   touch down|move|up X Y          one step of a finger, as a recorded session has it
//   pad a|b|x|y|back|start|lb|rb | pad stick SX SY | pad connect | pad disconnect
//                                   a controller: a button pressed, the left stick held at
//                                   SX SY (-1 to 1) from then on, plugged in or pulled out
//   use VERB|ITEM HOTSPOT | choose N | idle [LIMIT]
//   expect scene|flag|no-flag|item|no-item NAME | expect var NAME VALUE | expect said "TEXT"
//   expect ended | expect pixel X Y RRGGBB[AA] | expect frame FILE.png
//   expect at CHARACTER X Y [TOLERANCE]   (its feet; tolerance in pixels per axis, 0.5 if none)
//   goto FACT,FACT,...   (first line only: start where the facts hold, as GAME --goto finds)
//
// "#" starts a comment outside quotes; "type" takes the rest of its line as typed, "#" included.
// Parsing is a pure function of the text, so it can be fuzzed and reused without a game.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/window/backend.h"
#include "platform/window/key.h"

namespace tolvane {

enum class TickForm { Same, Absolute, Relative };

enum class LineKind {
  Move,
  Click,
  ClickHotspot,
  Key,
  Type,
  Use,
  Choose,
  Idle,
  Expect,
  Tap,
  Hold,
  Pad,
  Touch
};

enum class PadLine { Button, Stick, Connect, Disconnect };

enum class ExpectKind { Scene, Flag, NoFlag, Item, NoItem, Var, Said, Ended, Pixel, Frame, At };

// The value of "expect var": a quoted string, a number, true/false, or a bare word (a string).
struct PlayValue {
  enum Kind { String, Number, Bool } kind = String;
  std::string text;  // String: the text
  double number = 0;
  bool boolean = false;
};

// A value as "expect var" reads it; quoted: it was written in double quotes.
PlayValue ParsePlayValue(std::string_view text, bool quoted);

struct PlayLine {
  int line = 0;      // 1-based line number in the script
  std::string text;  // the line as written, without its tick and comment, for messages
  TickForm tickForm = TickForm::Same;
  int tick = 0;  // Absolute: the update; Relative: updates after the previous line
  LineKind kind = LineKind::Move;

  bool right = false;  // Click, ClickHotspot: the right button
  int x = 0, y = 0;    // Move, Click, Expect Pixel
  std::string name;    // ClickHotspot, Use: the hotspot; Expect: the flag, item, scene, var
  std::string what;    // Use: the verb or item; Expect Said: the text; Expect Frame: the path
  Key key = Key::Unknown;
  std::vector<char32_t> typed;
  int number = 0;  // Choose: 1-based choice; Idle: the limit in updates
  ExpectKind expect = ExpectKind::Scene;
  PlayValue value;         // Expect Var
  Color color;             // Expect Pixel
  bool withAlpha = false;  // Expect Pixel: the alpha channel was given and is compared too
  double tolerance = 0.5;  // Expect At: how far off each coordinate may be
  bool shift = false;      // Key: with Shift held
  int dx = 0, dy = 0;      // Hold: where the finger is lifted, from where it was pressed
  TouchPhase phase = TouchPhase::Down;  // Touch
  PadLine pad = PadLine::Button;
  PadButton button = PadButton::A;
  double stickX = 0, stickY = 0;  // Pad Stick
};

struct PlayScript {
  std::vector<PlayLine> lines;
  // "goto WHERE" as the first line: the lines play from the end of the shortest route to where
  // the facts hold (found by whoever runs the script; Play itself does not look).
  std::string gotoWhere;
  int gotoLine = 0;
};

struct PlayScriptError {
  int line = 0;
  std::string message;
  std::string Text() const { return "line " + std::to_string(line) + ": " + message; }
};

struct ParsedPlayScript {
  PlayScript script;
  std::optional<PlayScriptError> error;  // set: the script does not parse; script is then empty
  // Parsed anyway: a last line without a newline that does not parse is left out, since that is
  // how a file cut short ends.
  std::vector<PlayScriptError> warnings;
  bool ok() const { return !error; }
};

// Input quoted in a message: at most max bytes (whole UTF-8 characters), "..." when cut.
std::string ClipForMessage(std::string_view s, size_t max = 80);

// The limit of "idle" without an argument, in updates (ten seconds).
inline constexpr int kDefaultIdleLimit = 600;

ParsedPlayScript ParsePlayScript(std::string_view text);

}  // namespace tolvane
