/*
 * Plays lists of frames into an Input and checks how touches and pad buttons turn into the clicks,
 * keys and pointer moves a mouse and keyboard would give. Time is counted in polls, one frame
 * each, so a hold is made of still frames between press and lift. The touch table goes through
 * play, which sums up a whole run; the pointer and pad tests poll step by step, since each step
 * there depends on the state left by the one before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"

namespace tolvane {
namespace {

FrameInput mouseAt(int x, int y) {
  FrameInput f;
  f.MouseX = x;
  f.MouseY = y;
  return f;
}

// The mouse stays at 0, 0 in finger frames, so a pointer seen anywhere else was put there by the
// touch.
FrameInput finger(TouchPhase ph, int x, int y) {
  FrameInput f = mouseAt(0, 0);
  f.Touches.push_back({ph, x, y});
  return f;
}

// The first indexes start at -1, which stands for no such click, because 0 is a valid frame index.
struct seen {
  int left = 0, right = 0, lifted = 0;
  int firstLeft = -1, firstRight = -1;
};

// Polls the frames in order and counts what the input made of them.
seen play(Input& in, const std::vector<FrameInput>& frames) {
  // Frame indexes count from 0. With the press in frame 0, the index of a click is also the number
  // of updates since the press.
  seen s;
  for (size_t i = 0; i < frames.size(); ++i) {
    in.poll(frames[i]);
    if (in.LeftClicked()) {
      if (s.firstLeft < 0) s.firstLeft = static_cast<int>(i);
      ++s.left;
    }
    if (in.RightClicked()) {
      if (s.firstRight < 0) s.firstRight = static_cast<int>(i);
      ++s.right;
    }
    if (in.Lifted()) ++s.lifted;
  }
  return s;
}

std::vector<FrameInput> still(int n) {
  return std::vector<FrameInput>(n, mouseAt(0, 0));
}

// The first list is taken by value and extended, so the caller's list stays as it was. Operands
// must be spelled as std::vector, since a bare braced list cannot stand beside a plus.
std::vector<FrameInput> operator+(std::vector<FrameInput> a, const std::vector<FrameInput>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Touch, TapHoldAndDrag) {
  struct tcase {
    const char* name;
    std::vector<FrameInput> frames;
    int left, right, lifted;
    int firstRight;
  };
  const FrameInput down = finger(TouchPhase::Down, 100, 80);
  // The hold is tested on both sides of its limit. After the press in frame 0, kHoldUpdates - 1
  // still frames put the lift in frame kHoldUpdates, which is still a tap; with one more still
  // frame, that same frame gives the right click. The drag goes one pixel past kDragSlop and then
  // rests for twice the hold time, so it also shows that a dragged finger no longer turns into a
  // hold.
  const tcase cases[] = {
      {"a tap in one update",
       {[&] {
         FrameInput f = down;
         f.Touches.push_back({TouchPhase::Up, 100, 80});
         return f;
       }()},
       1,
       0,
       0,
       -1},
      {"a tap lifted a little later and a little off",
       {down, mouseAt(0, 0), finger(TouchPhase::Move, 104, 83), finger(TouchPhase::Up, 104, 83)},
       1,
       0,
       0,
       -1},
      {"lifted one update before the hold",
       std::vector<FrameInput>{down} + still(kHoldUpdates - 1) +
           std::vector<FrameInput>{finger(TouchPhase::Up, 100, 80)},
       1, 0, 0, -1},
      {"held: a right click 0.4 s after the press, then a lift",
       std::vector<FrameInput>{down} + still(kHoldUpdates) +
           std::vector<FrameInput>{finger(TouchPhase::Move, 120, 60),
                                   finger(TouchPhase::Up, 120, 60)},
       0, 1, 1, kHoldUpdates},
      {"dragged beyond the slop: no click at all",
       std::vector<FrameInput>{down, finger(TouchPhase::Move, 100 + kDragSlop + 1, 80)} +
           still(kHoldUpdates * 2) + std::vector<FrameInput>{finger(TouchPhase::Up, 130, 80)},
       0, 0, 0, -1},
      {"a lift without a press", {finger(TouchPhase::Up, 10, 10)}, 0, 0, 0, -1},
  };
  for (const tcase& c : cases) {
    // A new Input for each case keeps a press or hold from leaking into the next one.
    Input in;
    const seen s = play(in, c.frames);
    EXPECT_EQ(s.left, c.left) << c.name;
    EXPECT_EQ(s.right, c.right) << c.name;
    EXPECT_EQ(s.lifted, c.lifted) << c.name;
    EXPECT_EQ(s.firstRight, c.firstRight) << c.name;
  }
}

TEST(Touch, ThePointerFollowsTheFingerAndStaysUntilTheMouseMoves) {
  Input in;
  in.poll(mouseAt(5, 5));
  in.poll(finger(TouchPhase::Down, 100, 80));
  in.poll(finger(TouchPhase::Move, 140, 90));
  EXPECT_EQ(in.Pos(), (std::pair<int, int>{140, 90}));
  in.poll(finger(TouchPhase::Up, 150, 95));
  EXPECT_EQ(in.Pos(), (std::pair<int, int>{150, 95}));
  // The mouse is still where it was (the frames above carry 0, 0 after 5, 5: it moved once).
  in.poll(mouseAt(0, 0));
  EXPECT_EQ(in.Pos(), (std::pair<int, int>{150, 95}));
  // PointAt moves the pointer without the mouse. The next poll repeats the old mouse position,
  // which does not count as a move, so 20, 30 stays.
  in.PointAt(20, 30);
  in.poll(mouseAt(0, 0));
  EXPECT_EQ(in.Pos(), (std::pair<int, int>{20, 30}));
  // A click of the mouse where it is clicks there, not where the keys left the pointer.
  FrameInput click = mouseAt(0, 0);
  click.LeftPressed = true;
  in.poll(click);
  EXPECT_EQ(in.Pos(), (std::pair<int, int>{0, 0}));
  in.PointAt(20, 30);
  // One pixel of mouse movement is enough to take the pointer back.
  in.poll(mouseAt(1, 0));
  EXPECT_EQ(in.Pos(), (std::pair<int, int>{1, 0}));
}

TEST(Pad, ButtonsAreClicksAndKeys) {
  Input in;
  FrameInput f;
  f.Pad = PadInput{.Connected = true,
                   .StickX = 0.5,
                   .StickY = -1,
                   .Pressed = {PadButton::A, PadButton::Start, PadButton::LeftShoulder}};
  // One poll carries three buttons, and each must come through. Tab arrives in this poll and the
  // next; shift is what tells the left shoulder from the right.
  in.poll(f);
  EXPECT_TRUE(in.LeftClicked());
  EXPECT_FALSE(in.RightClicked());
  EXPECT_TRUE(in.KeyPressed(Key::Escape));
  EXPECT_TRUE(in.KeyPressed(Key::Tab));
  EXPECT_TRUE(in.shift);
  EXPECT_EQ(in.padStickX, 0.5);
  EXPECT_EQ(in.padStickY, -1);

  // The frame is reused with only its buttons replaced, so shift has to be cleared by the poll
  // itself.
  f.Pad.Pressed = {PadButton::B, PadButton::RightShoulder};
  in.poll(f);
  EXPECT_FALSE(in.LeftClicked());
  EXPECT_TRUE(in.RightClicked());
  EXPECT_TRUE(in.KeyPressed(Key::Tab));
  EXPECT_FALSE(in.shift);

  // Pulled out: a stick the backend still reports moves nothing.
  f.Pad.Connected = false;
  f.Pad.Pressed.clear();
  in.poll(f);
  EXPECT_EQ(in.padStickX, 0);
  EXPECT_EQ(in.padStickY, 0);
}

}  // namespace
}  // namespace tolvane
