// Runs against the SDL dummy audio driver (set by the test environment): a real mixer, no sound.
#include "engine/asset/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <sstream>
#include <thread>

#include "asset_test_util.h"
#include "engine/model/manager.h"
#include "platform/sys/text.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using assettest::Data;
using testsupport::DebugLogScope;
using testsupport::StderrCapture;

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The debug lines fn writes, without the "[tolvane] " prefix.
std::vector<std::string> DebugLines(const std::function<void()>& fn) {
  DebugLogScope on;
  StderrCapture cap;
  fn();
  std::vector<std::string> out;
  for (auto& l : SplitLines(cap.Text())) {
    out.push_back(l.rfind("[tolvane] ", 0) == 0 ? l.substr(10) : "UNPREFIXED " + l);
  }
  return out;
}

bool WaitFor(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    // music.OGG: the upper-case extension still selects the Ogg Vorbis decoder.
    for (Asset a : {
             Asset{"mus/ogg", Data("music.OGG"), AssetAudio},
             Asset{"mus/mp3", Data("tune.mp3"), AssetAudio},
             Asset{"mus/flac", Data("tune.flac"), AssetAudio},
             Asset{"mus/gone", Data("gone.ogg"), AssetAudio},
             Asset{"mus/nopath", "", AssetAudio},
             Asset{"sfx/beep", Data("sfx.wav"), AssetAudio},
             Asset{"sfx/broken", Data("broken.wav"), AssetAudio},
             Asset{"bg/pic", Data("pic.png"), AssetImage},
         }) {
      am.Register(a);
    }
  }
  void TearDown() override { p.StopMusic(); }
  // Mixed music is decoded in the background and started by the tick that finds it done.
  bool Settled() {
    return WaitFor([&] {
      p.Tick(0);
      return p.decoding.empty();
    });
  }

  Manager<Asset> am;
  AudioPlayer p;
};

TEST_F(Audio, HeldUntilTheFirstFrameThenStarted) {
  p.attach(&am);
  p.HoldUntilFirstFrame();
  p.PlayMusic("mus/ogg");
  p.PlaySound("sfx/beep");
  EXPECT_EQ(p.ctx, nullptr);  // no device yet
  EXPECT_FALSE(p.musicPlayer);
  EXPECT_TRUE(p.sfxActive.empty());
  p.FrameShown();
  ASSERT_TRUE(p.musicPlayer);
  EXPECT_EQ(p.musicName, "mus/ogg");
  EXPECT_TRUE(p.musicPlayer->IsPlaying());
  EXPECT_EQ(p.sfxCache.count("sfx/beep"), 1u);  // decoded and started
  p.FrameShown();                               // once only
  EXPECT_EQ(p.musicName, "mus/ogg");
}

TEST_F(Audio, MusicStoppedBeforeTheFirstFrameNeverStarts) {
  p.attach(&am);
  p.HoldUntilFirstFrame();
  p.PlayMusic("mus/ogg");
  p.StopMusic();
  p.FrameShown();
  EXPECT_FALSE(p.musicPlayer);
  EXPECT_TRUE(p.musicName.empty());
}

TEST_F(Audio, BeforeAttachEveryRequestIsNoAsset) {
  auto lines = DebugLines([&] {
    p.PlayMusic("mus/ogg");
    p.PlaySound("sfx/beep");
  });
  EXPECT_EQ(lines, (std::vector<std::string>{R"(audio.PlayMusic "mus/ogg": no asset)",
                                             R"(audio.PlaySound "sfx/beep": no asset)"}));
  EXPECT_EQ(p.musicName, "mus/ogg");
  EXPECT_EQ(p.musicPlayer, nullptr);
  EXPECT_TRUE(p.sfxActive.empty());
  EXPECT_TRUE(p.failed.empty());
}

TEST_F(Audio, ResolveAssetNeedsANonEmptyAudioPathNotFailed) {
  p.attach(&am);
  p.failed["sfx/beep"] = true;
  Asset a;
  for (const std::string name : {"", "bg/pic", "mus/nopath", "nobody", "sfx/beep"}) {
    EXPECT_FALSE(p.resolveAsset(name, a)) << name;
  }
  ASSERT_TRUE(p.resolveAsset("mus/ogg", a));
  EXPECT_EQ(a.Path, Data("music.OGG"));
}

