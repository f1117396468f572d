#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/sys/files.h"

namespace tolvane {
namespace {

using namespace std::chrono_literals;

constexpr int kFrame = 4;

std::vector<uint8_t> fixture(const std::string& name) {
  auto r = ReadFile(std::string(TOLVANE_TEST_DATA) + "/platform/" + name);
  EXPECT_TRUE(r.ok()) << name;
  return r.ok() ? *r : std::vector<uint8_t>{};
}

// Polls until the player stops; the deadline only guards against hanging.
bool stopsWithin(const AudioPlayerHandle& p, std::chrono::seconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (!p.IsPlaying()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return !p.IsPlaying();
}

class AudioTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // ctest sets it; a bare run of the binary too
    auto c = AudioContext::Create(AudioSampleRate);
    ASSERT_TRUE(c.ok()) << c.error().Text();
    ctx = *c;
  }
  std::shared_ptr<const std::vector<uint8_t>> decoded(const std::string& path,
                                                      const std::string& file) {
    auto r = ctx->DecodeBytes(path, fixture(file), AudioSampleRate);
    EXPECT_TRUE(r.ok()) << r.error().Text();
    return std::make_shared<const std::vector<uint8_t>>(r.ok() ? *r : std::vector<uint8_t>{});
  }
  AudioContext* ctx = nullptr;
};

TEST_F(AudioTest, CurrentIsTheCreatedContext) {
  EXPECT_EQ(AudioContext::Current(), ctx);
  auto again = AudioContext::Create(AudioSampleRate);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, ctx);
}

// Each fixture holds 0.25 s: 12000 frames at 48 kHz.
TEST_F(AudioTest, DecodesEachFormatToS16Stereo48k) {
  struct Case {
    const char* path;
    const char* file;
    int minFrames, maxFrames;
  } cases[] = {
      {"sfx/tone.wav", "tone.wav", 11990, 12010},  // 44.1 kHz mono, resampled and widened
      {"sfx/tone.ogg", "tone.ogg", 11990, 12010},
      {"sfx/tone.mp3", "tone.mp3", 11990, 12000 + 3 * 1152},  // MP3 adds encoder delay and padding
      {"music/Theme.OGG", "music.OGG", 11990, 12010},
      {"X.Wav", "tone.wav", 11990, 12010},
  };
  for (const Case& c : cases) {
    auto r = ctx->DecodeBytes(c.path, fixture(c.file), AudioSampleRate);
    ASSERT_TRUE(r.ok()) << c.path << ": " << r.error().Text();
    ASSERT_EQ(r->size() % kFrame, 0u) << c.path;
    const int frames = static_cast<int>(r->size() / kFrame);
    EXPECT_GE(frames, c.minFrames) << c.path;
    EXPECT_LE(frames, c.maxFrames) << c.path;
    // A 440 Hz tone at half volume: loud somewhere, and (mono sources) the same in both ears.
    int peak = 0;
    bool sameChannels = true;
    for (size_t i = 0; i + 3 < r->size(); i += kFrame) {
      int16_t l, rr;
      std::memcpy(&l, r->data() + i, 2);
      std::memcpy(&rr, r->data() + i + 2, 2);
      peak = std::max(peak, std::abs(int(l)));
      sameChannels = sameChannels && std::abs(l - rr) <= 1;
    }
    EXPECT_GT(peak, 8000) << c.path;
    EXPECT_LT(peak, 24000) << c.path;
    EXPECT_TRUE(sameChannels) << c.path;
  }
}

TEST_F(AudioTest, ExtensionChoosesTheDecoder) {
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"music/theme.flac", "unsupported audio extension \".flac\""},
      {"music/theme.FLAC", "unsupported audio extension \".FLAC\""},
      {"music/theme", "unsupported audio extension \"\""},
      {"music.v2/theme", "unsupported audio extension \"\""},
      {"music/theme.ogg.bak", "unsupported audio extension \".bak\""},
  };
  for (const Case& c : cases) {
    auto b = ctx->DecodeBytes(c.path, fixture("tone.ogg"), AudioSampleRate);
    ASSERT_FALSE(b.ok()) << c.path;
    EXPECT_EQ(b.error().Text(), c.want);
    auto s = ctx->DecodeStream(c.path, fixture("tone.ogg"), AudioSampleRate);
    ASSERT_FALSE(s.ok()) << c.path;
    EXPECT_EQ(s.error().Text(), c.want);
  }
  // Data of another format under a known extension is what that decoder refuses.
  EXPECT_FALSE(ctx->DecodeBytes("x.wav", fixture("tone.ogg"), AudioSampleRate).ok());
  EXPECT_FALSE(ctx->DecodeBytes("x.ogg", fixture("tone.mp3"), AudioSampleRate).ok());
  EXPECT_FALSE(ctx->DecodeStream("x.mp3", fixture("tone.wav"), AudioSampleRate).ok());
  EXPECT_FALSE(ctx->DecodeBytes("x.ogg", fixture("broken.txt"), AudioSampleRate).ok());
  EXPECT_FALSE(ctx->DecodeStream("x.ogg", {}, AudioSampleRate).ok());
}

