// A generated game far bigger than the demo: one scene with 1000 hotspots and 1000 walkboxes,
// 50 characters, 200 items in the inventory, 12 widgets and the radial menu open. One update and
// one draw are timed together (the thread's CPU time); the same game without hotspots and without
// characters gives the cost per hotspot and per character. When the program ends, a summary prints
// each against its budget, with the load average:
//   stress update + draw: at most 25% of a 16.7 ms frame
//   per hotspot: at most 0.05 us; per character: at most 2 us
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "engine/core/view.h"
#include "engine/run/loop.h"
#include "engine/tolvane.h"

namespace {

using namespace tolvane;

struct Shape {
  int hotspots, characters;
};

constexpr Shape kFull{1000, 50}, kNoHotspots{0, 50}, kNoCharacters{1000, 0};

std::unique_ptr<Game> stressGame(Shape s) {
  auto g = New({.Title = "stress",
                .Width = 320,
                .Height = 200,
                .StartStage = "world",
                .StartScene = "hall"});
  g->StageManager->Register(Stage{.Name = "world", .World = true});
  // No such file: the loader's placeholder picture is stretched over the screen every frame.
  g->AssetManager->Register(
      Asset{.Name = "hall", .Path = "tolvane-stress-missing/hall.png", .Kind = AssetImage});
  Scene hall{.Name = "hall", .Title = plain("Hall")};
  // Hotspots in a 40 x 25 grid of 8 x 8 cells, each with a handler for every verb.
  for (int i = 0; i < s.hotspots; ++i) {
    const double x = (i % 40) * 8, y = (i / 40) * 8;
    hall.Hotspots.push_back(Hotspot{.Name = "spot" + std::to_string(i),
                                    .Area = Rectangle{x, y, 8, 8},
                                    .Label = plain("Spot " + std::to_string(i)),
                                    .OnLook = Say("player", plain("A spot.")),
                                    .OnUse = SetFlag("used"),
                                    .OnTake = Seq(SetFlag("taken"), Say("", plain("Taken.")))});
  }
  std::vector<Polygon> boxes;
  for (int i = 0; i < 1000; ++i) boxes.push_back(PolyRect((i % 40) * 8, (i / 40) * 8, 8, 8));
  hall.Walkboxes = boxes;
  std::vector<SceneActor> actors;
  for (int i = 0; i < s.characters; ++i) {
    const std::string name = "c" + std::to_string(i);
    // Placeholder figures, people and animals, standing about the room.
    g->CharacterManager->Register(
        Character{.Name = name,
                  .SpeechColor = Color{uint8_t(60 + i * 3), 120, 160, 255},
                  .W = i % 5 == 0 ? 30.0 : 0,
                  .H = i % 5 == 0 ? 18.0 : 0});
    actors.push_back({name, {12.0 + (i % 10) * 30, 80.0 + (i / 10) * 24}});
  }
  hall.Actors = actors;
  g->SceneManager->Register(hall);
  for (int i = 0; i < 200; ++i) g->ItemManager->Register(Item{.Name = "item" + std::to_string(i)});

  auto& w = *g->WidgetManager;
  w.Register(MakeWidget(TopBar{.Name = "topbar", .ScoreVar = "score", .TimeVar = "time"}));
  w.Register(MakeWidget(HotspotDebug{.Name = "hotspot_debug"}));
  w.Register(MakeWidget(CharacterPanel{
      .Name = "panel", .Bounds = {180, 14, 92, 36}, .Character = "c1", .Title = plain("PANEL")}));
  w.Register(MakeWidget(InventoryBar{
      .Name = "inventory", .Origin = {4, 188}, .Slots = 24, .Cols = 24, .SlotSize = 10, .Gap = 1}));
  w.Register(MakeWidget(RadialVerbs{
      .Name = "verbs", .Trigger = MouseButtonRight, .Radius = 36, .HotspotOnly = true}));
  w.Register(MakeWidget(SpeechBubble{.Name = "speech"}));
  w.Register(MakeWidget(DialogBox{.Name = "dialog", .Bounds = {0, 90, 320, 56}}));
  w.Register(MakeWidget(StatusLine{.Name = "status", .Y = 176}));
  w.Register(MakeWidget(EndCard{.Name = "endcard"}));
  w.Register(MakeWidget(Cursor{.Name = "cursor"}));
  w.Register(MakeWidget(KeyBinding{.Name = "save_key", .Key = Key::F5, .Do = SaveSlot(1)}));
  w.Register(MakeWidget(KeyBinding{.Name = "load_key", .Key = Key::F9, .Do = LoadSlot(1)}));
  return g;
}

FrameInput mouse(int x, int y, bool right = false) {
  FrameInput in;
  in.MouseX = x, in.MouseY = y;
  in.RightPressed = right;
  return in;
}

using benchutil::median;

// Microseconds of this thread's CPU time per update + draw.
std::map<std::string, std::vector<double>>& samples() {
  static std::map<std::string, std::vector<double>> s;
  return s;
}

std::string key(Shape s) {
  return std::to_string(s.hotspots) + "h" + std::to_string(s.characters) + "c";
}

struct Summary {
  Summary() { samples(); }
  ~Summary() {
    auto med = [](Shape s) {
      auto it = samples().find(key(s));
      return it == samples().end() ? -1.0 : median(it->second);
    };
    const double full = med(kFull), noSpots = med(kNoHotspots), noChars = med(kNoCharacters);
    if (full < 0) return;
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\nstress game, update + draw medians (load average %.2f %.2f %.2f):\n", load[0],
                load[1], load[2]);
    bool allOk = true;
    auto line = [&](const char* label, double v, double budget, const char* unit) {
      const bool ok = v <= budget;
      allOk = allOk && ok;
      std::printf("  %-58s %8.3f %s  budget %g %s (%.2fx)  %s\n", label, v, unit, budget, unit,
                  v / budget, ok ? "ok" : "OVER BUDGET");
    };
    line("1000 hotspots, 1000 walkboxes, 50 characters, menu open", full / 1e3, 16.7 / 4, "ms");
    if (noSpots >= 0) {
      line("per hotspot (slope from 0 to 1000 hotspots)", (full - noSpots) / 1000, 0.05, "us");
    }
    if (noChars >= 0) {
      line("per character (slope from 0 to 50 characters)", (full - noChars) / 50, 2, "us");
    }
    std::printf("%s\n", allOk ? "stress game within budget" : "STRESS GAME OVER BUDGET");
  }
} summary;

