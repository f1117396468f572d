// The save loader on arbitrary file contents. Oracle: a refused file leaves the whole live game
// as it was; an accepted one leaves a game that still runs, draws, saves and loads again.
//
// One game serves the whole run; before every input it is put back into the same moment from a
// snapshot document, since building a game per input would be far too slow.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/action/queue.h"
#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/run/loop.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "engine/state/save.h"
#include "fuzz_check.h"
#include "platform/gfx/image.h"
#include "tests/support/arrange.h"
#include "tests/support/internals.h"

using tolvane::testsupport::CharacterRecords;
using tolvane::testsupport::ClearMessages;
using tolvane::testsupport::ClearQueue;
using tolvane::testsupport::HoldScriptSlot;
using tolvane::testsupport::SetEndCard;
using tolvane::testsupport::SetFlash;
using tolvane::testsupport::SetPendingChange;

namespace tolvane {
namespace {

// Everything a refused file must leave alone, compared field by field (encoding a document per
// input would halve the speed).
struct charMoment {
  Point pos, target;
  bool moving = false;
  std::vector<Point> path;
  friend bool operator==(const charMoment&, const charMoment&) = default;
};

struct liveMoment {
  std::string scene, previous, verb, theme, stage, music;
  std::vector<std::string> items;
  std::string selected;
  State state;
  std::map<std::string, charMoment> chars;
  std::string flash, endCard, speaker, speech, dialog;
  double flashTimer = 0;
  bool runner = false, hasDialog = false, started = false;
  size_t queue = 0;
  friend bool operator==(const liveMoment& a, const liveMoment& b) {
    return std::tie(a.scene, a.previous, a.verb, a.theme, a.stage, a.music, a.items, a.selected,
                    a.state.flags, a.state.vars, a.state.visited, a.state.talked, a.chars, a.flash,
                    a.endCard, a.speaker, a.speech, a.dialog, a.flashTimer, a.runner, a.hasDialog,
                    a.started, a.queue) ==
           std::tie(b.scene, b.previous, b.verb, b.theme, b.stage, b.music, b.items, b.selected,
                    b.state.flags, b.state.vars, b.state.visited, b.state.talked, b.chars, b.flash,
                    b.endCard, b.speaker, b.speech, b.dialog, b.flashTimer, b.runner, b.hasDialog,
                    b.started, b.queue);
  }
};

liveMoment liveState(const Game& g) {
  liveMoment m{View(g).Scene(),   View(g).PreviousScene(), View(g).SelectedVerb(),
               View(g).Theme(),   View(g).Stage(),         g.Audio.musicName,
               g.Inventory.items, g.Inventory.selected,    g.State};
  for (const auto& [name, c] : CharacterRecords(g))
    m.chars[name] = {c.pos, c.target, c.moving, c.path};
  m.flash = View(g).Flash();
  m.endCard = View(g).EndCard();
  m.speaker = View(g).Speaker();
  m.speech = View(g).SpokenLine();
  m.dialog = View(g).Dialog();
  m.flashTimer = View(g).FlashTimeLeft();
  m.runner = View(g).ScriptRunning();
  m.hasDialog = View(g).DialogOpen();
  m.started = View(g).Started();
  m.queue = View(g).Queued();
  return m;
}

// Saves are compared byte for byte, so their time stamp is fixed.
const LocalTime fixedTime{2024, 1, 2, 3, 4, 5, 0, 0};

struct Fixture {
  std::unique_ptr<Game> g;
  std::unique_ptr<engine> eng;
  saveFile snapshot;
  ActionPtr busy;
  Image screen{320, 200};
  std::optional<liveMoment> moment;  // right after restore
  bool dirty = true;                 // an input was applied since the last restore
};

std::unique_ptr<Game> buildGame() {
  Game spec;
  spec.Title = "fuzz";
  spec.Width = 320;
  spec.Height = 200;
  spec.StartStage = "world";
  spec.StartScene = "hall";
  spec.Player = "player";
  spec.SaveDir = "/nonexistent/tolvane-fuzz";  // never written: the target saves in memory
  auto g = New(std::move(spec));
  g->AssetManager->Register(Asset{"bg", "tolvane-fuzz-missing/bg.png", AssetImage});
  g->AssetManager->Register(Asset{"spr", "tolvane-fuzz-missing/spr.png", AssetImage});
  g->StageManager->Register(Stage{.Name = "world", .World = true});
  g->CharacterManager->Register(Character{.Name = "player", .Start = {40, 150}});
  g->CharacterManager->Register(Character{.Name = "cat", .Sprite = "spr", .W = 30, .H = 20});
  g->ItemManager->Register(Item{.Name = "key", .Description = {{"en", "a key"}}});
  g->ItemManager->Register(Item{.Name = "lamp", .Sprite = "spr"});
  g->SceneManager->Register(Scene{
      .Name = "hall",
      .Background = "bg",
      .Hotspots = {Hotspot{
          .Name = "door", .Area = Rectangle{10, 10, 40, 80}, .Label = {{"en", "door"}}}},
      .Exits = {Exit{.To = "cellar", .Side = ExitRight}},
      .Actors = std::vector<SceneActor>{{"player", {40, 150}}},
  });
  g->SceneManager->Register(Scene{
      .Name = "cellar",
      .Background = "bg",
      .Music = "bg",  // not a sound: silence without a device
      .Exits = {Exit{.To = "hall", .Side = ExitLeft}},
      .Triggers = {Trigger{
          .Name = "dark", .When = Flag("lamp_lit"), .Do = SetFlag("seen"), .Once = true}},
      .Actors = std::vector<SceneActor>{{"player", {60, 150}}, {"cat", {200, 140}}},
  });
  return g;
}

Fixture& fixture() {
  static Fixture* f = [] {
    auto* f = new Fixture;
    f->g = buildGame();
    if (auto err = prepareRun(*f->g)) {
      std::fprintf(stderr, "fuzz fixture: %s\n", err->Text().c_str());
      std::abort();
    }
    f->eng = std::make_unique<engine>(*f->g);
    for (int i = 0; i < 3; ++i) f->eng->Update();
    Game& g = *f->g;
    g.State.SetFlag("door_open");
    g.State.SetVar("score", 3);
    g.State.SetVar("name", "Bögre");
    g.State.NoteVisit("hall");
    g.Inventory.items = {"key"};
    g.Inventory.selected = "key";
    f->snapshot = buildSave(g);
    f->snapshot.savedAt = fixedTime;
    f->busy = Custom([](Ctx&) { return StatusRunning; });
    return f;
  }();
  return *f;
}

// The moment every input starts from, with the transient state applySave clears.
void restore(Fixture& f) {
  if (!f.dirty) return;  // a refused input leaves the game as it was, or the oracle fails
  f.dirty = false;
  Game& g = *f.g;
  // A scene without music keeps what plays, so the music of an applied input would stay.
  g.Audio.StopMusic();
  if (auto err = applySave(g, f.snapshot)) {
    std::fprintf(stderr, "fuzz restore: %s\n", err->Text().c_str());
    std::abort();
  }
  ClearQueue(g);
  SetPendingChange(g, noChange);
  ClearMessages(g);
  g.SetHoverLabel("");
  HoldScriptSlot(g, f.busy->Start());
  SetFlash(g, "before", 1.5);
  SetEndCard(g, "");
  g.SetSpeech("cat", "miau");
}

Result<std::string> encodeNow(const Game& g) {
  saveFile doc = buildSave(g);
  doc.savedAt = fixedTime;
  return encodeSave(doc);
}

}  // namespace
}  // namespace tolvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tolvane;
  Fixture& f = fixture();
  Game& g = *f.g;
  restore(f);
  if (!f.moment) f.moment = liveState(g);
  const liveMoment& before = *f.moment;

  auto doc = decodeSave(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc || doc->version > saveVersion) {
    FUZZ_CHECK(liveState(g) == before, "a refused file changed the game");
    return 0;
  }
  if (auto err = applySave(g, *doc)) {
    FUZZ_CHECK(liveState(g) == before, "a refused document changed the game: " + err->Text());
    return 0;
  }

  f.dirty = true;
  // The game goes on: updates, a frame, a save and a load of what it saved.
  for (int i = 0; i < 3; ++i) {
    auto err = f.eng->Update();
    FUZZ_CHECK(!err, "update after a load: " + (err ? err->Text() : std::string()));
  }
  // Drawing costs as much as the rest together: one accepted input in eight is drawn, chosen by
  // its bytes so that a finding replays.
  if (size % 8 == 0) f.eng->Draw(f.screen);
  auto saved = encodeNow(g);
  FUZZ_CHECK(saved.ok(), "a loaded game cannot be saved: " + (saved ? "" : saved.error().Text()));
  auto again = decodeSave(*saved);
  FUZZ_CHECK(again.ok(), "the game's own save does not read back: " +
                             (again ? "" : again.error().Text()) + "\n" + *saved);
  auto err = applySave(g, *again);
  FUZZ_CHECK(!err, "the game's own save does not load: " + (err ? err->Text() : ""));
  auto resaved = encodeNow(g);
  FUZZ_CHECK(resaved.ok() && *resaved == *saved, "save, load, save is not stable:\n" + *saved);
  return 0;
}
