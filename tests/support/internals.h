// For tests whose point is one of the engine's own mechanisms (the script slot and its queue,
// pending whole-game requests, the open dialog's record, the scene fade, the walk graph, the
// figure and picture caches): each reached by a name that says which. Tests of what a player or
// tool sees use the view (core/view.h) instead.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"

namespace tolvane::testsupport {

// --- The script slot ------------------------------------------------------------------------

inline const std::vector<ActionPtr>& QueuedActions(const Game& g) {
  return g.rt().script.queue;
}
inline const std::vector<std::weak_ptr<const Action>>& PendingChoices(const Game& g) {
  return g.rt().script.pendingChoices;
}
inline const std::optional<Ctx>& ScriptContext(const Game& g) {
  return g.rt().script.ctx;
}
inline RunnerPtr ScriptRunner(const Game& g) {
  return g.rt().script.runner;
}
// Puts a runner in the slot (null frees it) without going through the queue.
inline void HoldScriptSlot(Game& g, RunnerPtr runner) {
  g.rt().script.runner = std::move(runner);
}
inline void SetScriptContext(Game& g, std::optional<Ctx> ctx) {
  g.rt().script.ctx = std::move(ctx);
}
// Drops the waiting actions, as a restart or load does, without anything else they do.
inline void ClearQueue(Game& g) {
  g.rt().script.queue.clear();
}

// --- Whole-game requests --------------------------------------------------------------------

inline const pendingChange& PendingChange(const Game& g) {
  return g.rt().stage.pending;
}
inline void SetPendingChange(Game& g, pendingChange p) {
  g.rt().stage.pending = std::move(p);
}

// --- The open dialog's record ---------------------------------------------------------------

inline const std::optional<runtimeDialog>& OpenDialogRecord(const Game& g) {
  return g.rt().dialogs.open;
}

// --- Scenes ---------------------------------------------------------------------------------

inline transition& SceneFade(Game& g) {
  return g.rt().scene.transition;
}
inline const std::unordered_map<std::string, std::vector<Hotspot>>& ExitHotspotCache(
    const Game& g) {
  return g.rt().scene.exitHotspots;
}
inline int WalkGraphBuilds(const Game& g) {
  return g.rt().scene.walkGraphs.Builds();
}

// --- Characters -----------------------------------------------------------------------------

// A placed character's whole run-time record (its path, clip, frame); it must be placed.
inline runtimeChar& CharacterRecord(Game& g, const std::string& name) {
  return g.rt().cast.chars.at(name);
}
inline const std::unordered_map<std::string, runtimeChar>& CharacterRecords(const Game& g) {
  return g.rt().cast.chars;
}

// --- Drawing caches -------------------------------------------------------------------------

inline FigureCache& Figures(Game& g) {
  return g.rt().draw.figures;
}
// The decoded pictures and placeholders, keyed by asset name.
inline loadedAssets& LoadedPictures(Game& g) {
  return *g.rt().draw.loaded;
}
inline bool PicturesLoaded(const Game& g) {
  return g.rt().draw.loaded != nullptr;
}

}  // namespace tolvane::testsupport
