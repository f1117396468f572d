/*
 * Drives the headless and the SDL backend with one recording handler and checks what each loop
 * passes to it. Headless tests script input by update number, while SDL tests push events from
 * inside an update and look for them in a later one. Updates count from 1 and the recorded inputs
 * from 0, so an event pushed in update n is expected at inputs[n]. A loop ends when the handler
 * returns an error, with ErrTermination as the normal end; the headless backend can also stop at a
 * set number of updates.
 */
#include "platform/window/headless/headless_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace tolvane {
namespace {

// Records what the loop hands it and ends it on request.
class Recorder : public LoopHandler {
 public:
  // The logical size is fixed and differs from the window sizes used, so the tests can tell
  // whether the screen follows this return value or the window.
  std::pair<int, int> Layout(int w, int h) override {
    layoutArgs = {w, h};
    return {320, 200};
  }
  // The input is stored before the hook runs, so the hook gets 1 for the first update and may
  // already look at the newest input.
  std::optional<Error> Update(const FrameInput& in) override {
    inputs.push_back(in);
    const int n = static_cast<int>(inputs.size());
    if (onUpdate) return onUpdate(n);
    return std::nullopt;
  }
  void Draw(Image& screen) override {
    // Stores how many updates came before this draw, from which the tests read the order of
    // updates and draws.
    drawnAfter.push_back(static_cast<int>(inputs.size()));
    screenSize = {screen.Width(), screen.Height()};
    // Only the first frame is marked, so a screen that was not cleared would still carry the mark
    // in the second.
    if (inputs.size() == 1) screen.Set(0, 0, Color{1, 2, 3, 255});
  }

  // The exchange empties the field as it hands the request over, so each request is taken once.
  std::optional<bool> TakeFullscreenRequest() override { return std::exchange(fullscreen, {}); }

