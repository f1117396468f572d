// The headless modes Main dispatches to. Each gets the program name (for messages) and the
// arguments after its flag, and returns the process exit status.
#pragma once

#include <string>
#include <vector>

#include "engine/app/main.h"
#include "engine/play/player.h"
#include "engine/play/script.h"

namespace tolvane {

struct CommandArgs {
  std::string program;            // base name of argv[0], for messages
  std::vector<std::string> args;  // after the mode's flag
};

int PlayCommand(const CommandArgs& a, const GameBuilder& build);
int RecordCommand(const CommandArgs& a, const GameBuilder& build);
int CheckCommand(const CommandArgs& a, const GameBuilder& build);
int ExploreCommand(const CommandArgs& a, const GameBuilder& build);
int TextsCommand(const CommandArgs& a, const GameBuilder& build);
int CheckSavesCommand(const CommandArgs& a, const GameBuilder& build);
int GotoCommand(const CommandArgs& a, const GameBuilder& build);

// Reads and parses a play script, setting the options that follow from its path; nonzero: the
// exit status, the reason already on standard error.
int ReadPlayScript(const CommandArgs& a, const std::string& path, PlayScript& script,
                   PlayOptions& opt);
// Plays a parsed script headless as --play does (a "goto" first line included) and returns
// --play's exit status.
int PlayParsed(const CommandArgs& a, const GameBuilder& build, PlayScript script,
               const PlayOptions& opt);
// Puts the shortest route to the script's goto facts before its lines; the script's absolute
// ticks then count from where the route ends. print: the route goes to standard output too.
// Nonzero: why not, already said on standard error (1: no route, 2: the facts do not parse).
int PrependRoute(const CommandArgs& a, const GameBuilder& build, PlayScript& script, bool print);

// A whole number from 1, as --jobs and --max-states take.
bool ParseCount(const std::string& s, int& out);

// Writes "PROGRAM: MESSAGE" and a hint at --help to standard error; returns 2.
int UsageError(const CommandArgs& a, const std::string& message);

}  // namespace tolvane
