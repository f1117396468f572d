/*
 * Appends a line, counts it, then trims from the front, so trimmed lines stay counted.
 */
#include "engine/state/message_log.h"

namespace tolvane {

void MessageLog::Append(LogMessage m, int maxLines) {
  lines.push_back(std::move(m));
  ++appended;
  // A limit of 0 has to be ruled out first, or the erase would empty the log.
  if (maxLines > 0 && lines.size() > static_cast<size_t>(maxLines)) {
    lines.erase(lines.begin(), lines.end() - maxLines);
  }
}

}  // namespace tolvane