TEST_F(Audio, SameMusicAgainKeepsPlaying) {
  p.attach(&am);
  auto first = DebugLines([&] { p.PlayMusic("mus/ogg"); });
  EXPECT_TRUE(first.empty()) << first[0];
  ASSERT_NE(p.musicPlayer, nullptr);
  AudioPlayerHandle* playing = p.musicPlayer.get();
  EXPECT_TRUE(playing->IsPlaying());
  p.PlayMusic("mus/ogg");
  EXPECT_EQ(p.musicPlayer.get(), playing);
  EXPECT_TRUE(playing->IsPlaying());
  // Another track replaces it.
  p.PlayMusic("mus/mp3");
  ASSERT_NE(p.musicPlayer, nullptr);
  EXPECT_EQ(p.musicName, "mus/mp3");
  EXPECT_TRUE(p.musicPlayer->IsPlaying());
  EXPECT_TRUE(p.failed.empty());
}

TEST_F(Audio, NonAudioOrEmptyNameStopsTheMusic) {
  p.attach(&am);
  for (const std::string name : {"bg/pic", ""}) {
    p.PlayMusic("mus/ogg");
    ASSERT_NE(p.musicPlayer, nullptr);
    auto lines = DebugLines([&] { p.PlayMusic(name); });
    EXPECT_EQ(lines, std::vector<std::string>{"audio.PlayMusic " + Quote(name) + ": no asset"});
    EXPECT_EQ(p.musicPlayer, nullptr) << name;
    EXPECT_EQ(p.musicName, name);
    EXPECT_FALSE(p.failed.count(name)) << name;
  }
}

TEST_F(Audio, UnsupportedExtensionIsMarkedFailed) {
  p.attach(&am);
  p.PlayMusic("mus/ogg");
  auto lines = DebugLines([&] {
    p.PlayMusic("mus/flac");
    p.PlayMusic("mus/flac");
  });
  EXPECT_EQ(lines, (std::vector<std::string>{
                       R"(audio.PlayMusic "mus/flac": unsupported audio extension ".flac")",
                       R"(audio.PlayMusic "mus/flac": no asset)"}));
  EXPECT_TRUE(p.failed["mus/flac"]);
  EXPECT_EQ(p.musicPlayer, nullptr);
}

TEST_F(Audio, UnreadableFilesAreMarkedFailed) {
  p.attach(&am);
  auto lines = DebugLines([&] {
    p.PlayMusic("mus/gone");
    p.PlaySound("sfx/broken");
    p.PlaySound("sfx/broken");
  });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind(R"(audio.PlayMusic "mus/gone": )", 0), 0u) << lines[0];
  EXPECT_NE(lines[0], R"(audio.PlayMusic "mus/gone": no asset)");
  EXPECT_EQ(lines[1].rfind(R"(audio.PlaySound "sfx/broken": )", 0), 0u) << lines[1];
  EXPECT_NE(lines[1], R"(audio.PlaySound "sfx/broken": no asset)");
  EXPECT_EQ(lines[2], R"(audio.PlaySound "sfx/broken": no asset)");
  EXPECT_TRUE(p.failed["mus/gone"]);
  EXPECT_TRUE(p.failed["sfx/broken"]);
  EXPECT_TRUE(p.sfxCache.empty());
}

// A sound file changed by the author (GAME --dev): one that failed is tried again, a decoded
// effect is decoded again, and the music playing it starts anew.
TEST_F(Audio, AReloadedSoundIsReadAgain) {
  p.attach(&am);
  auto first = DebugLines([&] {
    p.PlayMusic("mus/gone");
    p.PlaySound("sfx/broken");
    p.PlaySound("sfx/beep");
  });
  ASSERT_TRUE(p.failed["mus/gone"]);
  ASSERT_TRUE(p.failed["sfx/broken"]);
  if (p.noDevice) GTEST_SKIP() << "no audio device: nothing is decoded";
  ASSERT_EQ(p.sfxCache.count("sfx/beep"), 1u);
  auto again = DebugLines([&] {
    p.reload("mus/gone");
    p.reload("sfx/broken");
    p.reload("sfx/beep");
    p.PlaySound("sfx/broken");
  });
  EXPECT_EQ(p.sfxCache.count("sfx/beep"), 0u);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0], first[0]);  // the music asked for again, failing as before
  EXPECT_EQ(again[1], first[1]);  // not "no asset": the file is read again
}

