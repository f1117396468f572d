// Without an audio device the player stays silent. The device choice is process-wide, so this
// program holds only tests that open no device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "engine/asset/asset_test_util.h"
#include "engine/asset/audio.h"
#include "engine/model/manager.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using assettest::Data;

std::vector<std::string> DebugLines(const std::function<void()>& fn) {
  testsupport::DebugLogScope on;
  testsupport::StderrCapture cap;
  fn();
  std::vector<std::string> out;
  std::istringstream in(cap.Text());
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(SilentAudio, NoDeviceMeansOneLineAndSilence) {
  // A driver that does not exist: opening the device fails at once.
  ::setenv("SDL_AUDIODRIVER", "tolvane-no-such-driver", 1);
  Manager<Asset> am;
  am.Register(Asset{"mus/ogg", Data("music.OGG"), AssetAudio});
  am.Register(Asset{"sfx/beep", Data("sfx.wav"), AssetAudio});
  AudioPlayer p;
  p.attach(&am);

  auto first = DebugLines([&] { p.PlayMusic("mus/ogg"); });
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].rfind("[tolvane] audio: no device: ", 0), 0u) << first[0];
  EXPECT_TRUE(p.noDevice);
  EXPECT_EQ(p.ctx, nullptr);

  // Later requests do not ask for the device again; only "no asset" cases still write lines.
  auto later = DebugLines([&] {
    p.PlayMusic("mus/ogg");
    p.PlaySound("sfx/beep");
    p.PlaySound("sfx/beep");
    p.PlaySound("sfx/none");
    p.PlayMusic("");
    p.StopMusic();
  });
  EXPECT_EQ(later, (std::vector<std::string>{
                       R"([tolvane] audio.PlaySound "sfx/none": no asset)",
                       R"([tolvane] audio.PlayMusic "": no asset)",
                   }));
  EXPECT_EQ(p.ensureContext(), nullptr);
  EXPECT_EQ(p.musicPlayer, nullptr);
  EXPECT_TRUE(p.sfxActive.empty());
  EXPECT_TRUE(p.sfxCache.empty());
  EXPECT_TRUE(p.failed.empty());  // silence is not the assets' fault
}

}  // namespace
}  // namespace tolvane
