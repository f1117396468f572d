#include "platform/sys/announce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tolvane {
namespace {

// Where speech-dispatcher is missing the game goes on silent, and says so once, not per line.
TEST(Announce, WithoutASpeechServiceSpeechIsOffWithOneLine) {
  SpeechLibrary = "libtolvane-no-such-speech.so.9";
  ::testing::internal::CaptureStderr();
  Announcer& a = DefaultAnnouncer();
  a.Announce("first line", true);
  a.Announce("second line", true);
  EXPECT_FALSE(a.Speaking());
  a.StopSpeaking();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("speech is off"), std::string::npos) << err;
}

}  // namespace
}  // namespace tolvane