void BM_Stress(benchmark::State& state, Shape s) {
  auto g = stressGame(s);
  if (auto err = prepareRun(*g)) {
    state.SkipWithError(err->Text().c_str());
    return;
  }
  for (int i = 0; i < 200; ++i) g->Inventory.Add("item" + std::to_string(i));
  engine e(*g);
  for (int i = 0; i < 5; ++i) e.Update(mouse(0, 0));
  // Opened over a hotspot when there are hotspots; otherwise shown where it would be.
  auto menu = std::dynamic_pointer_cast<WidgetOf<RadialVerbs>>(g->WidgetManager->MustGet("verbs"));
  e.Update(mouse(164, 60, true));
  if (!menu->visible) {
    menu->visible = true;
    menu->center = {164, 60};
  }
  if (View(*g).Characters().size() != static_cast<size_t>(s.characters) ||
      View(*g).ScriptRunning()) {
    state.SkipWithError("the stress game did not settle");
    return;
  }
  Image screen(320, 200);
  const FrameInput hover = mouse(170, 40);
  const double t0 = benchutil::threadCpuMs();
  for (auto _ : state) {
    auto res = e.Update(hover);
    benchmark::DoNotOptimize(res);
    e.Draw(screen);
    benchmark::DoNotOptimize(screen.Row(0));
  }
  const double t1 = benchutil::threadCpuMs();
  if (!menu->visible) {
    state.SkipWithError("the radial menu closed during the run");
    return;
  }
  samples()[key(s)].push_back(
      (t1 - t0) * 1e3 /
      static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
}

BENCHMARK_CAPTURE(BM_Stress, full, kFull)
    ->Name("stress_update_draw")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->MinTime(0.1)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Stress, no_hotspots, kNoHotspots)
    ->Name("stress_update_draw_no_hotspots")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->MinTime(0.1)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Stress, no_characters, kNoCharacters)
    ->Name("stress_update_draw_no_characters")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->MinTime(0.1)
    ->ReportAggregatesOnly(true);

}  // namespace
