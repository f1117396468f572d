/*
 * Gathers mouse, touch, keyboard and controller input into one state per update. poll overwrites
 * the last update's presses and clears what was consumed; touch and controller then add their
 * clicks and keys on top, so readers need not know the source. Readers consume a click or key to
 * hide it from those that ask later in the same update.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cstdlib>

namespace tolvane {

void Input::poll(const FrameInput& in) {
  // A mouse button clicks where the mouse is, wherever keys or a finger put the pointer.
  if (!havePointer_ || in.MouseX != realX_ || in.MouseY != realY_ || in.LeftPressed ||
      in.RightPressed) {
    PointAt(in.MouseX, in.MouseY);
  }
  havePointer_ = true;
  // Kept apart from mouseX and mouseY, so a resting mouse does not pull back a pointer that
  // something else moved.
  realX_ = in.MouseX;
  realY_ = in.MouseY;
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
  keysHeld.assign(in.Held.begin(), in.Held.end());
  fullscreen = in.Fullscreen;
  shift = in.Shift;
  lifted = liftConsumed = false;
  // These come after the assignments above, which would otherwise wipe the clicks and keys they
  // add.
  pollTouch(in.Touches);
  pollPad(in.Pad);
}

void Input::pollTouch(const std::vector<TouchEvent>& touches) {
  bool touched = false;
  for (const TouchEvent& t : touches) {
    switch (t.Phase) {
      case TouchPhase::Down:
        // A fresh finger clears held, dragged and opened. One finger is tracked, so another Down
        // replaces it.
        finger_ = finger{.down = true, .startX = t.X, .startY = t.Y};
        touched = true;
        PointAt(t.X, t.Y);
        break;
      case TouchPhase::Move:
        if (!finger_.down) break;
        PointAt(t.X, t.Y);
        if (std::abs(t.X - finger_.startX) > kDragSlop ||
            std::abs(t.Y - finger_.startY) > kDragSlop)
          finger_.dragged = true;
        break;
      case TouchPhase::Up:
        if (!finger_.down) break;
        PointAt(t.X, t.Y);
        // After a hold, lifting gives a Lift and no left click; after a drag it gives neither.
        if (finger_.opened) {
          lifted = true;
        } else if (!finger_.dragged) {
          leftPressed = true;
        }
        finger_.down = false;
        break;
    }
  }
  // The update it touched in counts as none: the hold is kHoldUpdates after that.
  if (!finger_.down || touched || finger_.dragged || finger_.opened) return;
  // Touching in update 0 gives the right click in update 24; opened then keeps it from repeating.
  if (++finger_.held >= kHoldUpdates) {
    finger_.opened = true;
    rightPressed = true;
  }
}

void Input::pollPad(const PadInput& pad) {
  padConnected = pad.Connected;
  if (pad.Connected) {
    padHeld.assign(pad.Held.begin(), pad.Held.end());
  } else {
    // A controller that is unplugged leaves no button held and its stick at rest.
    padHeld.clear();
  }
  padStickX = pad.Connected ? pad.StickX : 0;
  padStickY = pad.Connected ? pad.StickY : 0;
  for (PadButton b : pad.Pressed) {
    switch (b) {
      case PadButton::A:
        leftPressed = true;
        break;
      case PadButton::B:
        rightPressed = true;
        break;
      case PadButton::Start:
        // The key that opens the options, so a game sees one way in.
        keysPressed.push_back(Key::Escape);
        break;
      case PadButton::LeftShoulder:
        shift = true;
        keysPressed.push_back(Key::Tab);
        break;
      case PadButton::RightShoulder:
        keysPressed.push_back(Key::Tab);
        break;
      default:
        break;
    }
  }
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
  // Consumption goes by key, not by press: a consumed Tab hides both the keyboard's and a shoulder
  // button's for this update.
  if (contains(keysConsumed, k)) return false;
  return contains(keysPressed, k);
}

bool Input::KeyHeld(Key k) const {
  return contains(keysHeld, k);
}

bool Input::PadHeld(PadButton b) const {
  return std::find(padHeld.begin(), padHeld.end(), b) != padHeld.end();
}

// Checks and consumes in one step, so the first caller in an update gets the key and later ones
// get false.
bool Input::ClaimKey(Key k) {
  if (!KeyPressed(k)) return false;
  keysConsumed.push_back(k);
  return true;
}

}  // namespace tolvane
