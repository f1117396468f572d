// Shared helpers for engine tests: a minimal registered game, the loop adapter driven update by
// update, frames drawn into an image, scripted input, probe widgets and actions that record what
// ran, and standard-error capture for debug-line tests.
//
//   auto h = Harness(MinimalGame());
//   h.Start();                 // what Run does before the window opens
//   h.Step(3);                 // three idle updates
//   h.Update(LeftClickAt(10, 20));
//   const Image& frame = h.Draw();
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/action/queue.h"
#include "engine/asset/asset.h"
#include "engine/core/game.h"
#include "engine/model/action.h"
#include "engine/model/widget.h"
#include "engine/run/loop.h"
#include "engine/scene/scene.h"
#include "engine/stage/stage.h"
#include "engine/util/log.h"
#include "platform/gfx/image.h"
#include "platform/window/headless/headless_backend.h"
#include "platform/window/key.h"

namespace tolvane::testsupport {

inline constexpr int ScreenW = 320;
inline constexpr int ScreenH = 200;

// Names of the content MinimalGame registers.
inline const std::string kWorldStage = "world";
inline const std::string kStartRoom = "room";
inline const std::string kRoomAsset = "room";

// New(spec) plus the least content that validates: the world stage "world" (start stage), the
// scene "room" (start scene, no actors) and its background asset "room", whose file does not
// exist, so it draws as a placeholder. Zero Width/Height become 320x200. Fields already set in
// spec win; content already registered under these names is kept. The preset themes come from
// New. No widget is registered, so Start() registers the default interface unless the test
// registers a widget of its own first.
inline std::unique_ptr<Game> MinimalGame(Game spec = {}) {
  if (spec.Width == 0) spec.Width = ScreenW;
  if (spec.Height == 0) spec.Height = ScreenH;
  if (spec.Title.empty()) spec.Title = "fixture";
  if (spec.StartStage.empty()) spec.StartStage = kWorldStage;
  if (spec.StartScene.empty()) spec.StartScene = kStartRoom;
  auto g = New(std::move(spec));
  if (!g->AssetManager->Has(kRoomAsset)) {
    g->AssetManager->Register(Asset{.Name = kRoomAsset,
                                    .Path = "tolvane-fixture-missing/room.png",
                                    .Kind = AssetImage,
                                    .Optional = true});
  }
  if (!g->SceneManager->Has(kStartRoom)) {
    g->SceneManager->Register(
        Scene{.Name = kStartRoom, .Background = kRoomAsset, .Actors = std::vector<SceneActor>{}});
  }
  if (!g->StageManager->Has(kWorldStage)) {
    g->StageManager->Register(Stage{.Name = kWorldStage, .World = true});
  }
  return g;
}

// --- Scripted input -------------------------------------------------------------------------

inline FrameInput MouseAt(int x, int y) {
  FrameInput in;
  in.MouseX = x;
  in.MouseY = y;
  return in;
}
inline FrameInput LeftClickAt(int x, int y) {
  FrameInput in = MouseAt(x, y);
  in.LeftPressed = true;
  return in;
}
inline FrameInput RightClickAt(int x, int y) {
  FrameInput in = MouseAt(x, y);
  in.RightPressed = true;
  return in;
}
inline FrameInput KeysDown(std::vector<Key> keys, int x = 0, int y = 0) {
  FrameInput in = MouseAt(x, y);
  in.Keys = std::move(keys);
  return in;
}

// --- The loop without a window --------------------------------------------------------------

// Owns a game and its engine adapter; calls Update/Draw directly, as the backend would.
class Harness {
 public:
  explicit Harness(std::unique_ptr<Game> game)
      : g(std::move(game)), eng(*g), screen(g->Width, g->Height) {}

  // Run's steps before the window opens (prepareRun). Returns the validation error, if any.
  std::optional<Error> Prepare() { return prepareRun(*g); }
  // Prepare() and a test failure when it returns an error.
  void Start() {
    auto err = Prepare();
    if (err) ADD_FAILURE() << "prepareRun: " << err->Text();
  }

  // One update with the given input; returns what engine::Update returned (ErrTermination
  // after Quit).
  std::optional<Error> Update(const FrameInput& in = {}) {
    ++updates;
    return eng.Update(in);
  }
  // n updates, each with the same input (so a press in `in` is a new press in every one of
  // them); stops at the first update that returns an error and returns it.
  std::optional<Error> Step(int n, const FrameInput& in = {}) {
    for (int i = 0; i < n; ++i) {
      if (auto err = Update(in)) return err;
    }
    return std::nullopt;
  }
  // A left click at (x, y) in one update, then `after` updates without input at that position.
  std::optional<Error> Click(int x, int y, int after = 0) {
    if (auto err = Update(LeftClickAt(x, y))) return err;
    return Step(after, MouseAt(x, y));
  }

