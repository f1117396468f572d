/*
 * Free functions that pass straight through to a Game's fields, methods and run-time state, so
 * that code such as the variable conditions can use a game without reaching into it. The
 * references returned are to the game's own objects, not copies.
 */
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"

namespace tolvane {

State& StateOf(Game& g) {
  return g.State;
}
Inventory& InventoryOf(Game& g) {
  return g.Inventory;
}
Input& InputOf(Game& g) {
  return g.Input;
}
AudioPlayer& AudioOf(Game& g) {
  return g.Audio;
}
Runtime& RuntimeOf(Game& g) {
  return g.rt();
}
const Script* FindScript(const Game& g, const std::string& name) {
  return g.ScriptManager->Find(name);
}
void FlashLine(Game& g, const Text& text) {
  g.FlashLine(text);
}

const TextOverrides& EngineWordsOf(const Game& g) {
  return g.EngineWords;
}
void SetSpeech(Game& g, const std::string& speaker, const std::string& text) {
  g.SetSpeech(speaker, text);
}
void ClearSpeech(Game& g) {
  g.ClearSpeech();
}
void LogSpoken(Game& g, const std::string& speaker, const std::string& text) {
  g.LogResponse(speaker, text);
}
Voice VoiceOf(const Game& g, const std::string& name) {
  return g.VoiceOf(name);
}
void LoadLater(Game& g, int slot) {
  g.LoadLater(slot);
}

// The order matters: Game::LoadLater clears afterLoad, so an action stored before that call would
// be lost.
void LoadLater(Game& g, int slot, ActionPtr then) {
  g.LoadLater(slot);
  g.rt().stage.pending.afterLoad = std::move(then);
}

}  // namespace tolvane
