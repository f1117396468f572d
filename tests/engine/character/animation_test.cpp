/*
 * Checks which animation clip a character shows, how its frames advance with time, and how the
 * current frame becomes a pixel rectangle. Most tests build a runtimeChar by hand and feed it
 * ticks of 1/60 s, reading clip name, frame number and leftover time from the record. The speech
 * and dialog tests put characters into a Game and tick them all together, since who is speaking is
 * the game's state. One tick both chooses the clip and advances it, so a test changes movement,
 * path or speech first and looks at the result after the next tick.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/view.h"
#include "engine/core/world.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"
#include "tests/support/internals.h"

using tolvane::testsupport::CharacterRecord;
using tolvane::testsupport::OpenDialogAt;
using tolvane::testsupport::PutCharacter;
using tolvane::testsupport::SetDialogLine;

namespace tolvane {
namespace {

using testsupport::MinimalGame;

// The frame numbers expected below are worked out for this step; another value would shift them.
constexpr double kDT = 1.0 / 60.0;

// The frames lie side by side, so frame i starts at x = 16 * i. With frames = 0 the clip exists
// but its frame list is empty.
AnimationClip Clip(int frames, double frameTime, bool loop) {
  AnimationClip c{.FrameTime = frameTime, .Loop = loop};
  for (int i = 0; i < frames; ++i) c.Frames.push_back(Rectangle{double(i) * 16, 0, 16, 32});
  return c;
}

// Everything but the name and the clips keeps its default, so the character stands still and has
// no current clip until a tick picks one.
runtimeChar With(std::unordered_map<std::string, AnimationClip> clips) {
  runtimeChar c;
  c.def.Name = "hero";
  c.def.Animations = std::move(clips);
  return c;
}

class Animation : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so characters, speech and dialogs put into this
  // game do not carry over.
  std::unique_ptr<Game> g = MinimalGame();
};

TEST_F(Animation, ClipChoiceFallsBackToTheOtherName) {
  struct Case {
    const char* what;
    std::vector<std::string> clips;
    bool moving;
    std::string want;
  };
  for (const Case& c : {
           Case{"standing, both", {"idle", "walk"}, false, "idle"},
           Case{"walking, both", {"idle", "walk"}, true, "walk"},
           Case{"standing, walk only", {"walk"}, false, "walk"},
           Case{"walking, idle only", {"idle"}, true, "idle"},
           Case{"neither", {"run"}, true, ""},
       }) {
    SCOPED_TRACE(c.what);
    std::unordered_map<std::string, AnimationClip> clips;
    for (const auto& n : c.clips) clips[n] = Clip(2, 0.1, true);
    runtimeChar rc = With(clips);
    rc.moving = c.moving;
    tickAnimation(rc, kDT);
    EXPECT_EQ(rc.currentClip, c.want);
    IntRect r;
    // An empty clip name and a missing frame must go together: the result is false just where no
    // clip was found.
    EXPECT_EQ(rc.currentFrameRect(r), !c.want.empty());
  }
}

// The three clips have no frames, a frame time of zero and a negative one. None can be stepped
// through, so a tick has to drop the clip.
TEST_F(Animation, UnplayableClipsShowNoFrame) {
  for (AnimationClip clip : {Clip(0, 0.1, true), Clip(2, 0, true), Clip(2, -1, false)}) {
    runtimeChar rc = With({{"idle", clip}});
    // Playback state is planted as if the clip were already running, which shows that the tick
    // clears old values and does not merely leave defaults alone.
    rc.currentClip = "idle";
    rc.clipElapsed = 0.05;
    rc.clipFrame = 1;
    tickAnimation(rc, kDT);
    EXPECT_EQ(rc.currentClip, "");
    EXPECT_EQ(rc.clipElapsed, 0);
    EXPECT_EQ(rc.clipFrame, 0);
  }
}

TEST_F(Animation, FrameTimingInSixtiethSteps) {
  runtimeChar rc = With({{"idle", Clip(3, 0.1, false)}});
  std::vector<int> frames;
  for (int i = 0; i < 40; ++i) {
    tickAnimation(rc, kDT);
    frames.push_back(rc.clipFrame);
  }
  // Six steps of 1/60 fall just short of 0.1, so frame 1 comes in the 7th update.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(frames[i], 0) << "update " << i + 1;
  // The 7th update turns the frame and carries about 1/60 over. Five more bring the sum to just
  // under 0.1 again, so frame 2 waits for the 13th update.
  for (int i = 6; i < 12; ++i) EXPECT_EQ(frames[i], 1) << "update " << i + 1;
  for (int i = 12; i < 40; ++i) EXPECT_EQ(frames[i], 2) << "update " << i + 1;
  // Forty updates are 0.667 s, well past the end of the clip. A clip that does not loop stays on
  // its last frame, yet its leftover time must still stay below one frame time.
  EXPECT_LT(rc.clipElapsed, 0.1);
}

TEST_F(Animation, ShortFramesSkipSeveralAndWrap) {
  runtimeChar rc = With({{"idle", Clip(3, 0.005, true)}});
  tickAnimation(rc, kDT);  // three whole frames and a bit: 1, 2, then back to 0
  EXPECT_EQ(rc.clipFrame, 0);
  // The remainder is 0.01667 - 0.015 = 0.00167. It is compared with a tolerance because taking off
  // 0.005 step by step may round differently from one subtraction.
  EXPECT_NEAR(rc.clipElapsed, kDT - 3 * 0.005, 1e-12);
  tickAnimation(rc, kDT);  // 0.00167 carried + 0.01667: three frames on again
  EXPECT_EQ(rc.clipFrame, 0);
  EXPECT_NEAR(rc.clipElapsed, 2 * kDT - 6 * 0.005, 1e-12);
}

TEST_F(Animation, AbsurdlyShortFramesStillFinish) {
  // Subtracting such a frame time leaves the elapsed time unchanged; the tick must not hang.
  runtimeChar rc = With({{"idle", Clip(3, 1e-20, true)}});
  for (int i = 0; i < 3; ++i) tickAnimation(rc, kDT);
  // Around 1.7e18 frames pass in one tick, so no particular frame is expected, just a valid index
  // and a remainder shorter than a frame.
  EXPECT_GE(rc.clipFrame, 0);
  EXPECT_LT(rc.clipFrame, 3);
  EXPECT_LT(rc.clipElapsed, 1e-20);
  runtimeChar once = With({{"idle", Clip(3, 1e-20, false)}});
  tickAnimation(once, kDT);
  // Without looping the same flood of frames has one right answer, the last frame.
  EXPECT_EQ(once.clipFrame, 2);
}

// Eight updates are 0.133 s: two frames of 0.05 and 0.033 left over. The change to idle must throw
// that remainder away before adding the new step, which is why the elapsed time ends as exactly
// one step.
TEST_F(Animation, StoppingRestartsAtTheFirstIdleFrame) {
  runtimeChar rc = With({{"idle", Clip(4, 0.05, true)}, {"walk", Clip(4, 0.05, true)}});
  rc.moving = true;
  for (int i = 0; i < 8; ++i) tickAnimation(rc, kDT);
  EXPECT_EQ(rc.currentClip, "walk");
  EXPECT_EQ(rc.clipFrame, 2);
  rc.moving = false;
  tickAnimation(rc, kDT);
  EXPECT_EQ(rc.currentClip, "idle");
  EXPECT_EQ(rc.clipFrame, 0);
  EXPECT_DOUBLE_EQ(rc.clipElapsed, kDT);
}

TEST_F(Animation, TickCharactersAnimatesStandingCharacters) {
  PutCharacter(*g, "hero", With({{"idle", Clip(2, 0.05, true)}}));
  for (int i = 0; i < 3; ++i) tickCharacters(*g, kDT);
  EXPECT_EQ(View(*g).CharacterClip("hero"), "idle");
  EXPECT_EQ(CharacterRecord(*g, "hero").clipFrame, 1);
}

// The order is the clip for the state and direction, then for the left the right-facing clip
// mirrored if the character allows it, then the plain clip of the state, then nothing. A clip of
// another state is not borrowed: walk finds nothing in idle_up.
TEST(DirectionalClip, FallbackOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> clips;
    bool mirror;
    std::string state;
    Facing facing;
    std::string want;
    bool mirrored;
  };
  const std::vector<std::string> all = {"walk",    "walk_left", "walk_right",
                                        "walk_up", "walk_down", "idle"};
  for (const Case& c : {
           Case{"own direction", all, true, "walk", FacingLeft, "walk_left", false},
           Case{"up", all, false, "walk", FacingUp, "walk_up", false},
           Case{"down", all, false, "walk", FacingDown, "walk_down", false},
           Case{"right", all, true, "walk", FacingRight, "walk_right", false},
           Case{"left from right",
                {"walk", "walk_right"},
                true,
                "walk",
                FacingLeft,
                "walk_right",
                true},
           Case{"no mirror: the plain clip",
                {"walk", "walk_right"},
                false,
                "walk",
                FacingLeft,
                "walk",
                false},
           Case{"mirror only for the left",
                {"walk", "walk_left"},
                true,
                "walk",
                FacingRight,
                "walk",
                false},
           Case{"plain clip", {"walk"}, true, "walk", FacingUp, "walk", false},
           Case{"nothing of the state", {"idle_up"}, true, "walk", FacingUp, "", false},
           Case{"talk by direction",
                {"talk", "talk_down"},
                false,
                "talk",
                FacingDown,
                "talk_down",
                false},
       }) {
    SCOPED_TRACE(c.what);
    Character def{.Name = "hero", .MirrorLeft = c.mirror};
    for (const auto& n : c.clips) def.Animations[n] = Clip(2, 0.1, true);
    // Starts as the opposite of the expected value, so the function has to write it in both cases,
    // also when the answer is false.
    bool mirrored = !c.mirrored;
    EXPECT_EQ(directionalClip(def, c.state, c.facing, mirrored), c.want);
    EXPECT_EQ(mirrored, c.mirrored);
  }
}

// The larger part of the step decides: from (100, 100) to (40, 90) is 60 left and 10 up, hence
// left. The order of the steps matters, as the last one has no direction and must keep the left of
// the step before it.
TEST_F(Animation, FacingFollowsTheStepAndStaysWhenStopped) {
  runtimeChar rc = With({{"walk_left", Clip(2, 0.1, true)},
                         {"walk_up", Clip(2, 0.1, true)},
                         {"walk", Clip(2, 0.1, true)},
                         {"idle_left", Clip(2, 0.1, true)},
                         {"idle", Clip(2, 0.1, true)}});
  struct Step {
    Point to;
    Facing want;
    std::string clip;
  };
  rc.pos = {100, 100};
  rc.moving = true;
  for (const Step& st : {
           Step{{40, 90}, FacingLeft, "walk_left"},    // mostly sideways
           Step{{110, 20}, FacingUp, "walk_up"},       // mostly up
           Step{{160, 100}, FacingRight, "walk"},      // no walk_right: the plain walk
           Step{{100, 170}, FacingDown, "walk"},       // no walk_down either
           Step{{30, 170}, FacingLeft, "walk_left"},   // straight left
           Step{{100, 100}, FacingLeft, "walk_left"},  // no step at all keeps the facing
       }) {
    rc.path = {st.to};
    tickAnimation(rc, kDT);
    EXPECT_EQ(rc.facing, st.want) << st.to.X << "," << st.to.Y;
    EXPECT_EQ(rc.currentClip, st.clip) << st.to.X << "," << st.to.Y;
  }
  rc.moving = false;
  tickAnimation(rc, kDT);
  // The plain idle exists too, so this shows that the facing outlives the walk.
  EXPECT_EQ(rc.currentClip, "idle_left");
}

// Turning round keeps the clip name walk_right and changes just the mirror flag. The restart must
// therefore depend on both; comparing names alone would leave the clip running on from frame 2.
TEST_F(Animation, MirroredClipRestartsOnTurningRound) {
  Character def{.Name = "hero", .MirrorLeft = true};
  def.Animations["walk_right"] = Clip(4, 0.05, true);
  runtimeChar rc;
  rc.def = def;
  rc.pos = {100, 100};
  rc.moving = true;
  rc.path = {{200, 100}};
  for (int i = 0; i < 8; ++i) tickAnimation(rc, kDT);
  EXPECT_EQ(rc.currentClip, "walk_right");
  EXPECT_FALSE(rc.clipMirrored);
  EXPECT_EQ(rc.clipFrame, 2);
  rc.path = {{0, 100}};
  tickAnimation(rc, kDT);
  EXPECT_EQ(rc.currentClip, "walk_right");
  EXPECT_TRUE(rc.clipMirrored);
  EXPECT_EQ(rc.clipFrame, 0);
}

TEST_F(Animation, TalkClipWhileSpeakingThenBack) {
  PutCharacter(*g, "hero",
               With({{"idle", Clip(2, 0.05, true)},
                     {"talk", Clip(3, 0.05, true)},
                     {"walk", Clip(2, 0.05, true)}}));
  PutCharacter(*g, "other", With({{"idle", Clip(2, 0.05, true)}, {"talk", Clip(2, 0.05, true)}}));
  // With names every character hero, so the second record is renamed to match the name it is
  // stored under.
  CharacterRecord(*g, "other").def.Name = "other";
  tickCharacters(*g, kDT);
  EXPECT_EQ(View(*g).CharacterClip("hero"), "idle");
  g->SetSpeech("hero", "Good morning.");
  tickCharacters(*g, kDT);
  EXPECT_EQ(View(*g).CharacterClip("hero"), "talk");
  EXPECT_EQ(CharacterRecord(*g, "hero").clipFrame, 0);
  EXPECT_EQ(View(*g).CharacterClip("other"), "idle");  // only the speaker talks
  // Walking while it speaks shows the walk.
  CharacterRecord(*g, "hero").moving = true;
  CharacterRecord(*g, "hero").path = {{200, 0}};
  tickCharacters(*g, kDT);
  EXPECT_EQ(View(*g).CharacterClip("hero"), "walk");
  // Placing the character ends its walk. The speech is still set, so the talk clip comes back.
  g->PlaceCharacter("hero", {0, 0});
  tickCharacters(*g, kDT);
  EXPECT_EQ(View(*g).CharacterClip("hero"), "talk");
  g->ClearSpeech();
  tickCharacters(*g, kDT);
  EXPECT_EQ(View(*g).CharacterClip("hero"), "idle");
  EXPECT_EQ(CharacterRecord(*g, "hero").clipFrame, 0);

  // A dialog's current line is spoken too; once the choices show, nobody talks.
  DialogNode node{.Name = "start", .Lines = {{"other", plain("Miau.")}}};
  runtimeDialog open;
  open.Node = node;
  OpenDialogAt(*g, "chat", open);
  tickCharacters(*g, kDT);
  EXPECT_EQ(View(*g).CharacterClip("other"), "talk");
  EXPECT_EQ(View(*g).CharacterClip("hero"), "idle");
  // Line -1 leaves the dialog open with no current line, which must end the talking as closing it
  // would.
  SetDialogLine(*g, -1);
  tickCharacters(*g, kDT);
  EXPECT_EQ(View(*g).CharacterClip("other"), "idle");
}

// Falling back from talk to idle must not count as a change of clip; a restart would put the frame
// back to 0.
TEST_F(Animation, SpeakingWithoutATalkClipKeepsTheIdle) {
  PutCharacter(*g, "hero", With({{"idle", Clip(2, 0.05, true)}, {"walk", Clip(2, 0.05, true)}}));
  for (int i = 0; i < 3; ++i) tickCharacters(*g, kDT);
  g->SetSpeech("hero", "Hm.");
  tickCharacters(*g, kDT);
  EXPECT_EQ(View(*g).CharacterClip("hero"), "idle");
  // The idle runs on undisturbed: four ticks of 1/60 are past its first 0.05.
  EXPECT_EQ(CharacterRecord(*g, "hero").clipFrame, 1);
}

// The far corner is added up first and truncated afterwards: 1.9 + 3.5 = 5.4 gives 5, where
// truncating both parts first would give 4. Truncation goes towards zero, so -1.5 becomes -1. A
// negative size swaps the corners: 10 and 10 - 4 become 6 and 10.
TEST(FrameRect, TruncatesAndOrdersCorners) {
  struct Case {
    Rectangle frame;
    IntRect want;
  };
  for (const Case& c : {
           Case{{16, 0, 16, 32}, {16, 0, 32, 32}},
           Case{{1.9, 2.9, 3.5, 3.5}, {1, 2, 5, 6}},
           Case{{10, 10, -4, -6}, {6, 4, 10, 10}},
           Case{{-1.5, -2.5, 1, 1}, {-1, -2, 0, -1}},
       }) {
    runtimeChar rc = With({{"idle", AnimationClip{.Frames = {c.frame}, .FrameTime = 1}}});
    rc.currentClip = "idle";
    IntRect r;
    ASSERT_TRUE(rc.currentFrameRect(r));
    EXPECT_EQ(r, c.want) << c.frame.X << "," << c.frame.Y << " " << c.frame.W << "x" << c.frame.H;
  }
}

TEST(FrameRect, NotFoundOutsideTheClip) {
  runtimeChar rc = With({{"idle", Clip(2, 0.1, true)}});
  IntRect r;
  EXPECT_FALSE(rc.currentFrameRect(r));  // no clip playing
  rc.currentClip = "walk";               // not a clip of this character
  EXPECT_FALSE(rc.currentFrameRect(r));
  rc.currentClip = "idle";
  // One before the first and one past the last of two frames: a frame number out of range must be
  // refused, not used as an index.
  for (int frame : {-1, 2}) {
    rc.clipFrame = frame;
    EXPECT_FALSE(rc.currentFrameRect(r)) << frame;
  }
  rc.clipFrame = 1;
  EXPECT_TRUE(rc.currentFrameRect(r));
}

}  // namespace
}  // namespace tolvane
