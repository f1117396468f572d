/*
 * Turns a live game into a numbered slot on disk and back. Saving has two halves: prepareSave
 * reads the game and encodes it, then writeSave touches only the disk and needs no Game. Loading
 * reads, decodes and checks the slot in readLoadable before applySave replaces the world, so a
 * refused slot leaves the running game as it was.
 */
#include <span>
#include <utility>

#include "engine/core/game.h"
#include "engine/core/reset.h"
#include "engine/core/runtime.h"
#include "engine/core/validate.h"
#include "engine/core/world.h"
#include "engine/state/save.h"
#include "engine/util/format.h"
#include "platform/sys/files.h"

namespace tolvane {

namespace {

const char* const defaultSaveDir = "saves";

std::string saveDir(const Game& g) {
  return g.SaveDir.empty() ? defaultSaveDir : g.SaveDir;
}

}  // namespace

// Facing, walking paths, the open dialog and trigger states are not written; a load clears them or
// starts them afresh. Characters are stored by name without their definition, which applySave
// looks up again.
saveFile buildSave(const Game& g) {
  saveFile doc;
  doc.version = saveVersion;
  doc.title = g.Title;
  doc.savedAt = Now();
  doc.currentScene = g.rt().scene.current;
  doc.previousScene = g.rt().scene.previous;
  doc.selectedVerb = g.rt().hud.selectedVerb;
  doc.activeTheme = g.rt().activeTheme;
  doc.gameVersion = g.Version;
  for (const auto& [name, c] : g.rt().cast.chars) {
    doc.characters[name] = savedChar{.pos = c.pos, .target = c.target, .moving = c.moving};
  }
  doc.inventory.items = g.Inventory.items;
  doc.inventory.selected = g.Inventory.selected;
  doc.state.flags.insert(g.State.flags.begin(), g.State.flags.end());
  doc.state.vars.insert(g.State.vars.begin(), g.State.vars.end());
  doc.state.visited.insert(g.State.visited.begin(), g.State.visited.end());
  doc.state.talked.insert(g.State.talked.begin(), g.State.talked.end());
  return doc;
}

namespace {

// What makes a readable document one this game cannot load.
std::optional<Error> refusedByGame(const Game& g, const std::string& scene,
                                   const std::string& theme) {
  // An empty scene or theme passes. applySave then places no scene actors, or keeps the theme the
  // game already has.
  if (!scene.empty() && !g.SceneManager->Has(scene)) {
    return Errorf("%w: %q (in save)", {ErrUnknownScene, scene});
  }
  if (!theme.empty() && !g.ThemeManager->Has(theme)) {
    return Errorf("tolvane: unknown theme %q in save", {theme});
  }
  return std::nullopt;
}

}  // namespace

std::optional<Error> applySave(Game& g, const saveFile& doc) {
  // Load has already asked this, but a document can also be handed over without passing through
  // readLoadable. The check has to stay ahead of the first change, because nothing below is rolled
  // back.
  if (auto err = refusedByGame(g, doc.currentScene, doc.activeTheme)) return err;

  // The running action does not survive a load; the queue does.
  g.rt().script.runner = nullptr;
  g.rt().script.ctx.reset();
  ResetWorld(g);

  g.rt().scene.current = doc.currentScene;
  g.rt().scene.previous = doc.previousScene;
  // ResetWorld leaves the selected verb alone, so a document without one keeps the verb of the
  // live game.
  if (!doc.selectedVerb.empty()) g.rt().hud.selectedVerb = doc.selectedVerb;
  if (!doc.activeTheme.empty()) g.rt().activeTheme = doc.activeTheme;

  tolvane::State st;
  for (const auto& [name, on] : doc.state.flags) {
    // Only flags that are on are kept: a document with a=true and b=false gives a state holding
    // just a.
    if (on) st.flags[name] = true;
  }
  st.vars.insert(doc.state.vars.begin(), doc.state.vars.end());
  st.visited.insert(doc.state.visited.begin(), doc.state.visited.end());
  st.talked.insert(doc.state.talked.begin(), doc.state.talked.end());
  // Migrate works on the local state before it is installed, so during the call g.State still
  // holds the old story. It runs on any difference of version, not only for older saves.
  if (g.Migrate && doc.gameVersion != g.Version) g.Migrate(doc.gameVersion, st);
  g.State = std::move(st);

  tolvane::Inventory inv;
  inv.items = doc.inventory.items;  // as stored, duplicates included
  const std::string& sel = doc.inventory.selected;
  // A selected item that is not among the stored items is dropped, leaving nothing selected.
  if (!sel.empty() && inv.Has(sel)) inv.selected = sel;
  g.Inventory = std::move(inv);

  for (const auto& [name, c] : doc.characters) {
    const Character* def = g.CharacterManager->Find(name);
    // Characters the game no longer registers are skipped without failing the load. The others
    // take today's definition and only position, target and moving from the save.
    if (def == nullptr) continue;
    runtimeChar rc;
    rc.def = *def;
    rc.pos = c.pos;
    rc.target = c.target;
    rc.moving = c.moving;  // with an empty path the walk goes straight to target
    g.rt().cast.chars.emplace(name, std::move(rc));
  }

  if (!g.rt().scene.current.empty()) {
    // MustRef can rely on the name here, since refusedByGame has turned away unregistered scenes.
    const Scene& scene = g.SceneManager->MustRef(g.rt().scene.current);
    if (scene.Actors) {
      for (const SceneActor& a : *scene.Actors) {
        // Saved characters win over the scene's list. If the scene lists A and B and the save
        // holds only A, A keeps its saved position and B starts at its At point.
        if (g.rt().cast.chars.count(a.CharacterName)) continue;
        const Character* def = g.CharacterManager->Find(a.CharacterName);
        if (def == nullptr) continue;
        runtimeChar rc;
        rc.def = *def;
        rc.pos = a.At;
        g.rt().cast.chars.emplace(a.CharacterName, std::move(rc));
      }
    }
    if (!scene.Music.empty()) g.Audio.PlayMusic(scene.Music);
  }
  // Has to follow the assignment of scene.current, from which resetTriggers takes the list of
  // triggers.
  resetTriggers(g);
  return std::nullopt;
}

// ---- Slots -------------------------------------------------------------------------------------

std::string slotPath(const Game& g, int slot) {
  // With SaveDir empty, slot 3 gives saves/slot3.json.
  return CleanPath(JoinPath(saveDir(g), Sprintf("slot%d.json", {slot})));
}

Result<preparedSave> prepareSave(const Game& g, int slot) {
  auto text = encodeSave(buildSave(g));
  if (!text) return Errorf("tolvane: save marshal: %w", {text.error()});
  return preparedSave{.dir = CleanPath(saveDir(g)), .path = slotPath(g, slot), .text = *text};
}

std::optional<Error> writeSave(const preparedSave& s) {
  // Made at save time, so the folder need not exist before the first save.
  if (auto err = MakeDirs(s.dir, 0755)) return Errorf("tolvane: save mkdir: %w", {*err});
  // Through a temporary file and a rename: a crash mid-save leaves the old slot, never a torn one.
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(s.text.data()), s.text.size());
  if (auto err = WriteFileAtomic(s.path, bytes, 0644)) {
    return Errorf("tolvane: save write: %w", {*err});
  }
  return std::nullopt;
}

