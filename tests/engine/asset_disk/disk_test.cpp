// SDL's disk audio driver writes the mixed output to a file, so the samples the music produces
// can be read back. The driver is chosen process-wide, hence a program of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/asset/asset_test_util.h"
#include "engine/asset/audio.h"
#include "engine/model/manager.h"

namespace tolvane {
namespace {

using assettest::Data;

std::vector<int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(raw.size() / 2);
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  return out;
}

int PeakOf(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

TEST(DiskAudio, MusicProducesSamples) {
  const std::string out = (std::filesystem::temp_directory_path() /
                           ("tolvane-disk-audio-" + std::to_string(getpid()) + ".raw"))
                              .string();
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  Manager<Asset> am;
  am.Register(Asset{"mus/ogg", Data("music.OGG"), AssetAudio});
  am.Register(Asset{"sfx/beep", Data("sfx.wav"), AssetAudio});
  AudioPlayer p;
  p.attach(&am);

  p.PlayMusic("mus/ogg");
  ASSERT_NE(p.musicPlayer, nullptr) << "no disk audio device";
  // A quarter of a second of output at 48000 Hz stereo, 16-bit.
  const uintmax_t want = 48000 * 4 / 4;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((!std::filesystem::exists(out) || std::filesystem::file_size(out) < want) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  p.StopMusic();
  auto samples = ReadSamples(out);
  std::filesystem::remove(out);
  ASSERT_GE(samples.size() * 2, want);
  // The fixture is a sine at half volume; silence would be all zeros.
  EXPECT_GT(PeakOf(samples), 4000);
}

}  // namespace
}  // namespace tolvane
