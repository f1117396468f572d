// What a headless run leaves behind for a person or a test to read: the message log and the state.
#pragma once

#include <optional>
#include <string>

#include "platform/sys/error.h"

namespace tolvane {

class Game;

// The message log, one line per message: kind, speaker, text separated by tabs.
std::string LogText(const Game& g);
// Scene, stage, flags, variables, inventory with the selection, character positions, end card,
// as indented JSON with sorted keys, so two runs compare as text.
std::string StateJson(const Game& g);
// Writes DIR/log.txt and DIR/state.json, creating DIR.
std::optional<Error> WriteRunOutputs(const Game& g, const std::string& dir);

}  // namespace tolvane
