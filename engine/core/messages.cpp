/*
 * Passes the game's messages to the log in its runtime state; the three Log methods share
 * appendLog, which hands over the game's line limit at each append.
 */
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/state/message_log.h"

namespace tolvane {

void Game::LogAction(const std::string& text) {
  // Qualified because inside the class the plain name means this method.
  appendLog(*this, LogMessage{.Speaker = "", .Text = text, .Kind = tolvane::LogAction});
}

void Game::LogResponse(const std::string& speaker, const std::string& text) {
  appendLog(*this, LogMessage{.Speaker = speaker, .Text = text, .Kind = tolvane::LogResponse});
}

void Game::LogSystem(const std::string& text) {
  appendLog(*this, LogMessage{.Speaker = "", .Text = text, .Kind = tolvane::LogSystem});
}

const std::vector<LogMessage>& Game::Messages() const {
  return rt().log.lines;
}

void appendLog(Game& g, LogMessage m) {
  g.rt().log.Append(std::move(m), g.MaxLogLines);
}

}  // namespace tolvane
