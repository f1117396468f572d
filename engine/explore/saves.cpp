/*
 * Turns explored states into save files, and tests a directory of saves against the content as it
 * is now. Writing replays each state through ForEachState and stores the text prepareSave gives.
 * Checking decodes each file, looks its names up in one reference game, then runs Explore from the
 * loaded save until an end card shows. A file that fails to read, decode or load puts the reason
 * in its own result, and the rest are still checked.
 */
#include "engine/explore/saves.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <span>
#include <system_error>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/explore/facts.h"
#include "engine/state/save.h"
#include "engine/util/format.h"
#include "platform/sys/files.h"

namespace tolvane {

namespace {

// Scenes, items and characters are looked up as the save stores them; flags, variables and choices
// only after migration. Empty when nothing is missing.
std::vector<std::string> missingIn(Game& g, const saveFile& doc, const contentFacts& facts) {
  std::vector<std::string> out;
  auto scene = [&](const std::string& name, const char* role) {
    if (!name.empty() && !g.SceneManager->Has(name)) out.push_back(std::string(role) + " " + name);
  };
  scene(doc.currentScene, "scene");
  scene(doc.previousScene, "previous scene");
  for (const auto& [name, n] : doc.state.visited) {
    if (n > 0 && !g.SceneManager->Has(name)) out.push_back("visited scene " + name);
  }
  for (const std::string& it : doc.inventory.items) {
    if (!g.ItemManager->Has(it)) out.push_back("item " + it);
  }
  for (const auto& [name, c] : doc.characters) {
    if (!g.CharacterManager->Has(name)) out.push_back("character " + name);
  }
  // The story as the content will read it: after the game's own migration.
  State st;
  // Flags stored as off are dropped here, so an unknown one is not reported.
  for (const auto& [name, on] : doc.state.flags) {
    if (on) st.flags[name] = true;
  }
  st.vars.insert(doc.state.vars.begin(), doc.state.vars.end());
  st.talked.insert(doc.state.talked.begin(), doc.state.talked.end());
  // Migration works on the local copy, which holds only flags, variables and talked counts; doc
  // stays as read for the search that follows.
  if (g.Migrate && doc.gameVersion != g.Version) g.Migrate(doc.gameVersion, st);
  std::vector<std::string> names;
  for (const auto& [name, on] : st.flags) {
    // One the content still sets is its own, read or not (the explorer reports those).
    if (on && !facts.flagsRead.count(name) && !facts.flagsSet.count(name)) {
      names.push_back("flag " + name + " (read nowhere)");
    }
  }
  for (const auto& [name, v] : st.vars) {
    // Widgets and texts read variables by name too: one is gone once nothing sets nor tests it.
    if (!facts.varsNamed.count(name)) names.push_back("variable " + name + " (named nowhere)");
  }
  // A once-only choice taken is kept as "node:index".
  for (const auto& [key, n] : st.talked) {
    // Split at the last colon, so a node name may hold colons itself: "a:b:2" is node "a:b", index
    // 2, and needs at least three choices there. Without a colon the index stays -1 and nothing
    // matches.
    const size_t colon = key.rfind(':');
    const std::string node = key.substr(0, colon);
    int index = -1;
    if (colon != std::string::npos) index = std::atoi(key.c_str() + colon + 1);
    bool found = false;
    // The key does not name its dialog, so a fitting node in any of them counts.
    for (const std::string& dn : g.DialogManager->Names()) {
      const DialogNode* dnode = g.DialogManager->MustRef(dn).Node(node);
      found = found || (dnode && index >= 0 && index < static_cast<int>(dnode->Choices.size()));
    }
    if (n > 0 && !found) names.push_back("dialog node and choice " + key);
  }
  std::sort(names.begin(), names.end());
  out.insert(out.end(), names.begin(), names.end());
  return out;
}

}  // namespace

std::string StateSaveName(int id) {
  return "state-" + std::to_string(id + 1) + ".json";
}

// On an error the walk stops, written counts the saves finished so far, and those files stay in
// dir.
std::optional<Error> WriteStateSaves(const GameBuilder& build, const exploreResult& r,
                                     const std::string& dir, int& written) {
  written = 0;
  if (auto err = MakeDirs(dir, 0755)) return err;
  return ForEachState(build, r, [&](int id, const Game& g) -> std::optional<Error> {
    // Stuck states leave gaps in the numbering: if id 4 is stuck there is no state-5.json, while
    // id 5 still gets state-6.json.
    if (r.states[id].stuck) return std::nullopt;
    // The save a slot key takes there, whatever the slot.
    auto slot = prepareSave(g, 1);
    if (!slot) return Errorf("state #%d: %w", {id + 1, slot.error()});
    const std::string* text = &slot->text;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text->data()),
                                         text->size());
    if (auto err = WriteFileAtomic(JoinPath(dir, StateSaveName(id)), bytes, 0644)) return err;
    ++written;
    return std::nullopt;
  });
}

