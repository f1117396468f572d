// The context handed to runners and conditions.
#pragma once

#include <memory>
#include <optional>

#include "engine/item/item.h"
#include "engine/model/action.h"
#include "engine/scene/scene.h"

namespace tolvane {

class Game;

// The game's current scene, looked up in its registry on every read instead of copied: a scene
// replaced with Set, or a switch to another one, shows at the next read, even within a tick.
// Reads like an optional scene; absent while no registered scene is current. A scene assigned
// to it (a context built by hand) is held as a copy instead.
class CurrentSceneRef {
 public:
  CurrentSceneRef() = default;
  explicit CurrentSceneRef(const tolvane::Game* g) : game_(g) {}
  CurrentSceneRef& operator=(tolvane::Scene s);
  CurrentSceneRef& operator=(std::nullopt_t);

  const tolvane::Scene* get() const;
  bool has_value() const { return get() != nullptr; }
  explicit operator bool() const { return has_value(); }
  const tolvane::Scene* operator->() const { return get(); }
  const tolvane::Scene& operator*() const { return *get(); }
  void reset() { *this = std::nullopt; }

 private:
  const tolvane::Game* game_ = nullptr;
  std::shared_ptr<const tolvane::Scene> own_;
};

// The fixed time step of every update.
inline constexpr double frameDT = 1.0 / 60.0;

struct Ctx {
  tolvane::Game* Game = nullptr;
  double DT = 1.0 / 60.0;
  CurrentSceneRef Scene;                    // the current scene, read in place
  std::optional<tolvane::Hotspot> Hotspot;  // never filled by the engine
  std::optional<tolvane::Item> Item;        // never filled by the engine
};

}  // namespace tolvane
