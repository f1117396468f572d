#include "engine/character/runtime.h"
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/scene/path.h"

namespace tolvane {

namespace {

// The actors of a scene: its own list when it gives one (even an empty one), otherwise the
// registered player at its start point.
std::vector<SceneActor> sceneActors(const Game& g, const Scene& sc) {
  if (sc.Actors) return *sc.Actors;
  if (g.Player.empty()) return {};
  const Character* p = g.CharacterManager->Find(g.Player);
  if (!p) return {};
  return {SceneActor{p->Name, p->Start}};
}

// Whether name's line is showing: in its bubble, or as the open dialog's current line.
bool speaking(const Game& g, const std::string& name) {
  const speechState& s = g.rt().hud.speech;
  if (s.Active && s.Speaker == name) return true;
  if (!g.rt().dialogs.open) return false;
  const runtimeDialog& d = *g.rt().dialogs.open;
  return d.LineIdx >= 0 && d.LineIdx < static_cast<int>(d.Node.Lines.size()) &&
         d.Node.Lines[d.LineIdx].Speaker == name;
}

}  // namespace

void placeActors(Game& g, const std::string& sceneName) {
  const std::vector<SceneActor> actors = sceneActors(g, g.SceneManager->MustRef(sceneName));
  for (const SceneActor& a : actors) {
    const Character& def = g.CharacterManager->MustRef(a.CharacterName);
    auto it = g.rt().cast.chars.find(def.Name);
    if (it != g.rt().cast.chars.end()) {
      // The old path and animation stay; a stopped character never follows its stale path.
      it->second.def = def;
      it->second.pos = a.At;
      it->second.moving = false;
      continue;
    }
    runtimeChar rc;
    rc.def = def;
    rc.pos = a.At;
    g.rt().cast.chars.emplace(def.Name, std::move(rc));
  }
}

void walkCharacter(Game& g, const std::string& name, Point to) {
  auto it = g.rt().cast.chars.find(name);
  if (it == g.rt().cast.chars.end()) return;
  // A walk ordered by a script replaces the player's own: what the player walked to is dropped.
  if (name == g.Player) {
    g.rt().scene.approach.reset();
    g.rt().scene.clickWalk = false;
  }
  static const std::vector<Polygon> none;
  const std::vector<Polygon>* boxes = &none;
  if (!g.rt().scene.current.empty()) {
    const Scene& sc = g.SceneManager->MustRef(g.rt().scene.current);
    boxes = sc.Walkboxes ? &*sc.Walkboxes : &g.Walkboxes;
  }
  runtimeChar& c = it->second;
  c.path = pathfind(g.rt().scene.walkGraphs.For(*boxes), c.pos, to);
  if (c.path.empty()) c.path.push_back(to);
  c.target = c.path.back();
  c.moving = true;
}

bool characterMoving(const Game& g, const std::string& name) {
  auto it = g.rt().cast.chars.find(name);
  return it != g.rt().cast.chars.end() && it->second.moving;
}

namespace {

// Only characters of the scene on screen are heard.
void stepSound(Game& g, runtimeChar& c, double dt) {
  if (c.def.StepSound.empty()) return;
  if (!c.moving || !g.CharacterInScene(c.def.Name)) {
    c.sinceStep = -1;
    return;
  }
  const double every = c.def.StepEvery > 0 ? c.def.StepEvery : 0.4;
  if (c.sinceStep >= 0 && (c.sinceStep += dt) < every) return;
  c.sinceStep = 0;
  g.Audio.PlaySound(c.def.StepSound, false);
}

}  // namespace

void tickCharacters(Game& g, double dt) {
  tickProps(g, dt);
  // A dialog stops the player where a click sent him; a walk its actions order goes on.
  if (g.rt().scene.clickWalk && dialogActive(g)) cancelApproach(g);
  for (auto& [name, c] : g.rt().cast.chars) {
    tickAnimation(c, dt, speaking(g, name));
    stepSound(g, c, dt);
    if (!c.moving) continue;
    if (c.path.empty()) {
      if (c.target == c.pos) {
        c.moving = false;
        continue;
      }
      // A walk restored from a save has its target but no waypoints.
      c.path.push_back(c.target);
    }
    const Point next = c.path.front();
    const double d = c.pos.Dist(next);
    const double speed = c.def.Speed > 0 ? c.def.Speed : 60;
    const double step = speed * dt;
    if (d <= step) {
      // Land exactly; what is left of the step is not carried on to the next waypoint.
      c.pos = next;
      c.path.erase(c.path.begin());
      if (c.path.empty()) c.moving = false;
      continue;
    }
    const double dx = next.X - c.pos.X;
    const double dy = next.Y - c.pos.Y;
    c.pos.X += dx / d * step;
    c.pos.Y += dy / d * step;
  }
  arriveAtApproach(g);
}

bool Game::PlaceCharacter(const std::string& name, Point at) {
  runtimeChar* c = rt().cast.Find(name);
  if (!c) return false;
  if (name == Player) {
    rt().scene.approach.reset();
    rt().scene.clickWalk = false;
  }
  c->pos = c->target = at;
  c->path.clear();
  c->moving = false;
  return true;
}

bool Game::CharacterInScene(const std::string& name) const {
  if (rt().scene.current.empty()) return false;
  // Asked for every character in every frame: the scene's list is read in place.
  const Scene& sc = SceneManager->MustRef(rt().scene.current);
  if (sc.Actors) {
    for (const SceneActor& a : *sc.Actors) {
      if (a.CharacterName == name) return true;
    }
    return false;
  }
  return !Player.empty() && name == Player && CharacterManager->Find(Player);
}

tolvane::Voice Game::VoiceOf(const std::string& name) const {
  const Character* c = CharacterManager->Find(name);
  return c ? c->Voice : VoiceBubble;
}

Text Game::CharacterLabel(const std::string& name) const {
  const Character* c = CharacterManager->Find(name);
  return c ? c->DisplayName() : plain(name);
}

}  // namespace tolvane
