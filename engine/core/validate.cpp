/*
 * Checks that the names a game's content refers to are registered, and returns the first problem
 * as an error, or nothing when no check fails. Game::Validate walks stages and scenes in registry
 * order and hands each scene to validateProps for its props and hotspots.
 */
#include "engine/core/validate.h"

#include <string>
#include <unordered_set>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/util/format.h"

namespace tolvane {

namespace {

// A registry that was never set counts as holding nothing, so the check fails with an ordinary
// error instead of dereferencing null.
template <class T>
bool registered(const std::shared_ptr<Manager<T>>& m, const std::string& name) {
  return m && m->Has(name);
}

std::optional<Error> validateProps(const Scene& s, const std::shared_ptr<Manager<Asset>>& assets) {
  // Serves twice: it catches duplicate names while the props are read, then resolves the hotspots'
  // references. The prop loop therefore has to finish before the hotspot loop starts.
  std::unordered_set<std::string> names;
  for (const Prop& p : s.Props) {
    if (p.Name.empty())
      return Errorf("%w: scene %q has a prop without a name", {ErrBadProp, s.Name});
    if (!names.insert(p.Name).second) {
      return Errorf("%w: scene %q has two props named %q", {ErrBadProp, s.Name, p.Name});
    }
    const Asset* a = assets ? assets->Find(p.Picture) : nullptr;
    // A registered asset of another kind is refused with the same error as an unknown one.
    if (!a || a->Kind != AssetImage) {
      return Errorf("%w: scene %q prop %q picture %q",
                    {ErrUnknownAsset, s.Name, p.Name, p.Picture});
    }
    // Written as a negation so that a NaN frame time fails too; a test for FrameTime <= 0 would
    // let it pass.
    if (p.Clip && (p.Clip->Frames.empty() || !(p.Clip->FrameTime > 0))) {
      return Errorf("%w: scene %q prop %q: a clip needs frames and a frame time above 0",
                    {ErrBadProp, s.Name, p.Name});
    }
  }
  for (const Hotspot& h : s.Hotspots) {
    if (!h.Prop.empty() && !names.count(h.Prop)) {
      return Errorf("%w: scene %q hotspot %q prop %q", {ErrUnknownProp, s.Name, h.Name, h.Prop});
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Error> Game::Validate() const {
  if (!registered(SceneManager, StartScene)) return Errorf("%w: %q", {ErrNoStartScene, StartScene});
  if (!registered(StageManager, StartStage)) return Errorf("%w: %q", {ErrNoStartStage, StartStage});

  if (StageManager) {
    for (const std::string& name : StageManager->order) {
      const Stage& st = StageManager->MustRef(name);
      if (!st.Background.empty() && !registered(AssetManager, st.Background)) {
        return Errorf("%w: stage %q background %q", {ErrUnknownAsset, st.Name, st.Background});
      }
    }
  }

  if (SceneManager) {
    for (const std::string& name : SceneManager->order) {
      const Scene& s = SceneManager->MustRef(name);
      const std::string& bg = s.BackgroundAsset();
      // Unlike a stage, a scene gets no exemption for an empty background name.
      if (!registered(AssetManager, bg)) {
        return Errorf("%w: scene %q background %q", {ErrUnknownAsset, s.Name, bg});
      }
      if (!s.Music.empty() && !registered(AssetManager, s.Music)) {
        return Errorf("%w: scene %q music %q", {ErrUnknownAsset, s.Name, s.Music});
      }
      // Without an actor list the world start places the player alone.
      std::vector<std::string> actors;
      // A list that is present but empty means no actors, which differs from having no list at
      // all.
      if (s.Actors) {
        for (const SceneActor& a : *s.Actors) actors.push_back(a.CharacterName);
      } else if (registered(CharacterManager, Player)) {
        actors.push_back(Player);
      }
      for (const std::string& c : actors) {
        if (!registered(CharacterManager, c)) {
          return Errorf("%w: scene %q actor %q", {ErrUnknownCharacter, s.Name, c});
        }
      }
      if (auto err = validateProps(s, AssetManager)) return err;
      for (const Exit& e : s.Exits) {
        // An exit may leave To empty; otherwise it has to name a registered scene.
        if (!e.To.empty() && !registered(SceneManager, e.To)) {
          return Errorf("%w: scene %q exit to %q", {ErrUnknownScene, s.Name, e.To});
        }
      }
    }
  }

  for (const std::string* script : {&StartScript, &FinaleScript}) {
    if (!script->empty() && !registered(ScriptManager, *script)) {
      return Errorf("%w: %q", {ErrUnknownScript, *script});
    }
  }

  // A game may have no player. The scene loop skips an unregistered player where a scene has no
  // actor list, so such a name is caught here.
  if (!Player.empty() && !registered(CharacterManager, Player)) {
    return Errorf("%w: player %q", {ErrUnknownCharacter, Player});
  }

  if (rt().activeTheme.empty() || !registered(ThemeManager, rt().activeTheme)) {
    return Errorf("tolvane: no active theme (got %q)", {rt().activeTheme});
  }
  return std::nullopt;
}

}  // namespace tolvane