  // Gets the number of the current update; a returned value ends the loop, and without a hook it
  // runs on.
  std::function<std::optional<Error>(int)> onUpdate;
  std::optional<bool> fullscreen;  // asked of the window after the next update
  std::vector<FrameInput> inputs;
  std::vector<int> drawnAfter;
  std::pair<int, int> layoutArgs, screenSize;
};

TEST(HeadlessBackendTest, RunsExactlyTheUpdatesAndOneDrawAfterEach) {
  HeadlessBackend b;
  Recorder r;
  std::vector<int> frames;
  std::vector<Color> corner;
  // With no hook set on the recorder, this cap is what ends the run.
  b.SetMaxUpdates(5);
  b.OnFrame([&](int n, const Image& f) {
    frames.push_back(n);
    corner.push_back(f.At(0, 0));
  });
  EXPECT_FALSE(b.Run(r, WindowConfig{1280, 800, "t"}).has_value());
  EXPECT_EQ(b.Updates(), 5);
  EXPECT_EQ(b.Draws(), 5);
  EXPECT_EQ(r.inputs.size(), 5u);
  EXPECT_EQ(r.drawnAfter, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(r.layoutArgs, (std::pair{1280, 800}));
  EXPECT_EQ(r.screenSize, (std::pair{320, 200}));
  EXPECT_EQ(b.LastFrame().Width(), 320);
  EXPECT_EQ(b.Config().Title, "t");
  // Each frame starts transparent: what update 1's draw left is gone in the next.
  EXPECT_EQ(corner[0], (Color{1, 2, 3, 255}));
  EXPECT_EQ(corner[1], Color{});

  // Counters restart with every run.
  Recorder again;
  b.SetMaxUpdates(2);
  b.Run(again, WindowConfig{});
  EXPECT_EQ(b.Updates(), 2);
  EXPECT_EQ(b.Draws(), 2);
}

TEST(HeadlessBackendTest, ScriptedInputReachesItsUpdateOnly) {
  HeadlessBackend b;
  FrameInput third;
  third.MouseX = 40;
  third.MouseY = 30;
  third.LeftPressed = true;
  third.WheelY = -1;
  third.Keys = {Key::F5, Key::A};
  third.Typed = {U'é', U'a'};
  // The number is that of the update, counted from 1, so this input is expected at r.inputs[2].
  b.SetInput(3, third);
  FrameInput sixth;
  sixth.MouseX = 1;
  sixth.RightPressed = true;
  b.SetInput(6, FrameInput{});  // replaced by the next call
  b.SetInput(6, sixth);
  b.SetMaxUpdates(6);
  Recorder r;
  b.Run(r, WindowConfig{});
  ASSERT_EQ(r.inputs.size(), 6u);
  // Updates before the first scripted one get a default input, with the cursor at 0.
  EXPECT_EQ(r.inputs[0].MouseX, 0);
  EXPECT_FALSE(r.inputs[1].LeftPressed);
  const FrameInput& got = r.inputs[2];
  EXPECT_EQ(got.MouseX, 40);
  EXPECT_EQ(got.MouseY, 30);
  EXPECT_TRUE(got.LeftPressed);
  EXPECT_EQ(got.WheelY, -1);
  EXPECT_EQ(got.Keys, (std::vector<Key>{Key::F5, Key::A}));
  EXPECT_EQ(got.Typed, (std::vector<char32_t>{U'é', U'a'}));
  for (int i : {3, 4}) {  // the cursor stays, nothing else repeats
    EXPECT_EQ(r.inputs[i].MouseX, 40);
    EXPECT_EQ(r.inputs[i].MouseY, 30);
    EXPECT_FALSE(r.inputs[i].LeftPressed);
    EXPECT_TRUE(r.inputs[i].Keys.empty());
    EXPECT_TRUE(r.inputs[i].Typed.empty());
    EXPECT_EQ(r.inputs[i].WheelY, 0);
  }
  EXPECT_EQ(r.inputs[5].MouseX, 1);
  EXPECT_TRUE(r.inputs[5].RightPressed);
}

TEST(HeadlessBackendTest, TerminationEndsTheLoopNormally) {
  const Error other("boom");
  // In the wrapped case ErrTermination sits inside another error, so a loop that compared only the
  // outermost error would report a normal end as a failure.
  struct Case {
    const char* name;
    std::optional<Error> result;
    bool wantError;
  } cases[] = {
      {"termination", ErrTermination, false},
      {"wrapped termination", Error("quit: termination", ErrTermination), false},
      {"other error", other, true},
  };
  for (const Case& c : cases) {
    HeadlessBackend b;
    Recorder r;
    // The first three updates go on and the fourth returns the case's result, which gives 4
    // updates but only 3 draws.
    r.onUpdate = [&](int n) { return n == 4 ? c.result : std::nullopt; };
    auto err = b.Run(r, WindowConfig{});
    EXPECT_EQ(err.has_value(), c.wantError) << c.name;
    if (c.wantError) {
      EXPECT_TRUE(Is(err, other)) << c.name;
    }
    EXPECT_EQ(b.Updates(), 4) << c.name;
    EXPECT_EQ(b.Draws(), 3) << c.name;  // no draw after the update that ended it
  }
}

TEST(HeadlessBackendTest, DefaultBackendCanBeReplaced) {
  HeadlessBackend h;
  // Taken before the replacement, so the check after the reset can tell that the very same object
  // is back.
  Backend& sdl = DefaultBackend();
  SetDefaultBackend(&h);
  EXPECT_EQ(&DefaultBackend(), &h);
  // Null brings back the built-in backend. It has to happen before h goes out of scope, or the
  // default would point to a destroyed object.
  SetDefaultBackend(nullptr);
  EXPECT_EQ(&DefaultBackend(), &sdl);
  EXPECT_EQ(dynamic_cast<HeadlessBackend*>(&DefaultBackend()), nullptr);
}

// The real backend on SDL's dummy video driver: a window without a display.
class SdlBackendTest : public testing::Test {
 protected:
  // The final 0 keeps a driver already chosen in the environment, so the tests can also be run on
  // a real display.
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 0); }
};

// Finds the backend's window through SDL itself by trying ids from 1 upwards; SDL returns null for
// an id not in use. The title is the only link, so each test needs its own. Null means no match
// among the first 999 ids.
SDL_Window* windowTitled(const char* title) {
  for (Uint32 id = 1; id < 1000; id++) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w != nullptr && std::string(SDL_GetWindowTitle(w)) == title) return w;
  }
  return nullptr;
}

