// The content check on the real game: every name Bögrevár uses resolves, and the pictures and
// sounds it leaves out are the ones it marks as absent on purpose.
#include <gtest/gtest.h>

#include "demo/content/setup.h"
#include "demo_test_util.h"
#include "engine/core/world.h"
#include "engine/lint/check.h"

namespace bogrevar {
namespace {

using namespace tolvane;

TEST(DemoCheck, ReportsNothing) {
  demotest::EnsureDemoProcess();
  auto g = Build();
  resolveDerived(*g);
  std::string all;
  for (const Finding& f : CheckContent(*g)) all += f.Text() + "\n";
  EXPECT_EQ(all, "");
}

TEST(DemoCheck, AnAbsentPictureNotMarkedOptionalIsReported) {
  demotest::EnsureDemoProcess();
  auto g = Build();
  // Every picture of the demo exists: one that does not is added.
  g->AssetManager->Register(Asset{"spr/dog", "assets/spr/dog.png", AssetImage});
  auto found = CheckContent(*g);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Text(), "asset \"spr/dog\": no file \"assets/spr/dog.png\" in the asset tree");
}

}  // namespace
}  // namespace bogrevar
