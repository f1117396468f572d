/*
 * Works out from the scene definitions which pictures to decode early and which to release.
 * scenePictures and nextScenes only read the registries; the prefetch functions and followScene
 * pass the resulting names to the loaded assets kept in the game's runtime. followScene needs the
 * same sceneFollow on successive calls, because it detects a scene change by the name stored there
 * and counts frames in it.
 */
#include "engine/run/preload.h"

#include <algorithm>
#include <set>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/model/visit.h"

namespace tolvane {

namespace {

class sceneNames : public ActionVisitor {
 public:
  void Name(RefKind kind, const std::string& name) override {
    // Other reference kinds are dropped, and the set merges a scene named by several actions.
    if (kind == RefScene && !name.empty()) found.insert(name);
  }
  void walk(const ActionPtr& a) {
    if (a) a->Visit(*this);
  }
  std::set<std::string> found;
};

void addUnique(std::vector<std::string>& v, const std::string& s) {
  if (!s.empty() && std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
}

loadedAssets& pictures(Game& g) {
  return *g.rt().draw.loaded;
}

void prefetchScene(Game& g, const std::string& scene) {
  const Scene* s = g.SceneManager->Find(scene);
  if (!s) return;
  pictures(g).prefetchBackground(*g.AssetManager, s->BackgroundAsset(), g.Width, g.Height);
  for (const std::string& name : scenePictures(g, scene)) {
    // The background was already requested above, with the game's width and height.
    if (name != s->BackgroundAsset()) pictures(g).prefetch(*g.AssetManager, name);
  }
}

}  // namespace

std::vector<std::string> scenePictures(const Game& g, const std::string& scene) {
  std::vector<std::string> out;
  const Scene* s = g.SceneManager->Find(scene);
  if (!s) return out;
  addUnique(out, s->BackgroundAsset());
  for (const Prop& p : s->Props) addUnique(out, p.Picture);
  std::vector<std::string> cast;
  if (s->Actors) {
    for (const SceneActor& a : *s->Actors) cast.push_back(a.CharacterName);
  } else {
    cast.push_back(g.Player);
  }
  for (const std::string& name : cast) {
    if (const Character* c = g.CharacterManager->Find(name)) addUnique(out, c->Sprite);
  }
  return out;
}

std::vector<std::string> nextScenes(const Game& g, const std::string& scene) {
  std::vector<std::string> out;
  const Scene* s = g.SceneManager->Find(scene);
  if (!s) return out;
  sceneNames v;
  for (const Hotspot& h : s->Hotspots) {
    for (const ActionPtr* a :
         {&h.OnLook, &h.OnUse, &h.OnTalk, &h.OnTake, &h.OnGive, &h.OnUseWithAny}) {
      v.walk(*a);
    }
    for (const auto& [item, a] : h.OnUseWith) v.walk(a);
    for (const auto& [verb, a] : h.OnVerb) v.walk(a);
  }
  for (const Exit& e : s->Exits) {
    // An exit without To leads back to the previous scene, which the definition cannot name, so it
    // adds nothing.
    if (!e.To.empty()) v.found.insert(e.To);
    v.walk(e.Blocked);
  }
  for (const Trigger& t : s->Triggers) v.walk(t.Do);
  v.walk(s->OnEnter);
  v.walk(s->OnLeave);
  // The set yields the names in sorted order, whatever order the unordered verb maps gave.
  for (const std::string& name : v.found) {
    if (name != scene) out.push_back(name);
  }
  return out;
}

void prefetchFirstFrame(Game& g) {
  // A world stage with no current scene yet falls through to the stage's own background.
  if (g.OnWorldStage() && !g.rt().scene.current.empty()) {
    prefetchScene(g, g.rt().scene.current);
  } else if (const Stage* st = g.StageManager->Find(g.rt().stage.current)) {
    pictures(g).prefetchBackground(*g.AssetManager, st->Background, g.Width, g.Height);
  }
  for (const std::string& item : g.Inventory.items) {
    if (const Item* it = g.ItemManager->Find(item))
      pictures(g).prefetch(*g.AssetManager, it->Sprite);
  }
}

void followScene(Game& g, sceneFollow& f) {
  const std::string& current = g.rt().scene.current;
  if (current.empty()) return;
  if (current != f.scene) {
    f.scene = current;
    f.frames = 0;
    // Filled before anything is dropped, so a picture shared by a distant scene and a kept one
    // survives.
    std::set<std::string> keep;
    for (const std::string& name : scenePictures(g, current)) keep.insert(name);
    for (const std::string& next : nextScenes(g, current)) {
      for (const std::string& name : scenePictures(g, next)) keep.insert(name);
    }
    // Only scene pictures go: items, stages and the interface keep theirs.
    std::vector<std::string> far;
    for (const std::string& scene : g.SceneManager->Names()) {
      for (const std::string& name : scenePictures(g, scene)) {
        if (!keep.count(name)) far.push_back(name);
      }
    }
    pictures(g).drop(far);
  }
  // The count keeps rising past the threshold, so testing for equality lets this through once per
  // stay: on the 30th call, counting the one that noticed the change.
  if (++f.frames != kDecodeAheadAfterFrames) return;
  for (const std::string& next : nextScenes(g, current)) prefetchScene(g, next);
}

}  // namespace tolvane
