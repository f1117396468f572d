// Scenes, hotspots and their actors.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/action/def.h"
#include "engine/i18n/text.h"
#include "engine/scene/exit.h"
#include "engine/scene/prop.h"
#include "engine/scene/trigger.h"
#include "engine/util/geometry.h"

namespace tolvane {

class Game;

enum CursorKind : int {
  CursorDefault = 0,
  CursorLook = 1,
  CursorUse = 2,
  CursorTalk = 3,
  CursorTake = 4,
  CursorExit = 5,
};

struct Hotspot {
  std::string Name;
  OptionalShape Area;
  Text Label;
  CursorKind Cursor = CursorDefault;
  ActionPtr OnLook;
  ActionPtr OnUse;
  ActionPtr OnTalk;
  ActionPtr OnTake;
  ActionPtr OnGive;
  std::unordered_map<std::string, ActionPtr> OnUseWith;  // item name -> action
  ActionPtr OnUseWithAny;
  std::unordered_map<std::string, ActionPtr> OnVerb;  // further verbs
  std::string Prop;  // when set, the hotspot is there only while this prop of its scene shows

  // The action this hotspot runs for verb, or null.
  ActionPtr handler(const std::string& verb) const;
};

struct SceneActor {
  std::string CharacterName;
  Point At;
};

struct Scene {
  std::string Name;
  Text Title;
  std::string Background;
  std::string Music;
  std::vector<Hotspot> Hotspots;
  std::vector<Exit> Exits;
  std::optional<std::vector<Polygon>> Walkboxes;  // never given: the game's; empty: none
  std::vector<Trigger> Triggers;
  std::optional<std::vector<SceneActor>> Actors;  // never given: the player; empty: nobody
  ActionPtr OnEnter;
  ActionPtr OnLeave;
  std::function<std::vector<Exit>(Game&)> Derived;
  std::vector<tolvane::Prop> Props;  // pictures over the background, in drawing order

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "scene"; }
  const std::string& BackgroundAsset() const { return Background.empty() ? Name : Background; }
};

}  // namespace tolvane
