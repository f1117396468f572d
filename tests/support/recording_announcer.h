// An announcer for tests: records what the engine hands to the platform, and speaks as long as
// the test says. Installed for its lifetime.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/announce.h"

namespace tolvane::testsupport {

class RecordingAnnouncer final : public Announcer {
 public:
  RecordingAnnouncer() { SetDefaultAnnouncer(this); }
  ~RecordingAnnouncer() override { SetDefaultAnnouncer(nullptr); }
  RecordingAnnouncer(const RecordingAnnouncer&) = delete;
  RecordingAnnouncer& operator=(const RecordingAnnouncer&) = delete;

  void Announce(std::string_view text, bool speak) override {
    said.emplace_back(text);
    spoken += speak ? 1 : 0;
  }
  bool Speaking() override { return speaking; }
  void StopSpeaking() override { speaking = false; }

  std::vector<std::string> said;
  int spoken = 0;
  bool speaking = false;
};

}  // namespace tolvane::testsupport
