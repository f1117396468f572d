#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/scene/runtime.h"

namespace tolvane {

Rectangle Game::SceneArea() const {
  if (SceneRect.W > 0 && SceneRect.H > 0) return SceneRect;
  return {0, 0, static_cast<double>(Width), static_cast<double>(Height)};
}

const std::vector<Hotspot>& Game::SceneHotspots(const std::string& name) {
  SceneRuntime& rs = rt().scene;
  const uint64_t revision = SceneManager ? SceneManager->Revision(name) : 0;
  auto it = rs.exitHotspots.find(name);
  if (it != rs.exitHotspots.end() && rs.exitHotspotsRevision[name] == revision) return it->second;
  static const std::vector<Hotspot> none;
  const Scene* s = SceneManager ? SceneManager->Find(name) : nullptr;
  if (!s) return none;
  // Exit hotspots may call game callables; work on a copy so they cannot pull the scene away.
  const Scene scene = *s;
  std::vector<Hotspot> all;
  all.reserve(scene.Hotspots.size() + scene.Exits.size());
  all.insert(all.end(), scene.Hotspots.begin(), scene.Hotspots.end());
  for (const Exit& e : scene.Exits) all.push_back(e.hotspot(*this));
  rs.exitHotspotsRevision[name] = revision;
  if (it == rs.exitHotspots.end())
    return rs.exitHotspots.emplace(name, std::move(all)).first->second;
  // The replaced list lives on a while: a caller of this update may still point into it.
  rs.replacedHotspots[name] = std::move(it->second);
  it->second = std::move(all);
  return it->second;
}

const Hotspot* Game::HotspotAt(Point p) {
  if (rt().scene.current.empty()) return nullptr;
  for (const Hotspot& h : SceneHotspots(rt().scene.current)) {
    if (h.Area && h.Area->Contains(p) && HotspotActive(*this, h)) return &h;
  }
  return nullptr;
}

}  // namespace tolvane
