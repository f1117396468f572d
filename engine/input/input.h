// The mouse and keyboard snapshot of one update, with consumption so that one reader takes a click.
//
// The pointer is the mouse's until something else moves it (keys, a controller, a finger): it
// stays where that put it until the mouse itself moves. A finger is turned into the mouse's
// clicks here: a tap is a left click where it lifts, a press held kHoldUpdates without moving is
// a right click where it is (and lifting after that is a Lift, which an open menu takes as its
// pick), a finger moved beyond kDragSlop only moves the pointer. A controller's A and B are the
// left and right buttons, its shoulders Tab and Shift+Tab, Start the Escape key.
#pragma once

#include <utility>
#include <vector>

#include "engine/util/geometry.h"
#include "platform/window/backend.h"
#include "platform/window/key.h"

namespace tolvane {

enum MouseButton : int {
  MouseButtonLeft = 0,
  MouseButtonRight = 1,
};

// 0.4 s of updates.
inline constexpr int kHoldUpdates = 24;
// How far (logical pixels, on either axis) a finger may wander and still tap or hold.
inline constexpr int kDragSlop = 6;

class Input {
 public:
  void poll(const FrameInput& in);

  std::pair<int, int> Pos() const { return {mouseX, mouseY}; }
  tolvane::Point Point() const { return {double(mouseX), double(mouseY)}; }
  bool LeftClicked() const { return leftPressed && !leftConsumed; }
  bool RightClicked() const { return rightPressed && !rightConsumed; }
  void ConsumeLeft() { leftConsumed = true; }
  void ConsumeRight() { rightConsumed = true; }
  bool consumedClick();
  std::pair<double, double> Wheel() const { return {wheelX, wheelY}; }
  bool KeyPressed(Key k) const;
  void ConsumeKey(Key k) { keysConsumed.push_back(k); }
  bool ClaimKey(Key k);
  // Down now, pressed in this update or earlier (nothing claims a held key).
  bool KeyHeld(Key k) const;
  bool PadHeld(PadButton b) const;
  // Characters typed in this update (not part of the consumption rules).
  const std::vector<char32_t>& Typed() const { return typed; }
  // A held finger was lifted in this update (after its hold became a right click).
  bool Lifted() const { return lifted && !liftConsumed; }
  void ConsumeLift() { liftConsumed = true; }
  // Moves the pointer; it stays there until the mouse moves.
  void PointAt(int x, int y) {
    mouseX = x;
    mouseY = y;
  }

  int mouseX = 0, mouseY = 0;
  bool leftPressed = false, leftConsumed = false;
  bool rightPressed = false, rightConsumed = false;
  double wheelX = 0, wheelY = 0;
  std::vector<Key> keysPressed;
  std::vector<Key> keysConsumed;
  std::vector<char32_t> typed;
  std::vector<Key> keysHeld;
  std::vector<PadButton> padHeld;
  bool fullscreen = false;  // the window fills the screen
  bool shift = false;       // a shift key is held (or the controller's left shoulder was pressed)
  bool lifted = false, liftConsumed = false;
  bool padConnected = false;
  double padStickX = 0, padStickY = 0;
  // Set by a widget that takes typed text while it has the keys: the keys then stay keys.
  bool textFocus = false;

 private:
  void pollTouch(const std::vector<TouchEvent>& touches);
  void pollPad(const PadInput& pad);

  bool havePointer_ = false;
  int realX_ = 0, realY_ = 0;  // where the mouse itself last was
  struct finger {
    bool down = false;
    int startX = 0, startY = 0;
    int held = 0;  // updates since it touched
    bool dragged = false, opened = false;
  } finger_;
};

}  // namespace tolvane
