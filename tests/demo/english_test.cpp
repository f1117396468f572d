// Bögrevár in English: the texts the story keeps in its variables (the clock, the cat's state
// and mood) and the title's menu follow the language, from the first frame and as the clock moves.
#include <gtest/gtest.h>

#include <string>

#include "demo/content/setup.h"
#include "demo/content/widget_title.h"
#include "demo_test_util.h"
#include "engine/core/idle.h"
#include "engine/core/view.h"
#include "engine/play/use.h"
#include "engine/widget/topbar.h"
#include "support/game_fixture.h"

namespace bogrevar {
namespace {

using namespace tolvane;
using testsupport::Harness;
using testsupport::MouseAt;

class English : public ::testing::Test {
 protected:
  void SetUp() override {
    demotest::EnsureDemoProcess();
    Lang = "en";
  }
  void TearDown() override { Lang = "hu"; }

  std::string var(Game& g, const std::string& name) { return valueForm(g.State.Var(name)); }
};

TEST_F(English, TheClockAndTheCatsStateReadInEnglishAsTheStoryMovesOn) {
  Harness h(demotest::BuildInWorld());
  h.Start();
  h.Update(MouseAt(300, 3));
  Game& g = h.game();
  EXPECT_EQ(var(g, "time"), "Day 1 - 07:23");
  EXPECT_EQ(var(g, "cat.state"), "Waiting");
  EXPECT_EQ(var(g, "cat.mood"), "Impatient");
  for (int i = 0; i < 600 && !IsIdle(g); ++i) h.Update(MouseAt(300, 3));
  ASSERT_EQ(ApplyUse(g, "take", "nightstand"), std::nullopt);
  for (int i = 0; i < 600 && !g.State.Flag("key_taken"); ++i) h.Update(MouseAt(300, 3));
  EXPECT_EQ(var(g, "score"), "10");
  EXPECT_EQ(var(g, "time"), "Day 1 - 07:25");
  // The same state in Hungarian: the variables hold both languages.
  Lang = "hu";
  EXPECT_EQ(var(g, "time"), "Nap 1 - 07:25");
}

TEST_F(English, TheTitleOffersANewMorningInEnglish) {
  Harness h(Build());
  h.Start();
  h.Update(MouseAt(0, 0));
  Game& g = h.game();
  ASSERT_EQ(g.CurrentStage(), "title");
  const auto& title = dynamic_cast<const TitleMenu&>(*g.WidgetManager->MustRef("title"));
  EXPECT_EQ(title.Rows[0].Label.String(), "New morning");
  EXPECT_EQ(title.Rows[1].Label.String(), "Continue");
  EXPECT_EQ(title.Heading.String(), "Bögrevár — one morning, one coffee");
}

}  // namespace
}  // namespace bogrevar