TEST_F(SdlBackendTest, RunsTheLoopInAWindowOfTheConfiguredSize) {
  auto b = NewSdlBackend();
  Recorder r;
  int winW = 0, winH = 0;
  r.onUpdate = [&](int n) -> std::optional<Error> {
    // The size is read while the loop is running, as the window need not outlive Run.
    if (SDL_Window* w = windowTitled("Bögrevár test")) SDL_GetWindowSize(w, &winW, &winH);
    // At least three updates and one frame: a loaded machine may run several updates a frame.
    return n >= 3 && !r.drawnAfter.empty() ? std::optional<Error>(ErrTermination) : std::nullopt;
  };
  auto err = b->Run(r, WindowConfig{1280, 800, "Bögrevár test", true});
  ASSERT_FALSE(err.has_value()) << err->Text();
  EXPECT_GE(r.inputs.size(), 3u);
  EXPECT_EQ(winW, 1280);
  EXPECT_EQ(winH, 800);
  EXPECT_EQ(r.layoutArgs, (std::pair{1280, 800}));
  EXPECT_EQ(r.screenSize, (std::pair{320, 200}));
  ASSERT_GE(r.drawnAfter.size(), 1u);
  EXPECT_GE(r.drawnAfter.front(), 1);  // no frame before the first update
}

TEST_F(SdlBackendTest, EventsBecomeTheNextUpdatesInput) {
  auto b = NewSdlBackend();
  Recorder r;
  r.onUpdate = [&](int n) -> std::optional<Error> {
    // Everything is pushed during the first update, so all of it has to arrive together in the
    // second.
    if (n == 1) {
      SDL_Window* w = windowTitled("events");
      if (w == nullptr) return Error("no window");
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.scancode = SDL_SCANCODE_F5;
      SDL_PushEvent(&e);
      // The event is reused with only the repeat flag and the key changed. F9 must then be absent
      // from Keys, where F5 and A remain.
      e.key.repeat = 1;  // auto-repeat is not a new press
      e.key.keysym.scancode = SDL_SCANCODE_F9;
      SDL_PushEvent(&e);
      e = SDL_Event{};
      e.type = SDL_KEYDOWN;
      e.key.keysym.scancode = SDL_SCANCODE_A;
      SDL_PushEvent(&e);
      e = SDL_Event{};
      e.type = SDL_TEXTINPUT;
      // The byte 0xff is not valid UTF-8, so the typed text must come out as é followed by U+FFFD.
      std::strcpy(e.text.text, "é\xff");
      SDL_PushEvent(&e);
      e = SDL_Event{};
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.windowID = SDL_GetWindowID(w);
      e.button.button = SDL_BUTTON_RIGHT;
      e.button.state = SDL_PRESSED;
      e.button.x = 640;  // window pixels: the middle of the 1280 x 800 window
      e.button.y = 400;
      SDL_PushEvent(&e);
      e = SDL_Event{};
      e.type = SDL_MOUSEWHEEL;
      e.wheel.windowID = SDL_GetWindowID(w);
      // Both the whole-step and the precise field are set, as in a real wheel event, so the test
      // holds whichever one is read.
      e.wheel.y = -1;
      e.wheel.preciseY = -1;
      SDL_PushEvent(&e);
    }
    return n == 3 ? std::optional<Error>(ErrTermination) : std::nullopt;
  };
  auto err = b->Run(r, WindowConfig{1280, 800, "events", true});
  ASSERT_FALSE(err.has_value()) << err->Text();
  ASSERT_EQ(r.inputs.size(), 3u);
  const FrameInput& in = r.inputs[1];
  EXPECT_EQ(in.Keys, (std::vector<Key>{Key::F5, Key::A}));
  EXPECT_EQ(in.Typed, (std::vector<char32_t>{U'é', U'\uFFFD'}));
  EXPECT_TRUE(in.RightPressed);
  EXPECT_FALSE(in.LeftPressed);
  // The window is 4 times the logical screen in both directions: 640 / 4 = 160 and 400 / 4 = 100.
  EXPECT_EQ(in.MouseX, 160);  // logical pixels
  EXPECT_EQ(in.MouseY, 100);
  EXPECT_EQ(in.WheelY, -1);
  // Presses last for one update, while the cursor position carries over.
  EXPECT_TRUE(r.inputs[2].Keys.empty());
  EXPECT_FALSE(r.inputs[2].RightPressed);
  EXPECT_EQ(r.inputs[2].MouseX, 160);
}