std::optional<Error> Game::Save(int slot) {
  auto s = prepareSave(*this, slot);
  if (!s) return s.error();
  return writeSave(*s);
}

namespace {

// The slot's document when this game can load it, else the error Load gives. The listing asks the
// same, so it never offers a save that then fails to load.
Result<saveFile> readLoadable(const Game& g, int slot) {
  // Refused unread when it is no regular file or too large.
  auto bytes = ReadGameFile(slotPath(g, slot));
  if (!bytes) return Errorf("tolvane: load read: %w", {bytes.error()});
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  auto doc = decodeSave(text);
  if (!doc) return Errorf("tolvane: load unmarshal: %w", {doc.error()});
  // Only a newer format is refused here; a document with an equal or lower version goes on to the
  // next check.
  if (doc->version > saveVersion) {
    return Errorf("tolvane: save version %d unsupported (max %d)", {doc->version, saveVersion});
  }
  if (auto err = refusedByGame(g, doc->currentScene, doc->activeTheme)) return *err;
  return doc;
}

}  // namespace

std::optional<Error> Game::Load(int slot) {
  auto doc = readLoadable(*this, slot);
  if (!doc) return doc.error();
  // Nothing of the live game has changed until here.
  return applySave(*this, *doc);
}

SlotInfo slotInfo(const Game& g, int slot) {
  SlotInfo info{.Slot = slot};
  auto doc = readLoadable(g, slot);
  // A missing file, a damaged one and one this game refuses look the same to the caller: Exists
  // stays false and only Slot is filled in.
  if (!doc) return info;
  info.Exists = true;
  info.Scene = std::move(doc->currentScene);
  info.SavedAt = doc->savedAt;
  return info;
}

std::vector<SlotInfo> Game::Slots(int count) const {
  std::vector<SlotInfo> out;
  // Slots count from 1, so a count of 3 lists slots 1, 2 and 3, and a count of 0 or less gives an
  // empty list. Each entry reads and decodes its whole file.
  for (int slot = 1; slot <= count; ++slot) out.push_back(slotInfo(*this, slot));
  return out;
}

}  // namespace tolvane
