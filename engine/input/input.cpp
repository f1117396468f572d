#include "engine/input/input.h"

#include <algorithm>

namespace tolvane {

void Input::poll(const FrameInput& in) {
  mouseX = in.MouseX;
  mouseY = in.MouseY;
  leftPressed = in.LeftPressed;
  leftConsumed = false;
  rightPressed = in.RightPressed;
  rightConsumed = false;
  wheelX = in.WheelX;
  wheelY = in.WheelY;
  // assign() keeps the vectors' storage from update to update.
  keysPressed.assign(in.Keys.begin(), in.Keys.end());
  keysConsumed.clear();
  typed.assign(in.Typed.begin(), in.Typed.end());
}

bool Input::consumedClick() {
  if (!LeftClicked()) return false;
  ConsumeLeft();
  return true;
}

static bool contains(const std::vector<Key>& v, Key k) {
  return std::find(v.begin(), v.end(), k) != v.end();
}

bool Input::KeyPressed(Key k) const {
  if (contains(keysConsumed, k)) return false;
  return contains(keysPressed, k);
}

bool Input::ClaimKey(Key k) {
  if (!KeyPressed(k)) return false;
  keysConsumed.push_back(k);
  return true;
}

}  // namespace tolvane
