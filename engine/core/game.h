// The author's record of a whole adventure: configuration, registries, the story's state and
// the public operations. The engine's run-time state is held apart (core/runtime.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/asset/audio.h"
#include "engine/character/character.h"
#include "engine/dialog/dialog.h"
#include "engine/i18n/engine_texts.h"
#include "engine/i18n/text.h"
#include "engine/input/input.h"
#include "engine/item/inventory.h"
#include "engine/item/item.h"
#include "engine/model/action.h"
#include "engine/model/manager.h"
#include "engine/model/widget.h"
#include "engine/scene/exit.h"
#include "engine/scene/scene.h"
#include "engine/script/script.h"
#include "engine/stage/stage.h"
#include "engine/state/message_log.h"
#include "engine/state/save.h"
#include "engine/state/state.h"
#include "engine/theme/theme.h"
#include "engine/util/geometry.h"
#include "engine/verb/verb.h"
#include "platform/gfx/image.h"
#include "platform/sys/error.h"

namespace tolvane {

struct Runtime;

// Owns the engine's run-time state of a Game (core/runtime.h), created with it. Only the engine
// reaches inside; tools and tests read a running game through its view (core/view.h).
class RuntimeHolder {
 public:
  RuntimeHolder();
  ~RuntimeHolder();
  RuntimeHolder(RuntimeHolder&& o) noexcept;
  RuntimeHolder& operator=(RuntimeHolder&& o) noexcept;
  Runtime& get() { return *p_; }
  const Runtime& get() const { return *p_; }

 private:
  Runtime* p_;
};

class Game {
 public:
  // --- The author's configuration: set these in the record given to New, or before Run. ------

  std::string Title;  // the window's title
  // The logical screen in pixels (320 x 200 in the demo); every coordinate of the content is in
  // these pixels from the top left. The window shows it WindowScale times larger.
  int Width = 0;
  int Height = 0;
  // The content, one registry per kind, filled with Register before Run. New creates the empty
  // ones; the verbs get look, use, talk and take, the themes the four presets.
  std::shared_ptr<Manager<tolvane::Item>> ItemManager;
  std::shared_ptr<Manager<tolvane::Scene>> SceneManager;
  std::shared_ptr<Manager<tolvane::Character>> CharacterManager;
  std::shared_ptr<Manager<tolvane::Dialog>> DialogManager;
  std::shared_ptr<Manager<tolvane::Script>> ScriptManager;
  std::shared_ptr<Manager<tolvane::Asset>> AssetManager;
  std::shared_ptr<Manager<tolvane::Verb>> VerbManager;
  std::shared_ptr<Manager<tolvane::Widget>> WidgetManager;
  std::shared_ptr<Manager<tolvane::Theme>> ThemeManager;
  std::shared_ptr<Manager<tolvane::Stage>> StageManager;
  // Where exits place their default doorways; empty (zero W or H): the whole screen.
  Rectangle SceneRect;
  // Look and take answers for exits that have none of their own; null: none.
  std::function<ActionPtr(const Exit&)> ExitLook;
  std::function<ActionPtr(const Exit&)> ExitTake;
  // What using an item on a hotspot that takes nothing of it does; null: the engine's own answer.
  std::function<ActionPtr(const std::string& item, const Hotspot&)> UseWithFail;
  std::string StartStage;    // a registered stage, entered first
  std::string StartScene;    // a registered scene, where the world starts (StartAt)
  std::string StartScript;   // a registered script run at the world start, or empty (OnStart)
  std::string FinaleScript;  // a registered script run after it, or empty (OnFinale)
  std::string StartTheme;    // a registered theme; empty: "classic-verbix"
  // Flags set when the world starts; the only story state that holds from the first frame.
  std::vector<std::string> Flags;
  std::string Player;  // the registered character the player walks; may be empty
  // Walkable polygons of every scene that gives none of its own (logical pixels).
  std::vector<Polygon> Walkboxes;
  int WindowScale = 0;  // below 1: 4
  int MaxLogLines = 0;  // length of the message log; 0 or less: unlimited
  std::string SaveDir;  // directory of the save slots; empty: "saves"
  // The content's version, written into every save (only when set: a game without one writes
  // the saves it always wrote). A save of another version is handed to Migrate on load.
  std::string Version;
  // Rewrites the story state of a save made by version fromVersion ("" for a save made before
  // the game had a version) to what this content reads, before it is loaded: rename a flag,
  // drop a variable. Called only when fromVersion differs from Version; null: loaded as it is.
  // Also what a state kept in memory goes through when the content is replaced under it.
  std::function<void(const std::string& fromVersion, tolvane::State& state)> Migrate;
  // The folder on disk of the lang/XX.po translations; empty: "assets/lang" among the assets.
  std::string TextsDir;
  // The game's own versions of the engine's texts (its lang/XX.po's "engine/..." entries), filled
  // in with its translations; empty: the engine's.
  TextOverrides EngineWords;
  const Text& Words(const Text& engineText) const { return EngineWords(engineText); }

