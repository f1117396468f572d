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

// Each test runs in a process of its own (CTest), so each records to a file of its own.
std::string RecordTo(const std::string& what) {
  const std::string out = (std::filesystem::temp_directory_path() /
                           ("tolvane-disk-audio-" + what + "-" + std::to_string(getpid()) + ".raw"))
                              .string();
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  return out;
}

uintmax_t RecordedBytes(const std::string& path) {
  std::error_code ec;
  const uintmax_t n = std::filesystem::file_size(path, ec);
  return ec ? 0 : n;
}

// The steepest step from one sample to the next in samples [from, to) of one channel.
int SteepestStep(const std::vector<int16_t>& s, size_t from, size_t to) {
  int step = 0;
  for (size_t i = from + 2; i < to && i < s.size(); i += 2) {
    step = std::max(step, std::abs(static_cast<int>(s[i]) - s[i - 2]));
  }
  return step;
}

// Mixed music goes through the looping sample players and their gain: a track stopped during a
// cross-fade sinks to silence without the jump a track cut off makes.
TEST(DiskAudio, MixedMusicFadesOutWithoutAStep) {
  const std::string out = RecordTo("fade");
  Manager<Asset> am;
  am.Register(Asset{"mus/ogg", Data("music.OGG"), AssetAudio});
  AudioPlayer p;
  p.attach(&am);
  p.SetMix({.CrossFade = 0.2});
  p.PlayMusic("mus/ogg");
  ASSERT_NE(p.ctx, nullptr) << "no disk audio device";
  // Ticks follow the recording, which the driver writes in real time: one per 1/60 s written.
  const uintmax_t perTick = 48000 * 4 / 60;
  auto tickFor = [&](double seconds) {
    const uintmax_t until = RecordedBytes(out) + static_cast<uintmax_t>(seconds * 48000) * 4;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    uintmax_t ticked = RecordedBytes(out);
    while (RecordedBytes(out) < until && std::chrono::steady_clock::now() < deadline) {
      while (ticked + perTick <= RecordedBytes(out)) {
        p.Tick(1.0 / 60);
        ticked += perTick;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  // Within the fixture's first second: its loop's seam is not smooth.
  tickFor(0.25);
  ASSERT_NE(p.musicPlayer, nullptr) << "decoded and started by a tick";
  const uintmax_t steadyFrom = RecordedBytes(out);
  tickFor(0.2);
  const uintmax_t stopAt = RecordedBytes(out);
  p.StopMusic();
  tickFor(0.4);
  const uintmax_t end = RecordedBytes(out);
  auto samples = ReadSamples(out);
  std::filesystem::remove(out);
  ASSERT_GE(samples.size() * 2, end);

  const size_t steadyA = steadyFrom / 2, steadyB = stopAt / 2, stop = stopAt / 2, last = end / 2;
  std::vector<int16_t> steady(samples.begin() + steadyA, samples.begin() + steadyB);
  EXPECT_GT(PeakOf(steady), 12000);  // the half-volume sine at its full level
  const int own = SteepestStep(samples, steadyA, steadyB);
  // Rising and falling it glides: no step steeper than the sine's own.
  EXPECT_LE(SteepestStep(samples, 0, steadyA), own * 11 / 10);
  EXPECT_LE(SteepestStep(samples, stop, last), own * 11 / 10);
  std::vector<int16_t> tail(samples.begin() + (last - 48000 / 5), samples.begin() + last);
  EXPECT_LT(PeakOf(tail), 50) << "silent at the end";
}

}  // namespace
}  // namespace tolvane
