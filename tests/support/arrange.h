// Puts a game into a state a test starts from, where no public operation reaches it directly:
// the one place, with internals.h, where tests write the engine's run-time state.
//
//   PlaceCharacter(g, "cat", Point{100, 140});
//   SetEndCard(g, "The end");
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/dialog/runtime.h"
#include "engine/util/geometry.h"
#include "platform/gfx/image.h"

namespace tolvane::testsupport {

// --- Where the game is ----------------------------------------------------------------------

// Shows the scene without a change: no fade, no triggers reset, no enter script.
inline void SetCurrentScene(Game& g, const std::string& name) {
  g.rt().scene.current = name;
}
inline void SetPreviousScene(Game& g, const std::string& name) {
  g.rt().scene.previous = name;
}
// Shows the stage without a change.
inline void SetCurrentStage(Game& g, const std::string& name) {
  g.rt().stage.current = name;
}
inline void SetStarted(Game& g, bool started) {
  g.rt().stage.started = started;
}

// --- The interface --------------------------------------------------------------------------

// A flash line with the given time left (FlashLine always gives the default time).
inline void SetFlash(Game& g, const std::string& text, double secondsLeft) {
  g.rt().hud.flash = text;
  g.rt().hud.flashTimer = secondsLeft;
}
inline void SetFlashTimeLeft(Game& g, double secondsLeft) {
  g.rt().hud.flashTimer = secondsLeft;
}
inline void ClearFlash(Game& g) {
  g.rt().hud.flash.clear();
}
// An empty text takes the end card away.
inline void SetEndCard(Game& g, const std::string& text) {
  g.rt().hud.endCard = text;
}

// --- Dialog ---------------------------------------------------------------------------------

// Opens the dialog as it runs: named `name`, with the given record, node and line.
inline void OpenDialogAt(Game& g, const std::string& name, runtimeDialog open = {}) {
  g.rt().dialogs.active = name;
  g.rt().dialogs.open = std::move(open);
}
// Names a dialog as in progress without opening one.
inline void SetActiveDialog(Game& g, const std::string& name) {
  g.rt().dialogs.active = name;
}
// Moves the open dialog to line i of its node (-1: its choices are offered).
inline void SetDialogLine(Game& g, int i) {
  g.rt().dialogs.open->LineIdx = i;
}
// The screen areas of the choices as the dialog widget last laid them out.
inline void SetChoiceHits(Game& g, std::vector<Rectangle> hits) {
  g.rt().dialogs.open->ChoiceHits = std::move(hits);
}

// --- Scenes ---------------------------------------------------------------------------------

inline void SetTriggerState(Game& g, const std::string& trigger, triggerState s) {
  g.rt().scene.triggerStates[trigger] = s;
}

// --- Characters -----------------------------------------------------------------------------

// Places the character as given, replacing one of that name.
inline void PutCharacter(Game& g, const std::string& name, runtimeChar c) {
  g.rt().cast.chars[name] = std::move(c);
}
// Moves a character already placed (or a blank one of that name) to `at`, without walking.
inline void PlaceCharacter(Game& g, const std::string& name, Point at) {
  g.rt().cast.chars[name].pos = at;
}
inline void RemoveAllCharacters(Game& g) {
  g.rt().cast.chars.clear();
}

// --- Pictures -------------------------------------------------------------------------------

// Puts a decoded picture in the game's picture store under the asset name, as if loaded.
inline void PutPicture(Game& g, const std::string& asset, Image img) {
  g.rt().draw.loaded->images.insert_or_assign(asset, std::move(img));
}

// --- The message log ------------------------------------------------------------------------

inline void ClearMessages(Game& g) {
  g.rt().log.lines.clear();
}

}  // namespace tolvane::testsupport
