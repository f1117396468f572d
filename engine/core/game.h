// The one object that holds a whole adventure: configuration, registries and run-time state.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/action/queue.h"
#include "engine/asset/asset.h"
#include "engine/asset/audio.h"
#include "engine/asset/manager.h"
#include "engine/asset/picture_cache.h"
#include "engine/character/character.h"
#include "engine/character/draw.h"
#include "engine/character/runtime.h"
#include "engine/core/log.h"
#include "engine/dialog/dialog.h"
#include "engine/dialog/runtime.h"
#include "engine/i18n/text.h"
#include "engine/input/input.h"
#include "engine/item/inventory.h"
#include "engine/item/item.h"
#include "engine/model/action.h"
#include "engine/model/manager.h"
#include "engine/model/widget.h"
#include "engine/scene/exit.h"
#include "engine/scene/path.h"
#include "engine/scene/scene.h"
#include "engine/scene/transition.h"
#include "engine/scene/trigger.h"
#include "engine/script/script.h"
#include "engine/stage/stage.h"
#include "engine/state/save.h"
#include "engine/state/state.h"
#include "engine/theme/theme.h"
#include "engine/util/geometry.h"
#include "engine/verb/verb.h"
#include "platform/gfx/image.h"
#include "platform/sys/error.h"

namespace tolvane {

// A stage change, restart or load requested and not yet applied.
struct pendingChange {
  std::string stage;
  bool restart = false;
  int load = -1;
  friend bool operator==(const pendingChange&, const pendingChange&) = default;
};
inline const pendingChange noChange{};

struct speechState {
  bool Active = false;
  std::string Speaker;
  std::string Text;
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

  // --- The engine's run-time state: set up by New and Run. Read it from actions and widgets;
  // change it only through the operations below. ---------------------------------------------

  // The story's progress and the player's things; replaced at every world start and load.
  tolvane::State State;
  tolvane::Inventory Inventory;
  AudioPlayer Audio;
  tolvane::Input Input;  // this update's mouse and keys

  std::string activeTheme;
  std::string currentStage;
  std::string previousStage;
  bool started = false;
  bool quitting = false;
  pendingChange pending;
  std::vector<ActionPtr> queue;
  std::unique_ptr<loadedAssets> loaded;
  std::string currentScene;
  std::string previousScene;
  std::unordered_map<std::string, std::vector<Hotspot>> exitHotspots;
  std::unordered_map<std::string, runtimeChar> chars;
  RunnerPtr scriptRunner;
  std::optional<Ctx> scriptCtx;
  tolvane::transition transition;
  std::string selectedVerb;
  std::string hoverLabel;
  std::string flash;
  double flashTimer = 0;
  std::string endCard;
  speechState speech;
  std::optional<runtimeDialog> dialog;
  std::string activeDialog;
  std::vector<LogMessage> messages;
  // Every line ever appended, trimmed ones included: lets a reader find the lines new to it.
  uint64_t messagesAppended = 0;
  std::unordered_map<std::string, triggerState> triggerStates;
  WalkGraphCache walkGraphs;  // the graph of the walkboxes last walked on
  FigureCache figures;        // placeholder figures standing still
  PictureCache pictures;      // large pictures drawn small, standing still
  propsRuntime props;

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
  const std::string& CurrentScene() const { return currentScene; }
  const std::string& PreviousScene() const { return previousScene; }
  const std::string& CurrentStage() const { return currentStage; }
  const std::string& PreviousStage() const { return previousStage; }
  bool Started() const { return started; }
  bool OnWorldStage() const;
  const std::string& SelectedVerb() const { return selectedVerb; }
  void SetSelectedVerb(const std::string& s) { selectedVerb = s; }
  const std::string& HoverLabel() const { return hoverLabel; }
  void SetHoverLabel(const std::string& s) { hoverLabel = s; }
  void SetSpeech(const std::string& speaker, const std::string& text);
  void ClearSpeech();
  void FlashLine(const Text& text);
  void GoToStage(const std::string& name) { pending.stage = name; }
  void Restart() { pending.restart = true; }
  void LoadLater(int slot) { pending.load = slot; }
  void Quit() { quitting = true; }

  // Running (core/run, core/engine).
  std::optional<Error> Run();
  void applyPending();
  void enterStage(const std::string& name);
  void startWorld();
  void tickAwakeWidgets(double dt);

  // Validation (core/validate).
  std::optional<Error> Validate() const;

  // Logs (core/log).
  void LogAction(const std::string& text);
  void LogResponse(const std::string& speaker, const std::string& text);
  void LogSystem(const std::string& text);
  const std::vector<LogMessage>& Messages() const { return messages; }
  void appendLog(LogMessage m);

  // Actions (action/queue).
  void Do(ActionPtr a);
  void queueAction(ActionPtr a, const std::string& label);
  void pumpQueue();
  Ctx makeCtx();

  // Scenes (scene/hotspot, scene/exit, scene/change, scene/trigger).
  Rectangle SceneArea() const;
  const std::vector<Hotspot>& SceneHotspots(const std::string& name);
  const Hotspot* HotspotAt(Point p);
  void resolveDerived();
  void changeScene(const std::string& name);
  void tickTriggers();
  void resetTriggers();

  // Characters (character/runtime, character/animation).
  void placeActors(const std::string& sceneName);
  void walkCharacter(const std::string& name, Point to);
  bool characterMoving(const std::string& name) const;
  void tickCharacters(double dt);
  bool CharacterInScene(const std::string& name) const;
  tolvane::Voice VoiceOf(const std::string& name) const;
  Text CharacterLabel(const std::string& name) const;
  void tickAnimation(runtimeChar& c, double dt);

  // Items (item/inventory).
  Text ItemLabel(const std::string& name) const;

  // Dialogs (dialog/runtime).
  void startDialog(const std::string& name);
  void gotoDialogNode(const std::string& name);
  void endDialog();
  bool dialogActive() const { return dialog.has_value(); }
  // A picked choice's actions: queued with the label "choice" and run by the waiting RunDialog.
  void queueChoice(ActionPtr a);
  // The oldest pending choice still queued (removed from the queue), else null.
  ActionPtr takeQueuedChoice();
  // Weak, so an entry whose action left the queue (a cleared queue) can never match a new one.
  std::vector<std::weak_ptr<const Action>> pendingChoices;
  void prunePendingChoices();

  // Verbs (verb/def).
  void InvokeVerb(const Hotspot* h, const std::string& verb);
  void handleSceneInput();
  std::string HoverHint() const;

  // Text (i18n/font).
  void DrawText(Image& dst, const std::string& s, int x, int y,
                std::optional<Color> c = std::nullopt) const;

  // Themes (theme/def).
  tolvane::Theme Theme() const;
  void UseTheme(const std::string& name) { activeTheme = name; }

  // Saves (state/save).
  std::string slotPath(int slot) const;
  std::optional<Error> Save(int slot);
  std::optional<Error> Load(int slot);
  std::vector<SlotInfo> Slots(int count) const;
  SlotInfo slotInfo(int slot) const;
};

// A live game built from a configuration record, with every default in place.
std::unique_ptr<Game> New(Game spec);

std::optional<Error> Run(Game& g);

}  // namespace tolvane
