/*
 * Feeds hand-made frames to an Input, one poll per update, and checks what it reports about
 * pointer, clicks, wheel, keys and typed text. A poll replaces what the last one left, so presses
 * and claims alike end with the next poll. The last test runs a game through the Harness, where
 * two widgets share the game's one Input and their layers decide which of them meets a click
 * first.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "tests/support/game_fixture.h"

namespace tolvane {
namespace {

using namespace testsupport;

TEST(Input, PollTakesTheFramesSnapshot) {
  Input in;
  FrameInput f = KeysDown({Key::F5, Key::A}, 12, 34);
  f.RightPressed = true;
  f.WheelX = -1;
  f.WheelY = 2.5;
  f.Typed = {U'é'};
  in.poll(f);
  EXPECT_EQ(in.Pos(), (std::pair<int, int>{12, 34}));
  EXPECT_EQ(in.Point(), (Point{12, 34}));
  EXPECT_FALSE(in.LeftClicked());
  EXPECT_TRUE(in.RightClicked());
  EXPECT_EQ(in.Wheel(), (std::pair<double, double>{-1, 2.5}));
  EXPECT_TRUE(in.KeyPressed(Key::F5));
  EXPECT_TRUE(in.KeyPressed(Key::A));
  EXPECT_FALSE(in.KeyPressed(Key::F9));
  EXPECT_EQ(in.Typed(), std::vector<char32_t>{U'é'});

  // This frame has only a mouse position, so the click, key, wheel and text of the first poll must
  // all be gone.
  in.poll(MouseAt(1, 1));
  EXPECT_FALSE(in.RightClicked());
  EXPECT_FALSE(in.KeyPressed(Key::F5));
  EXPECT_EQ(in.Wheel(), (std::pair<double, double>{0, 0}));
  EXPECT_TRUE(in.Typed().empty());
}

TEST(Input, ConsumedClicksStayTakenForTheUpdateOnly) {
  Input in;
  in.poll(LeftClickAt(5, 5));
  EXPECT_TRUE(in.LeftClicked());
  in.ConsumeLeft();
  EXPECT_FALSE(in.LeftClicked());
  // The next update's press is new again.
  in.poll(LeftClickAt(5, 5));
  EXPECT_TRUE(in.LeftClicked());
  // The call both asks and takes: the first returns true and uses up the press, so the second
  // returns false.
  EXPECT_TRUE(in.consumedClick());
  EXPECT_FALSE(in.consumedClick());
  EXPECT_FALSE(in.LeftClicked());
  // No press: nothing to take; consuming it anyway changes nothing visible.
  in.poll(MouseAt(5, 5));
  EXPECT_FALSE(in.consumedClick());
  // Consuming without a press must not swallow the right click that the next poll brings.
  in.ConsumeRight();
  in.poll(RightClickAt(5, 5));
  EXPECT_TRUE(in.RightClicked());
  in.ConsumeRight();
  EXPECT_FALSE(in.RightClicked());
  EXPECT_FALSE(in.LeftClicked());
}

TEST(Input, KeysAreClaimedOnce) {
  Input in;
  in.poll(KeysDown({Key::F1}));
  EXPECT_TRUE(in.ClaimKey(Key::F1));
  EXPECT_FALSE(in.ClaimKey(Key::F1));
  EXPECT_FALSE(in.KeyPressed(Key::F1));
  EXPECT_FALSE(in.ClaimKey(Key::F2));  // not pressed

  // Consuming a key that was not pressed hides it for the rest of this update only.
  in.poll(KeysDown({}));
  in.ConsumeKey(Key::Enter);
  EXPECT_FALSE(in.KeyPressed(Key::Enter));
  in.poll(KeysDown({Key::Enter}));
  EXPECT_TRUE(in.KeyPressed(Key::Enter));
  in.ConsumeKey(Key::Enter);
  EXPECT_FALSE(in.KeyPressed(Key::Enter));
  EXPECT_FALSE(in.ClaimKey(Key::Enter));
}

TEST(Input, AClickIsTakenByTheTopWidgetBeforeTheScene) {
  auto trace = NewTrace();
  auto g = MinimalGame();
  auto low = AddProbe(*g, "low", trace, LayerHUD);
  auto top = AddProbe(*g, "top", trace, LayerMenu);
  bool lowSaw = false;
  // LayerMenu ticks before LayerHUD, so the press is gone by the time the lower probe looks.
  top->onTick = [](UICtx& c) { c.Game->Input.ConsumeLeft(); };
  low->onTick = [&](UICtx& c) { lowSaw = c.Game->Input.LeftClicked(); };
  Harness h(std::move(g));
  h.Start();
  h.Update(LeftClickAt(30, 30));
  EXPECT_FALSE(lowSaw);
  EXPECT_FALSE(h.game().Input.LeftClicked());
  // With the callback removed nothing consumes the press, and the same click now reaches the lower
  // probe.
  top->onTick = nullptr;
  h.Update(LeftClickAt(30, 30));
  EXPECT_TRUE(lowSaw);
  // Held down: the backend reports the press in its first update only.
  h.Update(MouseAt(30, 30));
  EXPECT_FALSE(lowSaw);
}

}  // namespace
}  // namespace tolvane
