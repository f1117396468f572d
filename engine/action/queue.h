// The context handed to runners and conditions.
#pragma once

#include <functional>
#include <optional>

#include "engine/action/def.h"
#include "engine/item/def.h"
#include "engine/scene/def.h"

namespace tolvane {

class Game;

struct Ctx {
  tolvane::Game* Game = nullptr;
  double DT = 1.0 / 60.0;
  std::optional<tolvane::Scene> Scene;      // the current scene, refreshed before every tick
  std::optional<tolvane::Hotspot> Hotspot;  // never filled by the engine
  std::optional<tolvane::Item> Item;        // never filled by the engine
};

// An action from a function; called once per update until it returns something other than
// StatusRunning. A null function finishes at once.
ActionPtr Custom(std::function<Status(Ctx&)> fn);

}  // namespace tolvane
