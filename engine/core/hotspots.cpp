#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/scene/runtime.h"

namespace tolvane {

namespace {

// The hotspot c carries, its area moved to c's box; null when it carries none.
const Hotspot* carriedHotspot(Game& g, const runtimeChar& c) {
  if (!c.def.Hotspot) return nullptr;
  auto& made = g.rt().scene.characterHotspots;
  auto it = made.find(c.def.Name);
  if (it == made.end()) {
    Hotspot h = *c.def.Hotspot;
    if (h.Name.empty()) h.Name = c.def.Name;
    if (h.Label.Empty()) h.Label = c.def.DisplayName();
    if (h.Forms.empty()) h.Forms = c.def.Forms;
    it = made.emplace(c.def.Name, std::move(h)).first;
  }
  const Rectangle box = characterBox(g, c);  // as drawn, depth scaling included
  Hotspot& h = it->second;
  if (!h.Area || !(h.Area->Bounds() == box)) h.Area = box;
  return &h;
}

bool anyCarried(const Game& g) {
  for (const auto& [name, c] : g.rt().cast.chars) {
    if (c.def.Hotspot) return true;
  }
  return false;
}

// Hands visit the hotspots of the current scene with an area, in hit order, until it returns
// true; that one is returned.
template <class F>
const Hotspot* inHitOrder(Game& g, F&& visit) {
  if (g.rt().scene.current.empty()) return nullptr;
  if (anyCarried(g)) {
    const std::vector<const runtimeChar*> drawn = sceneCharactersInDrawOrder(g);
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
      const Hotspot* h = carriedHotspot(g, **it);
      if (h && visit(*h)) return h;
    }
  }
  for (const Hotspot& h : g.SceneHotspots(g.rt().scene.current)) {
    if (h.Area && visit(h)) return &h;
  }
  return nullptr;
}

}  // namespace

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
  return inHitOrder(*this, [this, p](const Hotspot& h) {
    return h.Area->Contains(p) && HotspotActive(*this, h);
  });
}

std::vector<const Hotspot*> HotspotsInHitOrder(Game& g) {
  std::vector<const Hotspot*> out;
  inHitOrder(g, [&g, &out](const Hotspot& h) {
    if (HotspotActive(g, h)) out.push_back(&h);
    return false;
  });
  return out;
}

const Hotspot* ActiveHotspotNamed(Game& g, const std::string& name) {
  return inHitOrder(
      g, [&g, &name](const Hotspot& h) { return h.Name == name && HotspotActive(g, h); });
}

std::string CarrierOf(const Game& g, const Hotspot& h) {
  for (const auto& [name, made] : g.rt().scene.characterHotspots) {
    if (&made == &h) return name;
  }
  return "";
}

Point WalkToPoint(Game& g, const Hotspot& h) {
  if (const runtimeChar* c = g.rt().cast.Find(CarrierOf(g, h))) {
    return {c->pos.X + h.WalkTo->X, c->pos.Y + h.WalkTo->Y};
  }
  return *h.WalkTo;
}

}  // namespace tolvane