TEST_F(Audio, StopMusicOnlyWhenSomethingWasRequested) {
  p.attach(&am);
  EXPECT_TRUE(DebugLines([&] { p.StopMusic(); }).empty());
  p.PlayMusic("mus/ogg");
  auto lines = DebugLines([&] {
    p.StopMusic();
    p.StopMusic();
  });
  EXPECT_EQ(lines, std::vector<std::string>{R"(audio.StopMusic (was "mus/ogg"))"});
  EXPECT_EQ(p.musicName, "");
  EXPECT_EQ(p.musicPlayer, nullptr);
}

TEST_F(Audio, OverlappingEffectsArePrunedWhenTheNextStarts) {
  p.attach(&am);
  p.PlaySound("sfx/beep");
  p.PlaySound("sfx/beep");
  ASSERT_EQ(p.sfxActive.size(), 2u);
  EXPECT_NE(p.sfxActive[0].get(), p.sfxActive[1].get());
  EXPECT_TRUE(p.sfxActive[0]->IsPlaying());
  EXPECT_TRUE(p.sfxActive[1]->IsPlaying());
  // Decoded once, shared by both players.
  ASSERT_EQ(p.sfxCache.size(), 1u);
  const auto* bytes = p.sfxCache["sfx/beep"].get();

  ASSERT_TRUE(
      WaitFor([&] { return !p.sfxActive[0]->IsPlaying() && !p.sfxActive[1]->IsPlaying(); }));
  EXPECT_EQ(p.sfxActive.size(), 2u);  // finished, but nothing pruned them yet
  p.PlaySound("sfx/beep");
  ASSERT_EQ(p.sfxActive.size(), 1u);
  EXPECT_TRUE(p.sfxActive[0]->IsPlaying());
  EXPECT_EQ(p.sfxCache["sfx/beep"].get(), bytes);
}

constexpr double kDT = 1.0 / 60.0;

TEST_F(Audio, WithoutAMixTheOldTrackStopsAtOnceAndIsStreamed) {
  p.attach(&am);
  p.PlayMusic("mus/ogg");
  p.Tick(kDT);
  p.PlayMusic("mus/mp3");
  EXPECT_TRUE(p.fading.empty());
  EXPECT_TRUE(p.sfxCache.empty());  // streamed from the file, not decoded whole
  ASSERT_TRUE(p.musicPlayer);
  EXPECT_EQ(p.musicGain, -1);  // its level never touched
}