TEST_F(AudioTest, StreamsKnowTheirLength) {
  for (auto [path, file] : {std::pair{"a.ogg", "tone.ogg"},
                            {"b.OGG", "music.OGG"},
                            {"c.wav", "tone.wav"},
                            {"d.mp3", "tone.mp3"}}) {
    auto s = ctx->DecodeStream(path, fixture(file), AudioSampleRate);
    ASSERT_TRUE(s.ok()) << path << ": " << s.error().Text();
    EXPECT_EQ(s->Length % kFrame, 0) << path;
    EXPECT_NEAR(static_cast<double>(s->Length), 12000.0 * kFrame, 1300.0 * kFrame) << path;
  }
}

TEST_F(AudioTest, EffectPlaysThenStops) {
  auto samples = decoded("tone.wav", "tone.wav");
  auto p = ctx->NewBytesPlayer(samples);
  ASSERT_TRUE(p.ok()) << p.error().Text();
  EXPECT_FALSE((*p)->IsPlaying());
  (*p)->Play();
  EXPECT_TRUE((*p)->IsPlaying());
  EXPECT_TRUE(stopsWithin(**p, 10s));
  (*p)->Close();
  EXPECT_FALSE((*p)->IsPlaying());
}

TEST_F(AudioTest, StartsOverlapAndChannelsGrow) {
  // Two seconds of silence: long enough that nothing ends during the checks.
  auto quiet = std::make_shared<const std::vector<uint8_t>>(2 * AudioSampleRate * kFrame, 0);
  std::vector<std::unique_ptr<AudioPlayerHandle>> players;
  for (int i = 0; i < 40; i++) {  // more than the mixer's initial channels
    auto p = ctx->NewBytesPlayer(quiet);
    ASSERT_TRUE(p.ok());
    (*p)->Play();
    players.push_back(std::move(*p));
  }
  for (size_t i = 0; i < players.size(); i++) EXPECT_TRUE(players[i]->IsPlaying()) << i;
  players[0]->Close();
  EXPECT_FALSE(players[0]->IsPlaying());
  EXPECT_TRUE(players[1]->IsPlaying());
  players.clear();  // destroying stops them
}

TEST_F(AudioTest, AFinishedEffectDoesNotReportTheNextSoundOnItsChannel) {
  auto shortOne = ctx->NewBytesPlayer(decoded("tone.wav", "tone.wav"));
  ASSERT_TRUE(shortOne.ok());
  (*shortOne)->Play();
  ASSERT_TRUE(stopsWithin(**shortOne, 10s));
  auto quiet = std::make_shared<const std::vector<uint8_t>>(2 * AudioSampleRate * kFrame, 0);
  auto longOne = ctx->NewBytesPlayer(quiet);
  ASSERT_TRUE(longOne.ok());
  (*longOne)->Play();  // takes the first free channel: the one the short sound used
  EXPECT_TRUE((*longOne)->IsPlaying());
  EXPECT_FALSE((*shortOne)->IsPlaying());
  (*shortOne)->Close();  // closing the finished player leaves the other sound alone
  EXPECT_TRUE((*longOne)->IsPlaying());
}

TEST_F(AudioTest, MusicLoopsUntilClosedAndOneTrackHoldsTheSlot) {
  auto s = ctx->DecodeStream("music/theme.ogg", fixture("tone.ogg"), AudioSampleRate);
  ASSERT_TRUE(s.ok()) << s.error().Text();
  auto first = ctx->NewLoopPlayer(*s, s->Length);
  ASSERT_TRUE(first.ok()) << first.error().Text();
  EXPECT_FALSE((*first)->IsPlaying());
  (*first)->Play();
  EXPECT_TRUE((*first)->IsPlaying());
  std::this_thread::sleep_for(600ms);  // more than twice the track
  EXPECT_TRUE((*first)->IsPlaying());

  auto s2 = ctx->DecodeStream("music/other.wav", fixture("tone.wav"), AudioSampleRate);
  ASSERT_TRUE(s2.ok());
  auto second = ctx->NewLoopPlayer(*s2, s2->Length);
  ASSERT_TRUE(second.ok());
  (*second)->Play();
  EXPECT_TRUE((*second)->IsPlaying());
  EXPECT_FALSE((*first)->IsPlaying());
  (*first)->Close();  // no longer the owner: the second track goes on
  EXPECT_TRUE((*second)->IsPlaying());
  (*second)->Close();
  EXPECT_FALSE((*second)->IsPlaying());
  EXPECT_FALSE(ctx->NewLoopPlayer(*s2, 0).ok());
  EXPECT_FALSE(ctx->NewLoopPlayer(AudioStream{}, 100).ok());
}

TEST(AudioDeathTest, CreateFailsCleanlyWithoutADevice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process with no context yet
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        auto c = AudioContext::Create(AudioSampleRate);
        std::exit(!c.ok() && AudioContext::Current() == nullptr &&
                          c.error().Text().rfind("audio: ", 0) == 0
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Forcing ALSA on a machine without a sound card (CI, servers) made it print its probing; a
// machine with a card opens it, quietly too.
TEST(AudioDeathTest, OpeningTheDeviceWritesNothingToStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        auto c = AudioContext::Create(AudioSampleRate);
        (void)c;
        std::fputs("after", stderr);  // standard error works again
        std::fflush(stderr);
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "^after$");
}

}  // namespace
}  // namespace tolvane