  // --- Walking (optional). ---
  // A left click on empty scene space walks the player there, along the walkboxes (outside them:
  // to the nearest walkable point); a new click replaces the walk, and a dialog, a scene change
  // or a load stops it. A scene's own WalkOnClick overrides this.
  bool WalkOnClick = false;

  // --- What the game holds while it runs. ----------------------------------------------------

  // The story's progress and the player's things; replaced at every world start and load.
  tolvane::State State;
  tolvane::Inventory Inventory;
  AudioPlayer Audio;
  tolvane::Input Input;  // this update's mouse and keys

  // The engine's own state (scene, script slot, characters, dialog, interface, log, caches).
  RuntimeHolder runtime;
  Runtime& rt() { return runtime.get(); }
  const Runtime& rt() const { return runtime.get(); }

  // Builders (chain).
  Game& StartAt(const std::string& name) {
    StartScene = name;
    return *this;
  }
  Game& OnStart(const std::string& script) {
    StartScript = script;
    return *this;
  }
  Game& OnFinale(const std::string& script) {
    FinaleScript = script;
    return *this;
  }

  // Accessors.
  const std::string& CurrentScene() const;
  const std::string& PreviousScene() const;
  const std::string& CurrentStage() const;
  const std::string& PreviousStage() const;
  bool Started() const;
  bool OnWorldStage() const;
  const std::string& SelectedVerb() const;
  void SetSelectedVerb(const std::string& s);
  const std::string& HoverLabel() const;
  void SetHoverLabel(const std::string& s);
  void SetSpeech(const std::string& speaker, const std::string& text);
  void ClearSpeech();
  void FlashLine(const Text& text);
  void GoToStage(const std::string& name);
  void Restart();
  void LoadLater(int slot);
  void Quit();

  std::optional<Error> Run();
  std::optional<Error> Validate() const;

  // The message log.
  void LogAction(const std::string& text);
  void LogResponse(const std::string& speaker, const std::string& text);
  void LogSystem(const std::string& text);
  const std::vector<LogMessage>& Messages() const;

  // Queues an action to run when the script slot is free.
  void Do(ActionPtr a);

  Rectangle SceneArea() const;
  const std::vector<Hotspot>& SceneHotspots(const std::string& name);
  const Hotspot* HotspotAt(Point p);

  bool CharacterInScene(const std::string& name) const;
  // Stands a placed character at a point, stopped; false when it is not placed.
  bool PlaceCharacter(const std::string& name, Point at);
  tolvane::Voice VoiceOf(const std::string& name) const;
  Text CharacterLabel(const std::string& name) const;
  Text ItemLabel(const std::string& name) const;

  // Applies the verb, or the held item, to h. A hotspot with a WalkTo point first walks the player
  // there (when the player stands in the scene) and acts on arrival.
  void InvokeVerb(const Hotspot* h, const std::string& verb);
  // Holding item held, clicking item other in the inventory: the first of held's OnUseWith entry
  // for other, other's entry for held, held's OnUseWithAny, other's OnUseWithAny is queued and
  // logged as a use-with; none: "Not that.". The held item is let go either way.
  void CombineItems(const std::string& held, const std::string& other);
  // Whether clicking one item while holding another combines them: some item has an OnUseWith
  // entry naming a registered item, or an OnUseWithAny. Otherwise the click holds the other.
  bool ItemsCombine() const;
  // The item under the pointer in the inventory (its label becomes the hover label), so the hover
  // line can read "use A with B"; cleared with the hover label.
  void SetHoverItem(const std::string& name);
  // n's label becomes the hover label, and n what the verbs' phrases name.
  void SetHoverNoun(const Noun& n);
  std::string HoverHint() const;

  void DrawText(Image& dst, const std::string& s, int x, int y,
                std::optional<Color> c = std::nullopt) const;

  tolvane::Theme Theme() const;
  void UseTheme(const std::string& name);

  std::optional<Error> Save(int slot);
  std::optional<Error> Load(int slot);
  std::vector<SlotInfo> Slots(int count) const;
};

// A live game built from a configuration record, with every default in place.
std::unique_ptr<Game> New(Game spec);

std::optional<Error> Run(Game& g);

}  // namespace tolvane