// A key is held from its press to its release; the handler's fullscreen request is carried out
// and reported, and F11 still toggles it.
TEST_F(SdlBackendTest, HeldKeysAndFullscreenRequests) {
  auto b = NewSdlBackend();
  Recorder r;
  auto key = [](Uint32 type, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
  };
  // Each step shows one update later. H goes down in update 1 and up in 4, so inputs 1 to 3 hold
  // it and input 4 does not. The fullscreen request of update 2 shows at input 2, and F11, pushed
  // in update 5, undoes it at input 5.
  r.onUpdate = [&](int n) -> std::optional<Error> {
    if (n == 1) key(SDL_KEYDOWN, SDL_SCANCODE_H);
    if (n == 2) r.fullscreen = true;
    if (n == 4) key(SDL_KEYUP, SDL_SCANCODE_H);
    if (n == 5) key(SDL_KEYDOWN, SDL_SCANCODE_F11);
    return n == 7 ? std::optional<Error>(ErrTermination) : std::nullopt;
  };
  auto err = b->Run(r, WindowConfig{640, 400, "held", true});
  ASSERT_FALSE(err.has_value()) << err->Text();
  ASSERT_EQ(r.inputs.size(), 7u);
  EXPECT_TRUE(r.inputs[0].Held.empty());
  for (int i : {1, 2, 3}) EXPECT_EQ(r.inputs[size_t(i)].Held, std::vector<Key>{Key::H}) << i;
  EXPECT_TRUE(r.inputs[4].Held.empty());
  EXPECT_FALSE(r.inputs[1].Fullscreen);
  EXPECT_TRUE(r.inputs[2].Fullscreen);
  EXPECT_TRUE(r.inputs[4].Fullscreen);
  EXPECT_FALSE(r.inputs[5].Fullscreen) << "F11 left it";
  // F11 is used up by the backend and does not reach the handler as a key press.
  EXPECT_TRUE(r.inputs[5].Keys.empty());
}

// SDL's virtual joystick, a controller the loop sees as any other: plugged in, A and the left
// shoulder pressed, the stick tilted, pulled out.
TEST_F(SdlBackendTest, AControllerPluggedInPressedAndPulledOut) {
  auto b = NewSdlBackend();
  Recorder r;
  int index = -1;
  SDL_Joystick* joy = nullptr;
  // The steps lie several updates apart, leaving room for each change to be noticed before the
  // next: attached at 2, pressed at 5, A released at 8, detached at 10, ended at 14. The shoulder
  // button and the stick are never let go.
  r.onUpdate = [&](int n) -> std::optional<Error> {
    if (n == 2) {
      index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
      if (index < 0) return Error(std::string("no virtual joystick: ") + SDL_GetError());
      joy = SDL_JoystickOpen(index);
      if (joy == nullptr) return Error(std::string("cannot open it: ") + SDL_GetError());
    }
    if (n == 5) {
      SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
      SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
      SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    }
    if (n == 8) SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 0);
    // The test's own handle is closed before the device behind it is detached.
    if (n == 10) {
      SDL_JoystickClose(joy);
      SDL_JoystickDetachVirtual(index);
    }
    return n == 14 ? std::optional<Error>(ErrTermination) : std::nullopt;
  };
  // The dummy video driver's window never has the focus, without which SDL drops a controller's
  // buttons and sticks.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  auto err = b->Run(r, WindowConfig{320, 200, "pad", true});
  // Cleared before the first ASSERT, so a failure cannot leave the hint set for later tests.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
  ASSERT_FALSE(err.has_value()) << err->Text();
  ASSERT_EQ(r.inputs.size(), 14u);
  EXPECT_FALSE(r.inputs[0].Pad.Connected);
  // Totals over the whole run are compared rather than fixed updates, so the test does not depend
  // on the exact update in which SDL reports a change.
  int connected = 0, pressedA = 0, shoulder = 0, heldA = 0;
  double stick = 0;
  for (const FrameInput& in : r.inputs) {
    connected += in.Pad.Connected;
    heldA += std::count(in.Pad.Held.begin(), in.Pad.Held.end(), PadButton::A);
    for (PadButton p : in.Pad.Pressed) {
      pressedA += p == PadButton::A;
      shoulder += p == PadButton::LeftShoulder;
    }
    // The largest value is kept because the stick need not stay tilted once the controller is
    // gone. Full tilt is 32767, which should scale to about 1.
    stick = std::max(stick, in.Pad.StickX);
  }
  EXPECT_GT(connected, 0);
  EXPECT_EQ(pressedA, 1);  // once, at the press: not while held, not at the release
  EXPECT_EQ(shoulder, 1);
  EXPECT_GT(stick, 0.99);
  EXPECT_FALSE(r.inputs.back().Pad.Connected);
  EXPECT_GT(heldA, 0);
  // The shoulder was still down when it was pulled out: nothing stays held.
  EXPECT_TRUE(r.inputs.back().Pad.Held.empty());
}

