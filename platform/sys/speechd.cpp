// The desktop's speech: speech-dispatcher, loaded when speech is first asked for, so that the
// game runs where it is missing. Its header gives the types only.
#include <dlfcn.h>

#include <atomic>
#include <string>

#include "platform/sys/announce.h"
#include "platform/sys/system.h"

extern "C" {
#include <speech-dispatcher/libspeechd.h>
}

namespace tolvane {

std::string SpeechLibrary = "libspeechd.so.2";

namespace {

struct speechd {
  decltype(&::spd_open) open = nullptr;
  decltype(&::spd_say) say = nullptr;
  decltype(&::spd_cancel) cancel = nullptr;
  decltype(&::spd_set_notification_on) notify = nullptr;
};

// Written by the library's own thread, read by the game's.
std::atomic<int> spokenId{-1};
std::atomic<int> sayingId{-1};

void finished(size_t msgId, size_t, SPDNotificationType) {
  spokenId.store(static_cast<int>(msgId));
}

class speechdAnnouncer final : public Announcer {
 public:
  void Announce(std::string_view text, bool speak) override {
    if (!speak || !ready()) return;
    fns_.cancel(conn_);
    const int id = fns_.say(conn_, SPD_TEXT, std::string(text).c_str());
    sayingId.store(id);
  }

  bool Speaking() override {
    const int id = sayingId.load();
    return conn_ && id >= 0 && spokenId.load() < id;
  }

  void StopSpeaking() override {
    if (conn_) fns_.cancel(conn_);
    sayingId.store(-1);
  }

 private:
  // Tried once: a missing library or service is said once and speech stays off.
  bool ready() {
    if (tried_) return conn_ != nullptr;
    tried_ = true;
    std::string why = open();
    if (!why.empty()) WriteStderr("[tolvane] speech is off: " + why + "\n");
    return conn_ != nullptr;
  }

  std::string open() {
    void* lib = dlopen(SpeechLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      const char* why = dlerror();
      return why ? why : SpeechLibrary + " cannot be loaded";
    }
    fns_.open = reinterpret_cast<decltype(fns_.open)>(dlsym(lib, "spd_open"));
    fns_.say = reinterpret_cast<decltype(fns_.say)>(dlsym(lib, "spd_say"));
    fns_.cancel = reinterpret_cast<decltype(fns_.cancel)>(dlsym(lib, "spd_cancel"));
    fns_.notify = reinterpret_cast<decltype(fns_.notify)>(dlsym(lib, "spd_set_notification_on"));
    if (!fns_.open || !fns_.say || !fns_.cancel || !fns_.notify) {
      return SpeechLibrary + " lacks a function it should have";
    }
    SPDConnection* c = fns_.open("tolvane", "main", nullptr, SPD_MODE_THREADED);
    if (c == nullptr) return "no speech-dispatcher service answers";
    c->callback_end = finished;
    c->callback_cancel = finished;
    fns_.notify(c, SPD_END);
    fns_.notify(c, SPD_CANCEL);
    conn_ = c;
    return "";
  }

  speechd fns_;
  SPDConnection* conn_ = nullptr;
  bool tried_ = false;
};

}  // namespace

Announcer& platformAnnouncer() {
  static speechdAnnouncer a;
  return a;
}

}  // namespace tolvane
