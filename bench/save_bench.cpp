// Saving and loading a slot with the demo's end-of-game state (two rooms, the player and the cat,
// the story's flags, variables, visits and talk counts). Budget: 2 ms median each.
//   save_slot: Game::Save, including the flushed temporary file and the rename
//   load_slot: Game::Load, reading, decoding and applying the document
//   save_document: building and encoding the document alone, without the file system
// Slots from outside, at the largest size a slot may have (16 MiB, one long array at the end):
//   slots_listing_16mib: Slots(3) over two such slots; no budget, for the record: a listing
//     decodes each slot whole, as a load does, so that it offers only what loads
//   load_slot_16mib: Game::Load of one (it decodes the whole file); no budget, for the record
//   load_refused_fifo: Game::Load of a FIFO; budget 100 ms (it must not block at all)
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/state/save.h"
#include "platform/sys/files.h"
#include "tests/support/arrange.h"

using tolvane::testsupport::PutCharacter;
using tolvane::testsupport::SetCurrentScene;
using tolvane::testsupport::SetPreviousScene;

namespace {

using namespace tolvane;

std::unique_ptr<Game> endOfGame(const std::string& dir) {
  auto g = New(Game{.Title = "Bögrevár", .Width = 320, .Height = 200});
  g->SaveDir = dir;
  g->CharacterManager->Register(Character{.Name = "player", .Start = {60, 170}});
  g->CharacterManager->Register(Character{.Name = "cat", .W = 30, .H = 18});
  g->SceneManager->Register(Scene{.Name = "bedroom"});
  g->SceneManager->Register(Scene{
      .Name = "kitchen",
      .Actors = std::vector<SceneActor>{{"player", {40, 170}}, {"cat", {230, 168}}},
  });
  SetCurrentScene(*g, "kitchen");
  SetPreviousScene(*g, "bedroom");
  g->SetSelectedVerb("use");
  for (const char* f : {"key_taken", "cupboard_open", "mug_taken", "coffee_has_beans",
                        "coffee_has_mug", "promised_coffee"}) {
    g->State.SetFlag(f);
  }
  g->State.SetVar("score", 100);
  g->State.SetVar("time", "07:42");
  g->State.SetVar("player.state", "Ébren");
  g->State.SetVar("player.mood", "Boldog");
  g->State.SetVar("cat.state", "Jóllakott");
  g->State.SetVar("cat.mood", "Boldog");
  g->State.visited = {{"bedroom", 2}, {"kitchen", 2}};
  g->State.talked = {{"start:0", 1}, {"start:1", 1}};
  g->Inventory.items = {"key", "coffee_beans", "mug"};
  g->Inventory.selected = "mug";
  for (auto [name, pos] : {std::pair{"player", Point{182.5, 171}}, {"cat", Point{230, 168}}}) {
    runtimeChar c;
    c.def = g->CharacterManager->MustGet(name);
    c.pos = pos;
    c.target = pos;
    PutCharacter(*g, name, c);
  }
  return g;
}

std::string benchDir() {
  return (std::filesystem::temp_directory_path() /
          ("tolvane-save-bench-" + std::to_string(getpid())))
      .string();
}

void BM_SaveSlot(benchmark::State& state) {
  const std::string dir = benchDir();
  auto g = endOfGame(dir);
  for (auto _ : state) {
    auto err = g->Save(1);
    if (err) state.SkipWithError(err->Text().c_str());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveSlot)
    ->Name("save_slot")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_LoadSlot(benchmark::State& state) {
  const std::string dir = benchDir();
  auto g = endOfGame(dir);
  if (auto err = g->Save(1)) state.SkipWithError(err->Text().c_str());
  for (auto _ : state) {
    auto err = g->Load(1);
    if (err) state.SkipWithError(err->Text().c_str());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadSlot)
    ->Name("load_slot")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_SaveDocument(benchmark::State& state) {
  auto g = endOfGame(benchDir());
  for (auto _ : state) {
    auto text = encodeSave(buildSave(*g));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_SaveDocument)
    ->Name("save_document")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The largest slot a game accepts: a valid save whose last variable is one long array.
void writeHugeSlot(Game& g, int slot) {
  auto text = encodeSave(buildSave(g));
  std::string doc = *text;
  const std::string tail = "\n}";
  doc.resize(doc.rfind('}'));  // reopen the document
  doc += ",\n  \"pad\": [0";
  while (doc.size() + 16 < MaxGameFileBytes) doc += ",0";
  doc += "]" + tail;
  std::filesystem::create_directories(std::filesystem::path(slotPath(g, slot)).parent_path());
  std::ofstream(slotPath(g, slot), std::ios::binary) << doc;
}

void BM_SlotsListing16MiB(benchmark::State& state) {
  const std::string dir = benchDir();
  auto g = endOfGame(dir);
  writeHugeSlot(*g, 1);
  writeHugeSlot(*g, 2);
  for (auto _ : state) {
    auto slots = g->Slots(3);
    if (!slots[0].Exists || !slots[1].Exists) state.SkipWithError("huge slot not listed");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SlotsListing16MiB)
    ->Name("slots_listing_16mib")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

void BM_LoadSlot16MiB(benchmark::State& state) {
  const std::string dir = benchDir();
  auto g = endOfGame(dir);
  writeHugeSlot(*g, 1);
  for (auto _ : state) {
    auto err = g->Load(1);
    if (err) state.SkipWithError(err->Text().c_str());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadSlot16MiB)
    ->Name("load_slot_16mib")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_LoadRefusedFifo(benchmark::State& state) {
  const std::string dir = benchDir();
  auto g = endOfGame(dir);
  std::filesystem::create_directories(dir);
  ::mkfifo(slotPath(*g, 1).c_str(), 0644);
  for (auto _ : state) {
    auto err = g->Load(1);
    if (!err) state.SkipWithError("a FIFO loaded");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadRefusedFifo)
    ->Name("load_refused_fifo")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace
