// Plays Bögrevár headless from an input script, for checking a whole story in CI.
//
// Script: one event per line, "<tick> <event> [args]", ticks counted in updates from 1, "#"
// starts a comment. Events: "move X Y", "click left|right X Y" (moves, then presses),
// "key NAME" (F1, F5, F9, Enter, Escape, Backspace, letters, ...), "type TEXT" (typed
// characters, the rest of the line after one space).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/tolvane.h"

namespace bogrevar {

struct PlayScript {
  std::map<int, tolvane::FrameInput> inputs;  // by tick; the cursor carries over between ticks
  int lastTick = 0;
};

// Parses a script; errors name the line ("line 3: unknown event \"jump\"").
tolvane::Result<PlayScript> ParsePlayScript(const std::string& text);

struct PlayOptions {
  int until = 0;         // 0: stop when the end card shows
  std::set<int> frames;  // ticks whose frame is kept
  std::string outDir;    // empty: write nothing
  int maxTicks = 60 * 60 * 10;
  std::string saveDir;  // empty: the game's default ("saves" in the working directory)
  // Called after every update and its draw, with the tick and the frame just drawn.
  std::function<void(int tick, tolvane::Game& g, const tolvane::Image& frame)> afterTick;
};

struct PlayResult {
  int ticks = 0;                         // updates run
  std::map<int, tolvane::Image> frames;  // the asked-for frames
  std::unique_ptr<tolvane::Game> game;   // the game as the run left it
};

// Runs the real game (Build) with the embedded pictures; writes DIR/frame-<tick>.png,
// DIR/log.txt and DIR/state.json when outDir is set, also when the run fails (no end card, an
// engine error), so a failed run can be looked at.
tolvane::Result<PlayResult> Play(const PlayScript& script, const PlayOptions& opt);

// The message log, one line per message: kind, speaker, text separated by tabs.
std::string LogText(const tolvane::Game& g);
// Scene, stage, flags, variables, inventory with the selection, character positions, end card.
std::string StateJson(const tolvane::Game& g);

// Makes the process ready to play the demo: asset tree, languages, font.
void InitDemoProcess();

}  // namespace bogrevar