Result<std::vector<saveCheck>> CheckSaves(const GameBuilder& build, const std::string& dir,
                                          const exploreOptions& opt) {
  std::vector<std::string> files;
  std::error_code ec;
  // When the directory cannot be opened the loop body never runs, and the test of ec below returns
  // the error.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    if (e.path().extension() == ".json") files.push_back(e.path().filename().string());
  }
  if (ec) return Errorf("%s: %s", {dir, ec.message()});
  std::sort(files.begin(), files.end());
  auto content = build();
  resolveDerived(*content);
  const contentFacts facts = CollectFacts(*content);

  std::vector<saveCheck> out;
  for (const std::string& f : files) {
    saveCheck c{.file = f};
    auto bytes = ReadGameFile(JoinPath(dir, f));
    // A read error is put in the same Result as a decoding error, so one branch handles both.
    Result<saveFile> doc = bytes ? decodeSave(std::string_view(
                                       reinterpret_cast<const char*>(bytes->data()), bytes->size()))
                                 : Result<saveFile>(bytes.error());
    if (!doc) {
      c.error = doc.error().Text();
      out.push_back(std::move(c));
      continue;
    }
    if (doc->version > saveVersion) {
      c.error = "save version " + std::to_string(doc->version) + " is newer than this engine's";
      out.push_back(std::move(c));
      continue;
    }
    // Missing names alone do not end the check: a save lacking an item is still searched for an
    // ending.
    c.missing = missingIn(*content, *doc, facts);
    // The scene must exist for the save to load at all.
    if (!doc->currentScene.empty() && !content->SceneManager->Has(doc->currentScene)) {
      out.push_back(std::move(c));
      continue;
    }
    // The caller's bounds and job count carry over; start, wanted and facts are replaced.
    exploreOptions from = opt;
    const saveFile loaded = *doc;
    // Runs once on each worker's game, so it must give the same state every time. The worker
    // copies the queue right after this hook, so the emptied queue is what later replays from the
    // opening begin with.
    from.start = [loaded](Game& g) -> std::optional<Error> {
      if (auto err = applySave(g, loaded)) return err;
      // What the world start queued belongs to a new game, not to the one loaded.
      g.rt().script.queue.clear();
      return std::nullopt;
    };
    // The first end card is enough.
    from.wanted = 1;
    // Explore stops where this value equals wanted, so 1 marks an end card. The loaded state
    // itself is tested too.
    from.facts = [](const Game& g) -> uint64_t { return View(g).Ended() ? 1 : 0; };
    exploreResult r = Explore(build, from);
    if (r.error) {
      c.error = r.error->Text();
    } else if (!r.stopped()) {
      // No end card was met. If the search ran out of states, none can be reached; if it hit
      // maxStates, one may lie beyond, so the save is only marked incomplete.
      c.stranded = !r.truncated;
      c.incomplete = r.truncated;
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace tolvane