// A finger on the window: its own input in logical pixels, and no mouse click made up from it.
TEST_F(SdlBackendTest, AFingerIsATouchNotAMouse) {
  auto b = NewSdlBackend();
  Recorder r;
  // Finger 7 goes down and up within one update with finger 8 in between, so a short tap must
  // survive as two separate touches and the second finger must leave no trace.
  r.onUpdate = [&](int n) -> std::optional<Error> {
    if (n == 1) {
      SDL_Event e{};
      e.type = SDL_FINGERDOWN;
      e.tfinger.fingerId = 7;
      e.tfinger.x = 0.5f;
      e.tfinger.y = 0.25f;
      SDL_PushEvent(&e);
      e.type = SDL_FINGERDOWN;  // a second finger is not followed
      e.tfinger.fingerId = 8;
      SDL_PushEvent(&e);
      e.type = SDL_FINGERUP;
      e.tfinger.fingerId = 7;
      SDL_PushEvent(&e);
    }
    return n == 3 ? std::optional<Error>(ErrTermination) : std::nullopt;
  };
  auto err = b->Run(r, WindowConfig{1280, 800, "touch", true});
  ASSERT_FALSE(err.has_value()) << err->Text();
  ASSERT_EQ(r.inputs.size(), 3u);
  const FrameInput& in = r.inputs[1];
  ASSERT_EQ(in.Touches.size(), 2u);
  EXPECT_EQ(in.Touches[0].Phase, TouchPhase::Down);
  EXPECT_EQ(in.Touches[1].Phase, TouchPhase::Up);
  // SDL gives finger positions as fractions of the window, so 0.5 of 320 is 160 and 0.25 of 200 is
  // 50.
  EXPECT_EQ(std::pair(in.Touches[0].X, in.Touches[0].Y), std::pair(160, 50));
  EXPECT_FALSE(in.LeftPressed);
}

// The hook fails on the very first update, and Run must hand back that same error rather than
// swallow it like a termination.
TEST_F(SdlBackendTest, AnUpdateErrorIsReturned) {
  auto b = NewSdlBackend();
  Recorder r;
  const Error boom("boom");
  r.onUpdate = [&](int) -> std::optional<Error> { return boom; };
  auto err = b->Run(r, WindowConfig{320, 200, "error", false});
  EXPECT_TRUE(Is(err, boom));
}

TEST(SdlBackendDeathTest, AMissingDisplayIsAnErrorNotACrash) {
  // In this style the child process starts the test binary afresh instead of continuing from a
  // fork, which matters once earlier SDL tests may have started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 only if Run returned an error starting with "sdl: " and no update had
  // run; a crash or any other outcome gives a different status. The driver name is overwritten in
  // the child alone, so the other tests keep theirs.
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no-such-display", 1);
        Recorder r;
        auto err = NewSdlBackend()->Run(r, WindowConfig{1280, 800, "x", true});
        std::exit(err.has_value() && err->Text().rfind("sdl: ", 0) == 0 && r.inputs.empty() ? 0
                                                                                            : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolvane
