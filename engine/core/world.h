// The engine's operations on a running game's world, below the actions and widgets that use
// them. Each is defined in the file of its topic in this folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/i18n/engine_texts.h"
#include "engine/model/action.h"
#include "engine/script/context.h"
#include "engine/state/message_log.h"
#include "engine/state/save.h"
#include "engine/util/geometry.h"
#include "platform/sys/error.h"

namespace tolvane {

class Game;
class State;
class Inventory;
class AudioPlayer;
class Input;
class Text;
struct Runtime;
struct Script;
enum Voice : int;
struct runtimeChar;
struct DialogNode;
struct Hotspot;
struct Prop;
struct arrival;
class Image;

// The game's parts, for engine code (actions, conditions) that needs them and not the author's
// whole record; each is the Game's own member or operation (access.cpp).
tolvane::State& StateOf(Game& g);
tolvane::Inventory& InventoryOf(Game& g);
tolvane::Input& InputOf(Game& g);
AudioPlayer& AudioOf(Game& g);
Runtime& RuntimeOf(Game& g);
const Script* FindScript(const Game& g, const std::string& name);
void FlashLine(Game& g, const Text& text);
// The game's versions of the engine's texts (Game::EngineWords).
const TextOverrides& EngineWordsOf(const Game& g);
void SetSpeech(Game& g, const std::string& speaker, const std::string& text);
void ClearSpeech(Game& g);
void LogSpoken(Game& g, const std::string& speaker, const std::string& text);
Voice VoiceOf(const Game& g, const std::string& name);
void LoadLater(Game& g, int slot);
// As LoadLater; then runs once the load has succeeded.
void LoadLater(Game& g, int slot, ActionPtr then);

// Stages and the world start (stage_flow.cpp).
// Applies the stage change, restart or load requested since the last update.
void applyPending(Game& g);
void enterStage(Game& g, const std::string& name);
// A fresh world: the one reset, then the start scene, its actors, music and opening sequence.
void startWorld(Game& g);

// The script slot and its queue (queue.cpp).
void queueAction(Game& g, ActionPtr a, const std::string& label);
// Starts the oldest queued action when the slot is free.
void pumpQueue(Game& g);
// A fresh action context on the current scene.
Ctx makeCtx(Game& g);
// A picked choice's actions: queued with the label "choice" and run by the waiting RunDialog.
void queueChoice(Game& g, const ActionPtr& a);
// The oldest pending choice still queued (removed from the queue), else null.
ActionPtr takeQueuedChoice(Game& g);
void prunePendingChoices(Game& g);

// Scenes (scene_change.cpp, hotspots.cpp, triggers.cpp).
void resolveDerived(Game& g);
// Starts the fade; the switch happens at its darkest moment. Coming in through an exit that
// names an arrival places the player there.
void changeScene(Game& g, const std::string& name);
void changeScene(Game& g, const std::string& name, std::optional<arrival> in);
void tickTriggers(Game& g);
void resetTriggers(Game& g);
// Whether the current scene's triggers would queue an action on the next update without a
// script running; changes nothing.
bool TriggerDue(Game& g);

// Characters (characters.cpp).
void placeActors(Game& g, const std::string& sceneName);
void walkCharacter(Game& g, const std::string& name, Point to);
bool characterMoving(const Game& g, const std::string& name);
void tickCharacters(Game& g, double dt);

// Dialogs (dialogs.cpp).
void startDialog(Game& g, const std::string& name);
void gotoDialogNode(Game& g, const std::string& name);
void endDialog(Game& g);
bool dialogActive(const Game& g);
// Indices into node.Choices of the choices offered now, in node order: those whose Show holds
// (evaluated with a fresh action context) and that are not Once choices already picked.
std::vector<int> offeredChoices(Game& g, const DialogNode& node);
// Picks choice idx (into the open dialog's node.Choices) as the player does: a Once choice notes
// its talk counter, and the actions are queued as one sequence for the waiting RunDialog.
void pickChoice(Game& g, int idx);

// Scene clicks: the hover label, the right click's reset, the verb applied (verb_dispatch.cpp).
void handleSceneInput(Game& g);
// Whether applying the verb, or item (when not empty), to h would run or queue something rather
// than only flash "nothing" or "not that"; changes nothing.
bool UseActs(Game& g, const Hotspot& h, const std::string& verb, const std::string& item);
// The player walks to a point because the player clicked; a walk-to waiting to act is dropped.
void walkPlayerByClick(Game& g, Point to);
// Drops the walk-to waiting to act, and stops the player when a click started the walk.
void cancelApproach(Game& g);
// Acts on the waiting walk-to once the player has stopped.
void arriveAtApproach(Game& g);

// Hit testing (hotspots.cpp).
// What a click in the current scene can reach, in hit order: the hotspots carried by the
// characters standing in it, the one drawn in front first, then the scene's own hotspots and its
// exits'. Only those the player can point at now (props shown, areas given).
std::vector<const Hotspot*> HotspotsInHitOrder(Game& g);
// The first of HotspotsInHitOrder with the name, without building the list; null if none.
const Hotspot* ActiveHotspotNamed(Game& g, const std::string& name);
// The character that carries h (Character::Hotspot), or empty.
std::string CarrierOf(const Game& g, const Hotspot& h);
// Where the player walks for h: its WalkTo, from the carrying character's feet when a character
// carries it. h must have a WalkTo.
Point WalkToPoint(Game& g, const Hotspot& h);

// The message log (messages.cpp).
void appendLog(Game& g, LogMessage m);

// Save slots (saves.cpp).
std::string slotPath(const Game& g, int slot);
SlotInfo slotInfo(const Game& g, int slot);

// Props (props.cpp).
// The named prop of the current scene, or null.
const Prop* FindProp(const Game& g, const std::string& name);
// Whether the prop shows in the current scene now.
bool PropShown(Game& g, const Prop& p);
// Whether the player can point at h now: a hotspot tied to a prop is active only while it shows.
bool HotspotActive(Game& g, const Hotspot& h);

// Advances the clips of the current scene's shown props by dt.
void tickProps(Game& g, double dt);
void drawProp(Image& dst, Game& g, const Prop& p);
// The current scene's props and characters: props without a baseline first, in list order, then
// the characters and the baseline props together, ordered by feet and baseline.
void drawScenePropsAndCharacters(Image& dst, Game& g);

// Characters drawn (draw.cpp).
// The box a character is drawn in, its feet at the bottom centre: W x H (24 x 56 for 0), scaled
// by the current scene's depth at its feet.
Rectangle characterBox(const Game& g, const runtimeChar& c);
void drawCharacter(Image& dst, Game& g, const runtimeChar& c);
// The runtime characters of the current scene in drawing order: ascending feet height, ties in
// the map's order (a stable insertion sort).
std::vector<const runtimeChar*> sceneCharactersInDrawOrder(const Game& g);
// Draws those characters, the ones further down the screen in front.
void drawSceneCharacters(Image& dst, Game& g);

}  // namespace tolvane