  // Draws one frame into a fresh transparent Width x Height image and returns it.
  const Image& Draw() {
    screen = Image(g->Width, g->Height);
    eng.Draw(screen);
    return screen;
  }

  Game& game() { return *g; }

  std::unique_ptr<Game> g;
  engine eng;
  Image screen;
  int updates = 0;
};

// --- Recording probes -----------------------------------------------------------------------

// What ran, in order: probe widgets push "tick:<name>" / "draw:<name>", TraceAction its label.
using Trace = std::shared_ptr<std::vector<std::string>>;
inline Trace NewTrace() {
  return std::make_shared<std::vector<std::string>>();
}

// A widget with no optional capability: layer LayerHUD, always visible, not awake.
class BareProbeWidget : public Widget {
 public:
  BareProbeWidget(std::string name, Trace trace)
      : name_(std::move(name)), trace_(std::move(trace)) {}
  void Draw(Image& dst, UICtx& ctx) override {
    ++draws;
    if (trace_) trace_->push_back("draw:" + name_);
    if (onDraw) onDraw(dst, ctx);
  }
  std::string GetName() const override { return name_; }
  void Tick(UICtx& ctx) override {
    ++ticks;
    if (trace_) trace_->push_back("tick:" + name_);
    if (onTick) onTick(ctx);
  }

  int ticks = 0;
  int draws = 0;
  std::function<void(UICtx&)> onTick;
  std::function<void(Image&, UICtx&)> onDraw;

 private:
  std::string name_;
  Trace trace_;
};

// A widget with every optional capability, set through its fields.
class ProbeWidget : public BareProbeWidget, public Gated, public Layered, public Awake {
 public:
  ProbeWidget(std::string name, Trace trace, tolvane::Layer layer = LayerHUD, bool awake = false,
              ConditionPtr when = nullptr)
      : BareProbeWidget(std::move(name), std::move(trace)),
        layer(layer),
        awake(awake),
        when(std::move(when)) {}
  ConditionPtr VisibleWhen() const override { return when; }
  tolvane::Layer Layer() const override { return layer; }
  bool TicksDuringScript() const override { return awake; }

  tolvane::Layer layer;
  bool awake;
  ConditionPtr when;
};

// Builds a probe, registers it in g's widget registry and returns it.
template <class W = ProbeWidget, class... A>
std::shared_ptr<W> AddProbe(Game& g, A&&... args) {
  auto w = std::make_shared<W>(std::forward<A>(args)...);
  g.WidgetManager->Register(w);
  return w;
}

// An action that records `label` in the trace on each tick and finishes after `ticks` ticks
// (1: at once).
inline ActionPtr TraceAction(Trace trace, std::string label, int ticks = 1) {
  auto left = std::make_shared<int>(0);
  return Custom([trace, label, ticks, left](Ctx&) {
    trace->push_back(label);
    // Per start: the counter restarts after each finish.
    if (++*left >= ticks) {
      *left = 0;
      return StatusDone;
    }
    return StatusRunning;
  });
}

// A condition from a function.
class FnCondition : public Condition {
 public:
  explicit FnCondition(std::function<bool(Ctx&)> fn) : fn_(std::move(fn)) {}
  bool Eval(Ctx& ctx) const override { return fn_(ctx); }

 private:
  std::function<bool(Ctx&)> fn_;
};
inline ConditionPtr When(std::function<bool(Ctx&)> fn) {
  return std::make_shared<FnCondition>(std::move(fn));
}

// --- Pixels ---------------------------------------------------------------------------------

inline Color PixelAt(const Image& img, int x, int y) {
  return img.At(x, y);
}
inline Color Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return Color{r, g, b, a};
}

// --- Standard error and the debug log -------------------------------------------------------

// Captures everything written to standard error (file descriptor 2) while it lives; Text() ends
// the capture and returns it. Not nestable (one capture at a time).
class StderrCapture {
 public:
  StderrCapture() { ::testing::internal::CaptureStderr(); }
  ~StderrCapture() {
    if (!done_) (void)::testing::internal::GetCapturedStderr();
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  std::string Text() {
    done_ = true;
    return ::testing::internal::GetCapturedStderr();
  }

 private:
  bool done_ = false;
};

// Switches the process-wide debug log on (or off) for a scope and restores it afterwards.
class DebugLogScope {
 public:
  explicit DebugLogScope(bool on = true) : old_(DebugLog) { DebugLog = on; }
  ~DebugLogScope() { DebugLog = old_; }
  DebugLogScope(const DebugLogScope&) = delete;
  DebugLogScope& operator=(const DebugLogScope&) = delete;

 private:
  bool old_;
};

}  // namespace tolvane::testsupport
