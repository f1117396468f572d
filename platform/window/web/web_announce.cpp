// The page's side of the announcer: a polite aria-live region of its own (made here, so the page
// needs no markup for it) and, when asked, the browser's speech synthesis.
#include <emscripten.h>

#include <string>

#include "platform/sys/announce.h"

namespace tolvane {

std::string SpeechLibrary;

namespace {

EM_JS(void, webAnnounce, (const char* text, int speak), {
  // Outside a page (the checks run in node) there is nobody to tell.
  if (typeof document == "undefined") return;
  var s = UTF8ToString(text);
  var region = document.getElementById("tolvane-announce");
  if (!region) {
    region = document.createElement("div");
    region.id = "tolvane-announce";
    region.setAttribute("aria-live", "polite");
    region.setAttribute("role", "status");
    // Read by screen readers, never seen.
    region.style.cssText = "position:absolute;width:1px;height:1px;overflow:hidden;" +
                           "clip:rect(0 0 0 0);white-space:nowrap;";
    document.body.appendChild(region);
  }
  region.textContent = s;
  if (speak && window.speechSynthesis && window.SpeechSynthesisUtterance) {
    window.speechSynthesis.cancel();
    window.speechSynthesis.speak(new SpeechSynthesisUtterance(s));
  }
});

EM_JS(int, webSpeaking, (), {
  if (typeof window == "undefined") return 0;
  return window.speechSynthesis && window.speechSynthesis.speaking ? 1 : 0;
});

EM_JS(void, webStopSpeaking, (), {
  if (typeof window != "undefined" && window.speechSynthesis) window.speechSynthesis.cancel();
});

class pageAnnouncer final : public Announcer {
 public:
  void Announce(std::string_view text, bool speak) override {
    webAnnounce(std::string(text).c_str(), speak ? 1 : 0);
  }
  bool Speaking() override { return webSpeaking() != 0; }
  void StopSpeaking() override { webStopSpeaking(); }
};

}  // namespace

Announcer& platformAnnouncer() {
  static pageAnnouncer a;
  return a;
}

}  // namespace tolvane