TEST_F(Audio, CrossFadeLetsTheOldTrackFallWhileTheNewRises) {
  p.attach(&am);
  p.SetMix({.CrossFade = 0.5});
  p.PlayMusic("mus/ogg");
  EXPECT_FALSE(p.musicPlayer);
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(p.musicPlayer);
  EXPECT_EQ(p.musicGain, 0);  // the first track rises from silence too
  for (int i = 0; i < 30; ++i) p.Tick(kDT);
  EXPECT_EQ(p.musicGain, 1);
  AudioPlayerHandle* old = p.musicPlayer.get();

  p.PlayMusic("mus/mp3");
  ASSERT_EQ(p.fading.size(), 1u);
  EXPECT_EQ(p.fading[0].player.get(), old);
  EXPECT_TRUE(old->IsPlaying());
  p.PlayMusic("mus/mp3");  // asked again while it is decoded: still one decoding
  EXPECT_EQ(p.decoding.size(), 1u);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(p.musicGain, 0);
  // Halfway each is at sin 45 degrees: together as loud as one.
  for (int i = 0; i < 15; ++i) p.Tick(kDT);
  EXPECT_NEAR(p.fading[0].applied, std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(p.musicGain, std::sqrt(0.5), 1e-6);
  // Asking for the rising track again neither restarts it nor stops the fade.
  AudioPlayerHandle* rising = p.musicPlayer.get();
  p.PlayMusic("mus/mp3");
  EXPECT_EQ(p.musicPlayer.get(), rising);
  for (int i = 0; i < 15; ++i) p.Tick(kDT);
  EXPECT_EQ(p.musicGain, 1);
  // Silent, the old one is closed a tenth of a second later, once the mixer has reached silence.
  ASSERT_EQ(p.fading.size(), 1u);
  EXPECT_EQ(p.fading[0].applied, 0);
  for (int i = 0; i < 6; ++i) p.Tick(kDT);
  EXPECT_TRUE(p.fading.empty());
  EXPECT_TRUE(p.musicPlayer->IsPlaying());

  // Stopping lets it fall away as well.
  p.StopMusic();
  EXPECT_FALSE(p.musicPlayer);
  ASSERT_EQ(p.fading.size(), 1u);
  for (int i = 0; i < 36; ++i) p.Tick(kDT);
  EXPECT_TRUE(p.fading.empty());
}

TEST_F(Audio, MixedMusicThatCannotBeReadOrDecodedIsMarkedFailed) {
  p.attach(&am);
  p.SetMix({.CrossFade = 1});
  for (const std::string name : {"mus/gone", "mus/flac"}) {
    auto lines = DebugLines([&] {
      p.PlayMusic(name);
      ASSERT_TRUE(Settled());
    });
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_EQ(lines[0].rfind("audio.PlayMusic " + Quote(name) + ": ", 0), 0u) << lines[0];
    EXPECT_TRUE(p.failed[name]) << name;
    EXPECT_FALSE(p.musicPlayer) << name;
  }
}

TEST_F(Audio, EffectsDuckTheMusicAndStepsDoNot) {
  p.attach(&am);
  p.SetMix({.Duck = 0.4, .DuckAttack = 0.1, .DuckRelease = 0.2});
  p.PlayMusic("mus/ogg");
  ASSERT_TRUE(Settled());
  ASSERT_TRUE(p.musicPlayer);
  EXPECT_EQ(p.musicGain, 1);  // no cross-fade: at full level at once
  p.PlaySound("sfx/beep", false);
  for (int i = 0; i < 6; ++i) p.Tick(kDT);
  EXPECT_EQ(p.musicGain, 1);

  p.PlaySound("sfx/beep");
  p.Tick(kDT);
  EXPECT_NEAR(p.musicGain, 0.9, 1e-9);  // a sixth of the way down in a sixth of the attack
  for (int i = 0; i < 10; ++i) p.Tick(kDT);
  EXPECT_NEAR(p.musicGain, 0.4, 1e-9);
  ASSERT_TRUE(WaitFor([&] {
    return std::none_of(p.sfxActive.begin(), p.sfxActive.end(),
                        [](const auto& s) { return s->IsPlaying(); });
  }));
  // Back up over the release once the effect has ended.
  for (int i = 0; i < 6; ++i) p.Tick(kDT);
  EXPECT_NEAR(p.musicGain, 0.7, 1e-9);
  for (int i = 0; i < 10; ++i) p.Tick(kDT);
  EXPECT_EQ(p.musicGain, 1);
  EXPECT_TRUE(p.duckers.empty());
}

TEST_F(Audio, DecodingGivesWholeStereoFramesAtTheRate) {
  AudioPlayer q;
  q.attach(&am);
  AudioContext* ctx = q.ensureContext();
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(q.ensureContext(), ctx);
  // 0.3 s of 22050 Hz mono and 1 s of 44100 Hz stereo, both resampled to 48000 Hz stereo.
  auto sfx = decodeAudioBytes(*ctx, Data("sfx.wav"), AudioSampleRate);
  ASSERT_TRUE(sfx.ok()) << sfx.error().Text();
  EXPECT_EQ(sfx->size() % 4, 0u);
  EXPECT_NEAR(static_cast<double>(sfx->size()), 0.3 * 48000 * 4, 0.3 * 48000 * 4 * 0.02);
  auto music = decodeAudioStream(*ctx, Data("music.OGG"), AudioSampleRate);
  ASSERT_TRUE(music.ok()) << music.error().Text();
  EXPECT_NEAR(static_cast<double>(music->Length), 48000 * 4, 48000 * 4 * 0.02);
  auto missing = decodeAudioBytes(*ctx, Data("nothing.wav"), AudioSampleRate);
  EXPECT_FALSE(missing.ok());
}

}  // namespace
}  // namespace tolvane
