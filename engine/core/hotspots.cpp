#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"

namespace tolvane {

Rectangle Game::SceneArea() const {
  if (SceneRect.W > 0 && SceneRect.H > 0) return SceneRect;
  return {0, 0, static_cast<double>(Width), static_cast<double>(Height)};
}

const std::vector<Hotspot>& Game::SceneHotspots(const std::string& name) {
  // Built once per scene and kept for the run: widgets hold pointers into these vectors
  // across updates, so an entry is never rebuilt or replaced.
  auto it = rt().scene.exitHotspots.find(name);
  if (it != rt().scene.exitHotspots.end()) return it->second;
  static const std::vector<Hotspot> none;
  const Scene* s = SceneManager ? SceneManager->Find(name) : nullptr;
  if (!s) return none;
  // Exit hotspots may call game callables; work on a copy so they cannot pull the scene away.
  const Scene scene = *s;
  std::vector<Hotspot> all;
  all.reserve(scene.Hotspots.size() + scene.Exits.size());
  all.insert(all.end(), scene.Hotspots.begin(), scene.Hotspots.end());
  for (const Exit& e : scene.Exits) all.push_back(e.hotspot(*this));
  return rt().scene.exitHotspots.emplace(name, std::move(all)).first->second;
}

const Hotspot* Game::HotspotAt(Point p) {
  if (rt().scene.current.empty()) return nullptr;
  for (const Hotspot& h : SceneHotspots(rt().scene.current)) {
    if (h.Area && h.Area->Contains(p) && HotspotActive(*this, h)) return &h;
  }
  return nullptr;
}

}  // namespace tolvane
