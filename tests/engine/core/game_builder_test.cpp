#include "engine/core/game_builder.h"

#include <gtest/gtest.h>

#include "engine/core/game.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

// A title in front of the world: the tools that play the story start on the first world stage
// registered; a game that starts in the world, or no game, is left as it is.
TEST(InTheWorld, ATitleStartBecomesTheFirstWorldStage) {
  auto titled = InTheWorld([] {
    auto g = New(Game{.Width = 320, .Height = 200, .StartStage = "title"});
    for (const char* name : {"title", "credits"}) g->StageManager->Register(Stage{.Name = name});
    for (const char* name : {"morning", "evening"}) {
      g->StageManager->Register(Stage{.Name = name, .World = true});
    }
    return g;
  })();
  ASSERT_TRUE(titled);
  EXPECT_EQ(titled->StartStage, "morning");

  auto world = InTheWorld([] { return testsupport::MinimalGame(); })();
  ASSERT_TRUE(world);
  EXPECT_EQ(world->StartStage, testsupport::kWorldStage);

  EXPECT_EQ(InTheWorld([] { return std::unique_ptr<Game>(); })(), nullptr);
}

}  // namespace
}  // namespace tolvane
