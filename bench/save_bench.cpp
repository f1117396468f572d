// Saving and loading a slot with the demo's end-of-game state (two rooms, the player and the cat,
// the story's flags, variables, visits and talk counts). Budget: 2 ms median each.
//   save_slot: Game::Save, including the flushed temporary file and the rename
//   load_slot: Game::Load, reading, decoding and applying the document
//   save_document: building and encoding the document alone, without the file system
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/game.h"
#include "engine/state/save.h"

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
  g->currentScene = "kitchen";
  g->previousScene = "bedroom";
  g->selectedVerb = "use";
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
    g->chars[name] = c;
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

}  // namespace
