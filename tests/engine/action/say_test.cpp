/*
 * Checks how long a spoken line lasts, what it shows and logs, and how a click cuts it short. The
 * runner is ticked directly, so clicks are fed in by polling a hand-made input frame before the
 * tick that should see them. Bubble and log are separate: a character with the log voice writes
 * its message but neither shows nor clears a bubble.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/ticking.h"
#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/script/actions.h"
#include "engine/state/message_log.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;
using testsupport::Ticker;

// Ten code points in twenty bytes: the duration counts characters, not bytes.
const std::string kTen = "őőőőőőőőőő";

// Stands in for the frame's input step, which a bare Ticker does not perform. The press has to be
// polled before the tick that is to react to it.
void leftPress(Game& g) {
  FrameInput in;
  in.LeftPressed = true;
  g.Input.poll(in);
}

TEST(Say, LastsOnePointTwoPlusATwentiethPerCodePoint) {
  auto g = MinimalGame();
  // Ten code points give 1.2 + 10/20 = 1.7 s. Counting the twenty bytes would give 2.2 s and fail
  // the test.
  Ticker t(*g, Say("hero", plain(kTen)));
  // 1.7 s: after 102 additions of 1/60 the sum is still just below it, so the line ends on the
  // 103rd tick, as a counted 102 ticks would not.
  for (int i = 1; i <= 102; ++i) ASSERT_EQ(t.Tick(), StatusRunning) << "tick " << i;
  EXPECT_TRUE(View(*g).Speaking());
  EXPECT_EQ(t.Tick(), StatusDone);
  EXPECT_FALSE(View(*g).Speaking());
}

TEST(Say, EmptyLineLastsOnePointTwo) {
  auto g = MinimalGame();
  Ticker t(*g, Say("hero", Text{}));
  // 1.2 s at 60 ticks a second is 72 ticks, with no extra tick from rounding here.
  EXPECT_EQ(t.TicksToFinish(100), 72);
}

TEST(Say, BubbleAndLogInTheCurrentLanguage) {
  std::string oldLang = Lang;
  Lang = "hu";
  auto g = MinimalGame();
  Ticker t(*g, Say("cat", Text{{"en", "Meow"}, {"hu", "Miaú"}}));
  t.Tick();
  // Restored before the checks and before the second tick, so the Hungarian text found below must
  // have been chosen when the line started.
  Lang = oldLang;
  EXPECT_TRUE(View(*g).Speaking());
  EXPECT_EQ(View(*g).Speaker(), "cat");
  EXPECT_EQ(View(*g).SpokenLine(), "Miaú");
  t.Tick();
  // Logged once, when the line starts.
  EXPECT_EQ(g->Messages(),
            (std::vector<LogMessage>{{.Speaker = "cat", .Text = "Miaú", .Kind = LogResponse}}));
}

TEST(Say, ClickSkipsTheLineInThatTick) {
  auto g = MinimalGame();
  Ticker t(*g, Say("hero", plain("A long line that would take a while")));
  ASSERT_EQ(t.Tick(), StatusRunning);
  leftPress(*g);
  EXPECT_EQ(t.Tick(), StatusDone);
  // The skip also uses up the click, so a later reader in the same frame does not act on it again.
  EXPECT_FALSE(g->Input.LeftClicked());
  EXPECT_FALSE(View(*g).Speaking());
}

TEST(Say, ClickTakenByAnotherReaderDoesNotSkip) {
  auto g = MinimalGame();
  Ticker t(*g, Say("hero", plain("Hello")));
  leftPress(*g);
  g->Input.ConsumeLeft();
  EXPECT_EQ(t.Tick(), StatusRunning);
}

TEST(Say, LogVoiceShowsNoBubbleButIsLogged) {
  auto g = MinimalGame();
  g->CharacterManager->Register(Character{.Name = "narrator", .Voice = VoiceLog});
  Ticker t(*g, Say("narrator", plain("Once upon a time")));
  while (t.Tick() == StatusRunning) EXPECT_FALSE(View(*g).Speaking());
  EXPECT_EQ(g->Messages(),
            (std::vector<LogMessage>{
                {.Speaker = "narrator", .Text = "Once upon a time", .Kind = LogResponse}}));
}

TEST(Say, LogVoiceLeavesAnotherSpeakersBubbleAlone) {
  auto g = MinimalGame();
  g->CharacterManager->Register(Character{.Name = "narrator", .Voice = VoiceLog});
  // The cat's bubble is set directly, with no action behind it. The click then ends the narrator's
  // line on its first tick, and that ending must not clear a bubble the line never opened.
  g->SetSpeech("cat", "Miaú");
  Ticker t(*g, Say("narrator", plain("Hm")));
  leftPress(*g);
  EXPECT_EQ(t.Tick(), StatusDone);
  EXPECT_TRUE(View(*g).Speaking());
  EXPECT_EQ(View(*g).Speaker(), "cat");
}

TEST(Say, EveryStartSpeaksAgain) {
  auto g = MinimalGame();
  ActionPtr say = Say("hero", plain("Again"));
  for (int i = 0; i < 2; ++i) {
    Ticker t(*g, say);
    // TicksToFinish returns 0 on a timeout, so a value above 1 shows both that the line ended and
    // that it lasted beyond its first tick on the second run too.
    EXPECT_GT(t.TicksToFinish(200), 1);
  }
  EXPECT_EQ(g->Messages().size(), 2u);
}

}  // namespace
}  // namespace tolvane
