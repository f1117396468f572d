// The browser build has none of the vector drawing paths, so the demo's frames must be the same
// drawn by the plain code as by the widest vector code this machine has.
#include <gtest/gtest.h>

#include "demo/content/setup.h"
#include "demo_test_util.h"
#include "platform/gfx/image.h"

namespace bogrevar {
namespace {

using namespace tolvane;

std::map<long long, Image> framesAt(int simdLevel) {
  demotest::EnsureDemoProcess();
  const int before = SetSimdLevel(simdLevel);
  PlayOptions opt;
  opt.scriptName = "beans_first.play";
  opt.baseDir = demotest::kData;
  opt.frames = {1, 60, 455, 1300, 1575};
  opt.until = 1600;
  PlayResult r = Play(
      demotest::LoadScript("beans_first.play"), [] { return Build(); }, opt);
  SetSimdLevel(before);
  return std::move(r.frames);
}

TEST(SimdFrames, PlainAndVectorDrawingGiveTheSameDemoFrames) {
  const auto plain = framesAt(0);
  const auto vector = framesAt(SimdLevelAvailable());
  ASSERT_EQ(plain.size(), 5u);
  ASSERT_EQ(vector.size(), 5u);
  for (const auto& [tick, img] : plain) {
    const Image& v = vector.at(tick);
    int differ = 0, fx = -1, fy = -1;
    for (int y = 0; y < img.Height(); ++y) {
      for (int x = 0; x < img.Width(); ++x) {
        if (img.At(x, y) == v.At(x, y)) continue;
        if (differ++ == 0) fx = x, fy = y;
      }
    }
    EXPECT_EQ(differ, 0) << "tick " << tick << ": first at (" << fx << ", " << fy << ")";
  }
}

}  // namespace
}  // namespace bogrevar
