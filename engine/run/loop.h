// The adapter the backend's loop calls: layout, update, draw.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/run/preload.h"
#include "engine/script/context.h"
#include "platform/gfx/image.h"
#include "platform/sys/error.h"
#include "platform/window/backend.h"

namespace tolvane {

class Game;

class engine : public LoopHandler {
 public:
  explicit engine(Game& g) : g(&g) {}
  std::pair<int, int> Layout(int outsideWidth, int outsideHeight) override;
  std::optional<Error> Update(const FrameInput& in) override;
  std::optional<Error> Update() { return Update(FrameInput{}); }
  void Draw(Image& screen) override;
  std::optional<bool> TakeFullscreenRequest() override;
  bool WaitsForPlayer() const override;

  Game* g;
  sceneFollow followed;  // the scene whose neighbours are decoded ahead
  bool drawnOnce = false;
};

// Ticks the widgets that tick while an action runs (Awake), topmost first.
void tickAwakeWidgets(Game& g, double dt);

void drawFullScreen(Image& dst, Game& g, const std::string& asset);

// Everything Run does before it opens the window: audio attach, derived exits, validation, the
// default interface when no widget is registered, the start stage and (on a world stage) the
// world start. Tests and tools use it to drive the loop without a backend.
std::optional<Error> prepareRun(Game& g);
// Its part that concerns the content alone, before any stage or world starts: the audio attach,
// derived exits, validation and the default interface.
std::optional<Error> prepareContent(Game& g);

// Run, with the backend driving wrap(engine) instead of the engine itself (a recorder that sees
// every input). Unlike Run it leaves the player's settings file alone unless UsePlayerSettings
// was called first.
std::optional<Error> RunWrapped(Game& g, const std::function<LoopHandler&(LoopHandler&)>& wrap);

}  // namespace tolvane
