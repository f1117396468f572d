// The mouse and keyboard snapshot of one update, with consumption so that one reader takes a click.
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
  // Characters typed in this update (not part of the consumption rules).
  const std::vector<char32_t>& Typed() const { return typed; }

  int mouseX = 0, mouseY = 0;
  bool leftPressed = false, leftConsumed = false;
  bool rightPressed = false, rightConsumed = false;
  double wheelX = 0, wheelY = 0;
  std::vector<Key> keysPressed;
  std::vector<Key> keysConsumed;
  std::vector<char32_t> typed;
};

}  // namespace tolvane
