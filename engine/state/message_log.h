// The message log: the player's action lines, spoken lines and system lines, oldest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

enum LogKind : int {
  LogAction = 0,
  LogResponse = 1,
  LogSystem = 2,
};

struct LogMessage {
  std::string Speaker;
  std::string Text;
  LogKind Kind = LogAction;
  friend bool operator==(const LogMessage&, const LogMessage&) = default;
};

struct MessageLog {
  std::vector<LogMessage> lines;
  // Every line ever appended, trimmed ones included: lets a reader find the lines new to it.
  uint64_t appended = 0;

  // Keeps at most maxLines (0 or less: unlimited), dropping the oldest.
  void Append(LogMessage m, int maxLines);
};

}  // namespace tolvane
