// Text for players who do not read the screen: the lines said, the hover line, the choices and
// the options go to the platform as text (an aria-live region in the page) and, when asked, are
// read aloud (the browser's speech synthesis, speech-dispatcher on the desktop). Speech is
// optional everywhere: without a speech service the game runs silent and says so once.
#pragma once

#include <string>
#include <string_view>

namespace tolvane {

class Announcer {
 public:
  virtual ~Announcer() = default;
  // A new text replaces the one being read; speak false only hands the text on.
  virtual void Announce(std::string_view text, bool speak) = 0;
  // Whether a text given with speak is still being read.
  virtual bool Speaking() = 0;
  virtual void StopSpeaking() = 0;
};

// The page's region and speech in the web build, speech-dispatcher loaded at run time on the
// desktop, unless a test installed another. The pointer is not owned.
Announcer& DefaultAnnouncer();
void SetDefaultAnnouncer(Announcer* a);  // nullptr restores the platform's own

// The library speech-dispatcher is loaded from; a test points it at a missing one.
extern std::string SpeechLibrary;

}  // namespace tolvane
