// The headless modes Main dispatches to. Each gets the program name (for messages) and the
// arguments after its flag, and returns the process exit status.
#pragma once

#include <string>
#include <vector>

#include "engine/app/main.h"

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

// Writes "PROGRAM: MESSAGE" and a hint at --help to standard error; returns 2.
int UsageError(const CommandArgs& a, const std::string& message);

}  // namespace tolvane
