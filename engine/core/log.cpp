/*
 * Writes debug lines to standard error while the switch is on, and keeps the game's message list,
 * which the three Log methods fill through appendLog.
 */
#include "engine/core/log.h"

#include "engine/core/game.h"
#include "platform/sys/system.h"

namespace tolvane {

bool DebugLog = false;

void logf(std::string_view format, const std::vector<FmtArg>& args) {
  if (!DebugLog) return;
  // One write, so other output to standard error cannot split the line.
  WriteStderr("[tolvane] " + Sprintf(format, args) + "\n");
}

void Game::LogAction(const std::string& text) {
  appendLog(LogMessage{.Speaker = "", .Text = text, .Kind = tolvane::LogAction});
}

void Game::LogResponse(const std::string& speaker, const std::string& text) {
  appendLog(LogMessage{.Speaker = speaker, .Text = text, .Kind = tolvane::LogResponse});
}

void Game::LogSystem(const std::string& text) {
  appendLog(LogMessage{.Speaker = "", .Text = text, .Kind = tolvane::LogSystem});
}

void Game::appendLog(LogMessage m) {
  messages.push_back(std::move(m));
  // Counts on through the trimming below, so it can exceed the size of the list.
  ++messagesAppended;
  // Zero or less means no limit. With a limit of 3, a fourth message pushes out the oldest.
  if (MaxLogLines > 0 && messages.size() > static_cast<size_t>(MaxLogLines)) {
    messages.erase(messages.begin(), messages.end() - MaxLogLines);
  }
}

}  // namespace tolvane
