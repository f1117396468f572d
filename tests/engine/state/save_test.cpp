/*
 * Fixes the save format and what Save, Load and Slots do to a game. Some tests run buildSave,
 * encodeSave and decodeSave alone, against golden files; the fixture's tests go through slot files
 * in a temporary folder, written by Save or by hand. Helpers put the world straight into the state
 * a test needs. Two rules run through the tests: a load that is refused changes nothing the tests
 * compare, and a save that fails leaves the earlier slot as it was.
 */
#include "engine/state/save.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/game.h"
#include "engine/core/validate.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/state/messages.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"
#include "tests/support/internals.h"

using tolvane::testsupport::CharacterRecord;
using tolvane::testsupport::HoldScriptSlot;
using tolvane::testsupport::OpenDialogAt;
using tolvane::testsupport::PutCharacter;
using tolvane::testsupport::RemoveAllCharacters;
using tolvane::testsupport::ScriptContext;
using tolvane::testsupport::SetCurrentScene;
using tolvane::testsupport::SetEndCard;
using tolvane::testsupport::SetFlash;
using tolvane::testsupport::SetPreviousScene;
using tolvane::testsupport::SetScriptContext;
using tolvane::testsupport::SetStarted;
using tolvane::testsupport::SetTriggerState;

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using testsupport::MinimalGame;

// Binary mode keeps the bytes as they are, which the exact comparisons need. A file that cannot be
// opened reads as an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held. The parent folder must already exist, since a stream does not
// create it; tests that write a slot by hand therefore call create_directories first. The stream
// closes on return, so the text is there when Load opens the file.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string Golden(const std::string& name) {
  return ReadText(std::string(TOLVANE_TEST_DATA) + "/state/" + name);
}

// Owns a directory for the life of one object. The process id separates test processes and the
// static counter separates objects within a process. The directory is emptied before use and
// removed with its contents at the end.
class TempDir {
 public:
  TempDir() {
    static int n = 0;
    path = (fs::temp_directory_path() /
            ("tolvane-save-" + std::to_string(getpid()) + "-" + std::to_string(++n)))
               .string();
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string path;
};

// A game with two rooms, two characters and a trigger, saving into a temporary directory.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game spec;
    spec.Title = "Save test";
    spec.Player = "player";
    spec.SaveDir = dir.path + "/slots";
    g = MinimalGame(std::move(spec));
    g->CharacterManager->Register(Character{.Name = "player", .Start = {10, 150}});
    g->CharacterManager->Register(Character{.Name = "cat", .W = 30, .H = 20});
    g->CharacterManager->Register(Character{.Name = "dog"});
    // Pictures and music whose files do not exist: placeholders and silence.
    g->AssetManager->Register(Asset{"bedroom", "tolvane-missing/bedroom.png", AssetImage});
    g->AssetManager->Register(Asset{"kitchen", "tolvane-missing/kitchen.png", AssetImage});
    g->AssetManager->Register(Asset{"mus/kitchen", "tolvane-missing/kitchen.ogg", AssetAudio});
    // The bedroom has no actor list, while the kitchen lists the player and the cat. Tests of
    // loading rely on this difference.
    g->SceneManager->Register(Scene{.Name = "bedroom"});
    g->SceneManager->Register(Scene{
        .Name = "kitchen",
        .Music = "mus/kitchen",
        .Triggers = {Trigger{
            .Name = "hint", .When = testsupport::When([](Ctx&) { return true; }), .Once = true}},
        .Actors = std::vector<SceneActor>{{"player", {10, 150}}, {"cat", {100, 140}}},
    });
  }

  // The world in the middle of the story.
  void Rich() {
    // The helper changes the scene without counting a visit, so the NoteVisit calls below are the
    // only visits in the state.
    SetCurrentScene(*g, "kitchen");
    SetPreviousScene(*g, "bedroom");
    g->SetSelectedVerb("use");
    g->UseTheme("terminal-green");
    g->State.SetFlag("cupboard_open");
    g->State.SetFlag("key_taken");
    g->State.SetVar("score", 3);
    g->State.SetVar("ratio", 2.5);
    g->State.SetVar("mood", "álmos & <ébren>");
    g->State.SetVar("awake", true);
    g->State.NoteVisit("bedroom");
    g->State.NoteVisit("bedroom");
    g->State.NoteVisit("kitchen");
    g->State.NoteTalked("start:1");  // a Once choice taken
    g->Inventory.items = {"key", "mug"};
    g->Inventory.selected = "mug";
    runtimeChar walker;
    walker.def = g->CharacterManager->MustGet("player");
    walker.pos = {10, 150};
    // The path goes right to (50,150), then to (50,100), and its last point is also the target.
    walker.path = {{50, 150}, {50, 100}};  // round a corner
    walker.target = {50, 100};
    walker.moving = true;
    PutCharacter(*g, "player", walker);
    runtimeChar cat;
    cat.def = g->CharacterManager->MustGet("cat");
    // A quarter has an exact binary form, so the position can be compared with == after a round
    // trip.
    cat.pos = {100.25, 140};
    cat.target = {100.25, 140};
    PutCharacter(*g, "cat", cat);
  }

  std::string SlotFile(int slot) { return slotPath(*g, slot); }

  // Declared before g, so it is destroyed after the game that saves into it.
  TempDir dir;
  std::unique_ptr<Game> g;
};

// Puts a fixed time in a copy of the document. buildSave stamps the current time, which would make
// a comparison with a golden file fail from run to run.
saveFile FixedTime(saveFile doc, LocalTime t) {
  doc.savedAt = t;
  return doc;
}

TEST_F(SaveTest, FreshGameDocumentIsExact) {
  // Accented letters, markup signs and quotes show how the encoder writes characters that might
  // need escaping.
  g->Title = "Bögrevár <&> \"x\"";
  // The last two fields are nanoseconds and the offset in seconds, so this is 14:05:07.12 at
  // +01:00.
  auto doc = FixedTime(buildSave(*g), LocalTime{2024, 3, 9, 14, 5, 7, 120000000, 3600});
  auto text = encodeSave(doc);
  ASSERT_TRUE(text.ok()) << text.error().Text();
  EXPECT_EQ(*text, Golden("fresh.json"));
}

TEST(SaveEncode, RichDocumentIsExact) {
  saveFile doc;
  doc.version = 2;
  doc.title = "t";
  // An offset of -16200 seconds is -04:30: negative, and not a whole hour.
  doc.savedAt = LocalTime{2025, 12, 31, 23, 59, 59, 0, -16200};
  doc.currentScene = "kitchen";
  doc.previousScene = "bedroom";
  doc.selectedVerb = "use";
  doc.activeTheme = "terminal-green";
  doc.characters["player"] = {{145, 120.5}, {200, 1e-7}, true};
  doc.characters["cat"] = {{0, -0.25}, {0, 0}, false};
  // "key" is held twice: the inventory is a list, and duplicates must survive in order.
  doc.inventory = {{"key", "mug", "key"}, "mug"};
  // The names are not in sorted order here. The comparison with the golden file holds only if the
  // encoder writes members in an order that does not vary between runs.
  doc.state.flags = {{"é", true}, {"alpha", true}, {"Zeta", true}};
  doc.state.vars = {
      {"big", 1e21},
      {"count", 3},
      {"list", ValueList{1, "a<b", true, Value{}, ValueList{}}},
      {"map", ValueMap{{"b", 2.5}, {"a", ValueMap{}}}},
      {"name", "Kati & Cirmos"},
      {"neg", -2.0},
      {"odd", std::string("a\tb\x01\xff") + "\u2028\"\\/\n"},
      {"small", 1.5e-7},
      {"tenth", 0.1},
      {"text", Text{{"hu", "Szia"}, {"en", "Hi"}}},
      {"tiny", 1e-6},
      {"yes", false},
  };
  doc.state.visited = {{"kitchen", 1}, {"bedroom", 2}};
  doc.state.talked = {{"start:1", 1}};
  auto text = encodeSave(doc);
  ASSERT_TRUE(text.ok()) << text.error().Text();
  EXPECT_EQ(*text, Golden("rich.json"));

  // And it reads back: numbers as doubles, objects as maps.
  auto back = decodeSave(*text);
  ASSERT_TRUE(back.ok()) << back.error().Text();
  EXPECT_EQ(back->savedAt.OffsetSeconds, -16200);
  EXPECT_EQ(back->characters["player"].target.Y, 1e-7);
  EXPECT_EQ(back->inventory.items, (std::vector<std::string>{"key", "mug", "key"}));
  EXPECT_EQ(std::get<double>(back->state.vars["count"]), 3.0);
  EXPECT_EQ(std::get<double>(back->state.vars["big"]), 1e21);
  // 0.1 has no exact binary form. Equality holds only if the encoder writes enough digits to give
  // back the same double.
  EXPECT_EQ(std::get<double>(back->state.vars["tenth"]), 0.1);
  const auto& list = std::get<ValueList>(back->state.vars["list"]);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(std::get<double>(list[0]), 1.0);
  EXPECT_EQ(std::get<std::string>(list[1]), "a<b");
  // A nil inside a list keeps its place and comes back as nil, so the later elements do not move
  // up.
  EXPECT_TRUE(list[3].IsNil());
  // A Text comes back as the Text it was, every translation kept.
  EXPECT_EQ(std::get<Text>(back->state.vars["text"]), (Text{{"hu", "Szia"}, {"en", "Hi"}}));
  // The byte 0xff is not valid UTF-8. It is replaced by the three bytes EF BF BD, the replacement
  // character U+FFFD, so this string does not come back as it was set; the other control and
  // separator characters do.
  EXPECT_EQ(std::get<std::string>(back->state.vars["odd"]),
            std::string("a\tb\x01\xEF\xBF\xBD") + "\u2028\"\\/\n");
}

// Puts each candidate value into the golden document and decodes it. A Text is an object whose
// only member "T" is null or a list of entries with string Lang and Text. An object that differs
// is no error: it stays an ordinary map, so a script's own map with a "T" member keeps its
// meaning.
TEST(SaveDecode, OnlyTheShapeOfAWrittenTextReadsBackAsText) {
  struct Case {
    const char* var;
    bool text;
  };
  for (const Case& c : std::vector<Case>{
           {R"({"T":null})", true},
           {R"({"T":[{"Lang":"en","Text":"Hi"}]})", true},
           {R"({"T":"Hi"})", false},
           {R"({"T":[{"Lang":"en","Text":"Hi"}],"U":1})", false},
           {R"({"T":[{"Lang":"en","Text":2}]})", false},
           {R"({"T":[{"Lang":"en"}]})", false},
       }) {
    SCOPED_TRACE(c.var);
    std::string doc = Golden("rich.json");
    const std::string from = R"("text": )";
    const size_t at = doc.find(from);
    ASSERT_NE(at, std::string::npos);
    // The value ends where the next variable, "tiny", begins. The search depends on the order and
    // the indentation of rich.json, so a change to that layout must be followed here.
    const size_t end = doc.find(",\n      \"tiny\"", at);
    ASSERT_NE(end, std::string::npos);
    // Replaces the value alone; the name before it and the comma after it stay, so the document
    // remains valid.
    doc.replace(at + from.size(), end - at - from.size(), c.var);
    auto back = decodeSave(doc);
    ASSERT_TRUE(back.ok()) << back.error().Text();
    EXPECT_EQ(std::holds_alternative<Text>(back->state.vars["text"]), c.text);
  }
}

TEST_F(SaveTest, RoundTripRestoresTheStory) {
  Rich();
  ASSERT_EQ(g->Save(1), std::nullopt);

  // Play on, then load.
  g->State = State{};
  g->State.SetFlag("later");
  g->Inventory = Inventory{};
  RemoveAllCharacters(*g);
  SetCurrentScene(*g, "room");
  g->SetSelectedVerb("look");
  g->UseTheme("classic-verbix");
  auto err = g->Load(1);
  // The text after << is evaluated only when the check fails, and then err does hold an error.
  ASSERT_EQ(err, std::nullopt) << err->Text();

  EXPECT_EQ(View(*g).Scene(), "kitchen");
  EXPECT_EQ(View(*g).PreviousScene(), "bedroom");
  EXPECT_EQ(View(*g).SelectedVerb(), "use");
  EXPECT_EQ(View(*g).Theme(), "terminal-green");
  EXPECT_TRUE(g->State.Flag("cupboard_open"));
  EXPECT_TRUE(g->State.Flag("key_taken"));
  EXPECT_FALSE(g->State.Flag("later"));
  // Every number comes back as a double.
  EXPECT_EQ(g->State.Var("score"), Value(3.0));
  EXPECT_EQ(g->State.Var("ratio"), Value(2.5));
  EXPECT_EQ(g->State.Var("mood"), Value("álmos & <ébren>"));
  EXPECT_EQ(g->State.Var("awake"), Value(true));
  EXPECT_EQ(g->State.Visited("bedroom"), 2);
  EXPECT_EQ(g->State.Visited("kitchen"), 1);
  EXPECT_EQ(g->State.Talked("start:1"), 1);
  EXPECT_EQ(g->Inventory.items, (std::vector<std::string>{"key", "mug"}));
  EXPECT_EQ(g->Inventory.selected, "mug");

  ASSERT_EQ(View(*g).Characters().size(), 2u);
  const runtimeChar& cat = CharacterRecord(*g, "cat");
  EXPECT_EQ(cat.pos, (Point{100.25, 140}));
  EXPECT_FALSE(cat.moving);
  EXPECT_EQ(cat.def.W, 30);  // a fresh copy of the registered record
  const runtimeChar& walker = CharacterRecord(*g, "player");
  EXPECT_EQ(walker.pos, (Point{10, 150}));
  EXPECT_EQ(walker.target, (Point{50, 100}));
  EXPECT_TRUE(walker.moving);
  // A saved character has a position, a target and a moving flag, but no path. It comes back
  // walking with an empty path, which the next tick must cope with.
  EXPECT_TRUE(walker.path.empty());

  // The walk resumes on the straight line to the target, not round the saved corner.
  tickCharacters(*g, frameDT);
  Point p = *View(*g).CharacterAt("player");
  EXPECT_LT(p.Y, 150);
  // The line from (10,150) to (50,100) has direction (40,-50), and this cross product is zero for
  // points on it. For (30,125) it is 20 * -50 - (-25) * 40 = 0. On the saved path the walker would
  // first pass (20,150), which gives -500.
  EXPECT_NEAR((p.X - 10) * -50 - (p.Y - 150) * 40, 0, 1e-9);
  // The limit of 200 ticks turns a walk that never arrives into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 200 && View(*g).CharacterWalking("player"); ++i) tickCharacters(*g, frameDT);
  EXPECT_EQ(View(*g).CharacterAt("player"), (Point{50, 100}));
  EXPECT_FALSE(View(*g).CharacterWalking("player"));
}

TEST_F(SaveTest, LoadResetsTheMomentButNotTheLog) {
  Rich();
  ASSERT_EQ(g->Save(2), std::nullopt);
  // This script never finishes, so the slot can become free only because Load drops it.
  HoldScriptSlot(*g, Custom([](Ctx&) { return StatusRunning; })->Start());
  SetScriptContext(*g, makeCtx(*g));
  OpenDialogAt(*g, "cat");
  SetFlash(*g, "hello", 1.5);
  SetEndCard(*g, "The end");
  g->SetSpeech("cat", "Miaú");
  g->LogAction("> look");
  g->SetHoverLabel("cupboard");
  // "hint" is marked both as fired and as true, and a load must forget both. "stale" belongs to no
  // trigger of the kitchen and must be gone, which the count of one below proves.
  SetTriggerState(*g, "hint", triggerState{true, true});
  SetTriggerState(*g, "stale", triggerState{});
  // A copy, taken after LogAction, so the logged line is part of what must survive the load.
  const auto messages = g->Messages();

  ASSERT_EQ(g->Load(2), std::nullopt);
  EXPECT_FALSE(View(*g).ScriptRunning());
  EXPECT_FALSE(ScriptContext(*g).has_value());
  EXPECT_FALSE(View(*g).DialogOpen());
  EXPECT_EQ(View(*g).Dialog(), "");
  EXPECT_EQ(View(*g).Flash(), "");
  EXPECT_EQ(View(*g).FlashTimeLeft(), 0);
  EXPECT_EQ(View(*g).EndCard(), "");
  EXPECT_FALSE(View(*g).Speaking());
  EXPECT_EQ(g->Messages(), messages);
  EXPECT_EQ(View(*g).HoverLabel(), "cupboard");
  EXPECT_EQ(View(*g).Queued(), 0u);  // no OnEnter, no transition
  EXPECT_FALSE(View(*g).Fading());
  // The count is still the saved one: loading into a scene is not a visit.
  EXPECT_EQ(g->State.Visited("kitchen"), 1);
  // Triggers of the loaded scene start afresh.
  ASSERT_EQ(View(*g).Triggers().size(), 1u);
  EXPECT_FALSE(View(*g).TriggerFired("hint"));
  EXPECT_FALSE(View(*g).TriggerWasTrue("hint"));
  // The scene's music is asked for (its file is missing: silence).
  EXPECT_EQ(g->Audio.musicName, "mus/kitchen");
}

// Loading fills the scene from two sources. Saved characters come first, if their name is
// registered, which drops "ghost". Then actors of the scene who are not in the file, here the cat,
// are placed at their scene position.
TEST_F(SaveTest, LoadPlacesMissingActorsAndDropsUnknownCharacters) {
  fs::create_directories(fs::path(SlotFile(5)).parent_path());
  WriteText(SlotFile(5), R"({
    "version": 2, "current_scene": "kitchen", "selected_verb": "", "active_theme": "",
    "characters": {
      "player": {"pos": {"X": 1, "Y": 2}, "target": {"X": 1, "Y": 2}, "moving": false},
      "ghost": {"pos": {"X": 5, "Y": 5}}
    },
    "inventory": {"items": ["key", "key", "mug"], "selected": "spoon"}
  })");
  // Chosen before the load, so that the check can tell a kept verb from one that was reset.
  g->SetSelectedVerb("talk");
  ASSERT_EQ(g->Load(5), std::nullopt);
  EXPECT_EQ(View(*g).SelectedVerb(), "talk");  // empty in the file: kept
  EXPECT_EQ(View(*g).Theme(), "classic-verbix");
  ASSERT_EQ(View(*g).Characters().size(), 2u);
  EXPECT_EQ(View(*g).CharacterAt("player"), (Point{1, 2}));  // saved position wins over the actor's
  EXPECT_EQ(View(*g).CharacterAt("cat"), (Point{100, 140}));
  EXPECT_FALSE(View(*g).HasCharacter("ghost"));
  EXPECT_EQ(g->Inventory.items, (std::vector<std::string>{"key", "key", "mug"}));
  EXPECT_EQ(g->Inventory.selected, "");  // not among the items

  // A scene without an actor list adds nobody, not even the player.
  WriteText(SlotFile(6), R"({"current_scene": "bedroom"})");
  ASSERT_EQ(g->Load(6), std::nullopt);
  EXPECT_TRUE(View(*g).Characters().empty());
}

TEST_F(SaveTest, FalseFlagsAreSkipped) {
  fs::create_directories(fs::path(SlotFile(1)).parent_path());
  WriteText(SlotFile(1),
            R"({"version": 2, "state": {"flags": {"a": true, "b": false, "c": null}}})");
  ASSERT_EQ(g->Load(1), std::nullopt);
  EXPECT_TRUE(g->State.Flag("a"));
  EXPECT_FALSE(g->State.Flag("b"));
  // False and null are both accepted but leave no entry, in line with ClearFlag, which erases.
  EXPECT_EQ(g->State.flags.size(), 1u);
}

// What the refusals below must leave alone.
struct Snapshot {
  std::string scene, theme, verb;
  std::unordered_map<std::string, bool> flags;
  std::vector<std::string> items;
  size_t chars;
  bool runner;
  std::string musicName;
  // Copies the values out, so a snapshot does not follow later changes of the game. Characters are
  // compared by number only, not by position.
  static Snapshot Of(const Game& g) {
    return {View(g).Scene(),         View(g).Theme(),   View(g).SelectedVerb(),
            g.State.flags,           g.Inventory.items, View(g).Characters().size(),
            View(g).ScriptRunning(), g.Audio.musicName};
  }
  // The default comparison covers each member, so a field added to the struct is compared too,
  // once Of fills it in.
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

TEST_F(SaveTest, RefusedFilesLeaveTheGameUntouched) {
  Rich();
  // A running script makes a late refusal visible: had Load begun to reset the game before it
  // found the error, the script would be gone.
  HoldScriptSlot(*g, Custom([](Ctx&) { return StatusRunning; })->Start());
  struct Case {
    std::string file;
    std::string want;  // the whole error text, or its beginning when it ends in "..."
  };
  // The first three files are well-formed and are refused for what they ask for; the others fail
  // in decoding. Integer members must be written as integers, so version 2.0 is refused, and
  // 3000000000 is above the 32-bit limit of 2147483647. 1e999 is beyond the largest double, about
  // 1.8e308. The long runs of brackets must end in an error and not exhaust the stack.
  const std::vector<Case> cases = {
      {R"({"version": 3, "current_scene": "room"})", "tolvane: save version 3 unsupported (max 2)"},
      {R"({"version": 2, "current_scene": "nowhere"})",
       R"(tolvane: unknown scene: "nowhere" (in save))"},
      {R"({"version": 2, "active_theme": "neon"})", R"(tolvane: unknown theme "neon" in save)"},
      {"this is not JSON", "tolvane: load unmarshal: ..."},
      {R"({"version": 2, "current_scene": "kitch)", "tolvane: load unmarshal: ..."},
      {"", "tolvane: load unmarshal: ..."},
      {"[1, 2]", "tolvane: load unmarshal: ..."},
      {"null", "tolvane: load unmarshal: ..."},
      {R"({"version": "2"})", "tolvane: load unmarshal: ..."},
      {R"({"version": 2.0})", "tolvane: load unmarshal: ..."},
      {R"({"version": 99999999999})", "tolvane: load unmarshal: ..."},
      {R"({"title": 7})", "tolvane: load unmarshal: ..."},
      {R"({"saved_at": "yesterday"})", "tolvane: load unmarshal: ..."},
      {R"({"saved_at": "2024-02-30T10:00:00Z"})", "tolvane: load unmarshal: ..."},
      {R"({"characters": []})", "tolvane: load unmarshal: ..."},
      {R"({"characters": {"cat": 5}})", "tolvane: load unmarshal: ..."},
      {R"({"characters": {"cat": {"pos": {"X": "1"}}}})", "tolvane: load unmarshal: ..."},
      {R"({"characters": {"cat": {"pos": {"X": 1e999}}}})", "tolvane: load unmarshal: ..."},
      {R"({"characters": {"cat": {"moving": 1}}})", "tolvane: load unmarshal: ..."},
      {R"({"inventory": {"items": "key"}})", "tolvane: load unmarshal: ..."},
      {R"({"inventory": {"items": [1]}})", "tolvane: load unmarshal: ..."},
      {R"({"state": []})", "tolvane: load unmarshal: ..."},
      {R"({"state": {"flags": {"a": "yes"}}})", "tolvane: load unmarshal: ..."},
      {R"({"state": {"visited": {"room": 1.5}}})", "tolvane: load unmarshal: ..."},
      {R"({"state": {"talked": {"start:0": "1"}}})", "tolvane: load unmarshal: ..."},
      {R"({"state": {"talked": {"start:0": 3000000000}}})", "tolvane: load unmarshal: ..."},
      {R"({"state": {"vars": {"x": [1e400]}}})", "tolvane: load unmarshal: ..."},
      {R"({"state": {"vars": {"x": )" + std::string(100000, '[') + std::string(100000, ']') + "}}}",
       "tolvane: load unmarshal: ..."},
      {std::string(1000000, '{'), "tolvane: load unmarshal: ..."},
  };
  fs::create_directories(fs::path(SlotFile(4)).parent_path());
  for (const auto& c : cases) {
    WriteText(SlotFile(4), c.file);
    const Snapshot before = Snapshot::Of(*g);
    auto err = g->Load(4);
    // Only the first 80 characters are shown, because one case is a million characters long.
    ASSERT_TRUE(err.has_value()) << c.file.substr(0, 80);
    if (c.want.size() > 3 && c.want.substr(c.want.size() - 3) == "...") {
      const std::string prefix = c.want.substr(0, c.want.size() - 3);
      // A search that may start only at position 0 finds the prefix there or not at all, so 0
      // means the text begins with it.
      EXPECT_EQ(err->Text().rfind(prefix, 0), 0u) << err->Text();
      EXPECT_GT(err->Text().size(), prefix.size()) << "no reason given";
    } else {
      EXPECT_EQ(err->Text(), c.want);
    }
    EXPECT_TRUE(Snapshot::Of(*g) == before) << c.file.substr(0, 80);
  }
  WriteText(SlotFile(4), R"({"current_scene": "nowhere"})");
  // Besides its text, the error must carry ErrUnknownScene, so that callers can find the cause
  // with Is.
  EXPECT_TRUE(Is(g->Load(4), ErrUnknownScene));
}

// A null member counts as one left out and takes the default: an empty title, a character at
// (0,0), an empty item name. The entry itself still exists, so the null cat is in the map and the
// null item takes a place in the list. Unknown members are passed over together with their nested
// contents.
TEST_F(SaveTest, ReadingIgnoresUnknownAndNullMembers) {
  auto doc = decodeSave(R"({"extra": {"deep": [1, 2, {"x": null}]}, "title": null, "version": 1,
                            "characters": {"cat": null}, "inventory": {"items": [null, "key"]},
                            "state": {"visited": {"room": -2}, "vars": {"n": null}}})");
  ASSERT_TRUE(doc.ok()) << doc.error().Text();
  EXPECT_EQ(doc->version, 1);
  EXPECT_EQ(doc->title, "");
  // Year 0 is how a document without a saved time can be recognised.
  EXPECT_EQ(doc->savedAt.Year, 0);
  ASSERT_EQ(doc->characters.count("cat"), 1u);
  EXPECT_EQ(doc->characters["cat"].pos, (Point{0, 0}));
  EXPECT_EQ(doc->inventory.items, (std::vector<std::string>{"", "key"}));
  // A negative count is read as it stands; only the type is checked, not the sign.
  EXPECT_EQ(doc->state.visited["room"], -2);
  EXPECT_TRUE(doc->state.vars["n"].IsNil());
  // Versions below 2 (and a file without one) are accepted.
  fs::create_directories(fs::path(SlotFile(1)).parent_path());
  WriteText(SlotFile(1), "{}");
  EXPECT_EQ(g->Load(1), std::nullopt);
  // A file that names no scene loads, and the current scene is then empty.
  EXPECT_EQ(View(*g).Scene(), "");
}

TEST_F(SaveTest, MissingSlotIsAReadError) {
  auto err = g->Load(9);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->Text().rfind("tolvane: load read: ", 0), 0u) << err->Text();
}

TEST_F(SaveTest, SlotsListsWhatIsThere) {
  // Zero or a negative number of slots gives an empty list, not an error.
  EXPECT_TRUE(g->Slots(0).empty());
  EXPECT_TRUE(g->Slots(-2).empty());
  Rich();
  ASSERT_EQ(g->Save(2), std::nullopt);
  // Read after the save, at a slightly later moment, so just the year and the offset are compared.
  const LocalTime now = Now();
  // The file is there but cannot be decoded, so the listing must show the slot as not existing.
  WriteText(SlotFile(3), "not json {");
  auto slots = g->Slots(3);
  ASSERT_EQ(slots.size(), 3u);
  // Slots are numbered from 1, so index i holds slot i + 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(slots[i].Slot, i + 1);
  EXPECT_FALSE(slots[0].Exists);
  EXPECT_TRUE(slots[1].Exists);
  EXPECT_FALSE(slots[2].Exists);
  EXPECT_EQ(slots[0].Scene, "");
  EXPECT_EQ(slots[1].Scene, "kitchen");
  EXPECT_EQ(slots[1].SavedAt.Year, now.Year);
  EXPECT_EQ(slots[1].SavedAt.OffsetSeconds, now.OffsetSeconds);
  EXPECT_EQ(slots[2].Scene, "");
  // The listing gives no reason for slot 3, but loading it does.
  auto err = g->Load(3);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->Text().rfind("tolvane: load unmarshal: ", 0), 0u) << err->Text();
}

// The listing reads a file only up to the members it shows: a slot of our own writing is listed
// from its first few hundred bytes, whatever follows them.
TEST_F(SaveTest, SlotsListOnlyWhatLoads) {
  fs::create_directories(fs::path(SlotFile(1)).parent_path());
  // Ends right after "x": so that a case can append a value and then "}}}" to close vars, state
  // and the document.
  const std::string head =
      R"({"version": 2, "title": "t", "saved_at": "2024-05-06T07:08:09+02:00",)"
      R"( "current_scene": "kitchen", "state": {"vars": {"x": )";
  // About 2 MB, well below 16 MiB, so the missing end is what makes this file unusable, not its
  // size.
  std::string unfinished = head + "[";
  for (int i = 0; i < 1000000; ++i) unfinished += "1,";  // never closed
  std::string bigState = R"({"state": {"vars": {"x": [)";
  for (int i = 0; i < 100000; ++i) bigState += "1,";
  bigState += "1]}},";
  // Valid up to the listed members, then nested deeper than a save may be.
  const std::string deep = head + std::string(300, '[') + std::string(300, ']') + "}}}";
  struct Case {
    std::string file;
    bool exists;
    std::string scene;
  };
  const std::vector<Case> cases = {
      {head + "1}}}", true, "kitchen"},
      // Hand-edited order: the members after a large state.
      {bigState + R"( "current_scene": "bedroom", "saved_at": "2024-05-06T07:08:09Z"})", true,
       "bedroom"},
      {R"({"current_scene": "bedroom"})", true, "bedroom"},
      {R"({"current_scene": null, "saved_at": null})", true, ""},
      {"{}", true, ""},
      {unfinished, false, ""},
      {deep, false, ""},
      {R"({"version": 3, "current_scene": "bedroom"})", false, ""},
      {R"({"current_scene": "attic"})", false, ""},
      {R"({"current_scene": "bedroom", "active_theme": "neon"})", false, ""},
      {R"({"current_scene": "bedroom", "characters": {"cat": {"pos": {"X": 1e92}}}})", false, ""},
      {R"({"current_scene": "bedroom")", false, ""},
      {R"({"current_scene": 5, "saved_at": "2024-05-06T07:08:09Z"})", false, ""},
      {R"({"saved_at": "noon", "current_scene": "bedroom"})", false, ""},
      {R"(["current_scene", "saved_at"])", false, ""},
      {"", false, ""},
      {"{} trailing", false, ""},
      {"{\"current_scene\": \"k\xff\", \"saved_at\": null}", false, ""},
  };
  // Each file goes through both Slots and Load, and the two must agree: a slot exists in the
  // listing exactly when it loads. So "unfinished" is absent although the members to show are
  // intact, and a cat at X 1e92 hides a slot whose scene and time could be read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 80));
    WriteText(SlotFile(1), c.file);
    auto slots = g->Slots(1);
    ASSERT_EQ(slots.size(), 1u);
    EXPECT_EQ(slots[0].Exists, c.exists);
    EXPECT_EQ(slots[0].Scene, c.scene);
    auto err = g->Load(1);
    EXPECT_EQ(!err.has_value(), c.exists) << (err ? err->Text() : "loads");
  }
  WriteText(SlotFile(1), head + "1}}}");
  // The offset stays the one in the file; the time is not converted to the zone of the machine.
  EXPECT_EQ(formatRFC3339(g->Slots(1)[0].SavedAt), "2024-05-06T07:08:09+02:00");
}

TEST_F(SaveTest, APositionNoSceneCanHoldIsADamagedSave) {
  fs::create_directories(fs::path(SlotFile(1)).parent_path());
  // Coordinates may run from -1000000 to 1000000, both ends included. 1000001 is just outside,
  // while -1e7 and 1e92 are far outside. The position in the file is valid, so the error can come
  // only from the target, which shows that both points are checked.
  for (const char* x : {"1e92", "-1e7", "1000001"}) {
    SCOPED_TRACE(x);
    WriteText(SlotFile(1), std::string(R"({"current_scene": "bedroom", "characters": {"cat": )") +
                               R"({"pos": {"X": 5, "Y": 5}, "target": {"X": )" + x +
                               R"(, "Y": 5}}}})");
    auto err = g->Load(1);
    ASSERT_TRUE(err.has_value());
    // The message gives the full path to the member, so a damaged file can be searched by hand.
    EXPECT_EQ(err->Text().rfind(
                  "tolvane: load unmarshal: member \"characters.cat.target.X\": coordinate ", 0),
              0u)
        << err->Text();
    // The player is told only that the save is damaged; the member's path stays in the error text.
    EXPECT_EQ(LoadFailedLine(*err).In("en"), "Loading failed: the save is damaged.");
  }
  WriteText(SlotFile(1), R"({"current_scene": "bedroom", "characters": {"cat": )"
                         R"({"pos": {"X": -1000000, "Y": 1000000}}}})");
  EXPECT_EQ(g->Load(1), std::nullopt) << "the edge of the range loads";
}

TEST_F(SaveTest, SavedAtIsTheLocalTime) {
  ASSERT_EQ(g->Save(1), std::nullopt);
  auto doc = decodeSave(ReadText(SlotFile(1)));
  ASSERT_TRUE(doc.ok());
  const LocalTime now = Now();
  // Comparing offsets shows that the time is stored with the local offset and not turned into UTC,
  // unless local time is UTC itself.
  EXPECT_EQ(doc->savedAt.OffsetSeconds, now.OffsetSeconds);
  EXPECT_EQ(doc->savedAt.Year, now.Year);
  EXPECT_EQ(doc->version, 2);
  EXPECT_EQ(doc->title, "Save test");
}

// An empty directory means "saves". Doubled slashes, "." parts and a slash at the end are removed,
// so "a//b/./c/" with slot 0 gives "a/b/c/slot0.json". The number is not checked: slot -1 gives
// "slot-1.json".
TEST(SlotPath, JoinsAndCleans) {
  struct Case {
    std::string dir;
    int slot;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"", 3, "saves/slot3.json"},          {"", -1, "saves/slot-1.json"},
      {"a//b/./c/", 0, "a/b/c/slot0.json"}, {"/tmp/x/", 12, "/tmp/x/slot12.json"},
      {"./mine", 1, "mine/slot1.json"},
  };
  for (const auto& c : cases) {
    Game g;
    g.SaveDir = c.dir;
    EXPECT_EQ(slotPath(g, c.slot), c.want) << c.dir;
  }
}

TEST_F(SaveTest, DefaultDirectoryIsSavesUnderTheWorkingDirectory) {
  g->SaveDir = "";
  auto old = fs::current_path();
  // The default path is relative, so the test moves into its own folder. The working directory
  // belongs to the whole process and is put back before the assertion, which could leave the test
  // early.
  fs::current_path(dir.path);
  // A fixed mask makes the modes below independent of the user's settings: 0666 without 022 is
  // 0644, and 0777 without 022 is 0755.
  const mode_t oldMask = ::umask(022);
  auto err = g->Save(3);
  ::umask(oldMask);
  fs::current_path(old);
  ASSERT_EQ(err, std::nullopt) << err->Text();
  struct stat st {};
  ASSERT_EQ(::stat((dir.path + "/saves/slot3.json").c_str(), &st), 0);
  // A slot readable by its owner alone, with mode 0600 as mkstemp creates files, would fail here.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat((dir.path + "/saves").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // Saving again replaces the slot.
  fs::current_path(dir.path);
  g->State.SetFlag("again");
  err = g->Save(3);
  fs::current_path(old);
  ASSERT_EQ(err, std::nullopt);
  EXPECT_NE(ReadText(dir.path + "/saves/slot3.json").find("\"again\": true"), std::string::npos);
}

TEST_F(SaveTest, SaveErrorsNameTheirStep) {
  // mkdir: the save directory's parent is a file.
  WriteText(dir.path + "/file", "x");
  // A folder cannot be made below a plain file, so the save stops at its first step.
  g->SaveDir = dir.path + "/file/slots";
  auto err = g->Save(1);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->Text().rfind("tolvane: save mkdir: ", 0), 0u) << err->Text();

  // marshal: numbers JSON cannot hold.
  g->SaveDir = dir.path + "/slots";
  g->State.SetVar("x", std::numeric_limits<double>::quiet_NaN());
  err = g->Save(1);
  ASSERT_TRUE(err.has_value());
  // For a variable the error gives its name, which tells a script's author where to look.
  EXPECT_EQ(err->Text(), R"(tolvane: save marshal: variable "x": unsupported value: NaN)");
  // Without this the NaN would still be there, and the next save would fail on it instead of on
  // the character.
  g->State.vars.clear();
  runtimeChar c;
  c.pos = {std::numeric_limits<double>::infinity(), 0};
  PutCharacter(*g, "player", c);
  err = g->Save(1);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->Text(), "tolvane: save marshal: unsupported value: +Inf");
  // Encoding comes before writing, so the two failures above have created no slot file.
  EXPECT_FALSE(fs::exists(SlotFile(1)));
  RemoveAllCharacters(*g);

  // write: the slot's name is taken by a directory.
  fs::create_directories(SlotFile(1));
  err = g->Save(1);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->Text().rfind("tolvane: save write: ", 0), 0u) << err->Text();
}

TEST_F(SaveTest, WriterAndReaderShareTheNestingLimit) {
  // The document, "state" and "vars" take three levels; n lists around a number add n more.
  auto nested = [](int n) {
    Value v = 1;
    // Each turn wraps the value in a list of one, so n = 2 gives [[1]].
    for (int i = 0; i < n; ++i) v = ValueList{v};
    return v;
  };
  // 3 + (maxSaveDepth - 3) is exactly the limit, which both writer and reader must accept.
  g->State.SetVar("deep", nested(maxSaveDepth - 3));
  ASSERT_EQ(g->Save(1), std::nullopt);
  auto err = g->Load(1);
  EXPECT_EQ(err, std::nullopt) << err->Text();
  EXPECT_EQ(std::get<ValueList>(g->State.Var("deep")).size(), 1u);

  // One level more, and Save must refuse. Otherwise it would write a slot that Load could not read
  // back.
  g->State.SetVar("deep", nested(maxSaveDepth - 2));
  err = g->Save(1);
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->Text().rfind("tolvane: save marshal: variable \"deep\": ", 0), 0u) << err->Text();
}

TEST_F(SaveTest, InterruptedSaveLeavesTheOldSlot) {
  Rich();
  ASSERT_EQ(g->Save(1), std::nullopt);
  // The old bytes are kept, so the slot can be compared exactly after the failed save.
  const std::string old = ReadText(SlotFile(1));

  // The next save is cut off after 64 bytes, as a full disk or a crash would.
  g->State.SetFlag("newer");
  struct rlimit was {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
  // Writing past the file size limit raises SIGXFSZ, which by default ends the process. Once it is
  // ignored, the write returns an error that Save can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = was;
  // Only the soft limit is lowered. The hard one stays, so the process may raise the limit again
  // after the save.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto err = g->Save(1);
  ::setrlimit(RLIMIT_FSIZE, &was);
  // Limit and handler are restored before the first check, so that neither test output nor later
  // tests run under the limit.
  std::signal(SIGXFSZ, oldHandler);

  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->Text().rfind("tolvane: save write: ", 0), 0u) << err->Text();
  // This holds only if the new document is written under another name and takes the slot's place
  // once complete. Writing straight into the slot would already have destroyed the old save.
  EXPECT_EQ(ReadText(SlotFile(1)), old);
  int files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(SlotFile(1)).parent_path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1) << "temporary file left behind";
  // Emptied first, so that "key_taken" can come only from the file, and "newer" is not there
  // merely because it was set above.
  g->State = State{};
  ASSERT_EQ(g->Load(1), std::nullopt);
  EXPECT_TRUE(g->State.Flag("key_taken"));
  EXPECT_FALSE(g->State.Flag("newer"));
}

TEST_F(SaveTest, SaveAndLoadActionsThroughTheFrameLoop) {
  // The game moves into the harness and g is null from here on, so the test goes through game.
  testsupport::Harness h(std::move(g));
  h.Start();
  Game& game = h.game();
  ASSERT_TRUE(game.Started());
  h.Step(2);  // the world start sequence runs and frees the slot
  game.State.SetFlag("before");
  game.Do(SaveSlot(1));
  h.Step(2);
  ASSERT_TRUE(fs::exists(slotPath(game, 1)));

  game.State.SetFlag("after");
  // Turned off, so that the check after the load shows it being set again.
  SetStarted(game, false);
  game.Do(LoadSlot(1));
  h.Step(3);
  EXPECT_TRUE(game.State.Flag("before"));
  EXPECT_FALSE(game.State.Flag("after"));
  EXPECT_TRUE(game.Started());

  // A failed load is a debug line; the game goes on as it was.
  testsupport::DebugLogScope on;
  testsupport::StderrCapture cap;
  // The request is carried out in the next frame, so the log scope and the capture must exist
  // before the step. Slot 7 has never been written.
  game.LoadLater(7);
  h.Step(1);
  const std::string out = cap.Text();
  EXPECT_NE(out.find("[tolvane] load slot 7: tolvane: load read: "), std::string::npos) << out;
  EXPECT_TRUE(game.State.Flag("before"));
}

TEST(RFC3339, FormatsAndParses) {
  struct Case {
    LocalTime t;
    std::string text;
  };
  // The last two fields are nanoseconds and the offset in seconds: 20700 is 5 * 3600 + 45 * 60, so
  // "+05:45". Zeros at the end of the fraction are dropped, so 500000000 becomes ".5" and 0 writes
  // no fraction. An offset of 0 is written as "Z".
  const std::vector<Case> cases = {
      {{2024, 1, 2, 3, 4, 5, 0, 0}, "2024-01-02T03:04:05Z"},
      {{2024, 1, 2, 3, 4, 5, 500000000, 7200}, "2024-01-02T03:04:05.5+02:00"},
      {{1999, 12, 31, 23, 59, 59, 1, -34200}, "1999-12-31T23:59:59.000000001-09:30"},
      {{2024, 2, 29, 0, 0, 0, 123456780, 20700}, "2024-02-29T00:00:00.12345678+05:45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatRFC3339(c.t), c.text);
    auto back = parseRFC3339(c.text);
    ASSERT_TRUE(back.ok()) << c.text << ": " << back.error().Text();
    EXPECT_EQ(formatRFC3339(*back), c.text);
    EXPECT_EQ(back->Nanosecond, c.t.Nanosecond);
    EXPECT_EQ(back->OffsetSeconds, c.t.OffsetSeconds);
  }
  // The parser is strict: it wants a zone, a "T", two-digit fields, a colon in the offset, digits
  // after a point and nothing after the zone. Dates must exist: 29 February is refused for 2023
  // but accepted for 2024 above.
  for (const std::string bad :
       {"", "2024-01-02", "2024-01-02T03:04:05", "2024-01-02 03:04:05Z", "2024-13-01T00:00:00Z",
        "2023-02-29T00:00:00Z", "2024-01-02T24:00:00Z", "2024-01-02T03:04:05.Z",
        "2024-01-02T03:04:05+0200", "2024-01-02T03:04:05Zjunk", "2024-1-02T03:04:05Z"}) {
    EXPECT_FALSE(parseRFC3339(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// Reads through the engine's own ReadFile. A failed read returns the error text in angle brackets,
// so a failing check prints the cause and not an empty string.
std::string readAll(const std::string& path) {
  auto bytes = ReadFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "<" + bytes.error().Text() + ">";
}

TEST_F(SaveTest, AnOlderVersionsSaveIsMigratedOnLoadAndTheVersionIsAppended) {
  // Version 1 called the flag by another name; a save from before versions had the old name too.
  g->Version = "1";
  g->State.SetFlag("door_open");
  ASSERT_EQ(g->Save(1), std::nullopt);
  const std::string v1 = readAll(SlotFile(1));
  // Appended as the last member, so every member before it reads as it always did.
  EXPECT_NE(v1.find("\n  \"game_version\": \"1\"\n}"), std::string::npos) << v1;
  // With an empty version the member is left out, so slot 2 stands for a save from before
  // versions.
  g->Version = "";
  ASSERT_EQ(g->Save(2), std::nullopt);
  EXPECT_EQ(readAll(SlotFile(2)).find("game_version"), std::string::npos);

  std::vector<std::string> from;
  g->Version = "2";
  // Records the version passed at each call and renames the flag in the state by reference, so the
  // change must show in the game after the load.
  g->Migrate = [&](const std::string& version, State& st) {
    from.push_back(version);
    if (st.Flag("door_open")) {
      st.ClearFlag("door_open");
      st.SetFlag("gate_open");
    }
  };
  for (int slot : {1, 2}) {
    // Cleared each time; otherwise "gate_open" from slot 1 would still be set while slot 2 is
    // checked.
    g->State = State{};
    ASSERT_EQ(g->Load(slot), std::nullopt);
    EXPECT_TRUE(g->State.Flag("gate_open")) << slot;
    EXPECT_FALSE(g->State.Flag("door_open")) << slot;
  }
  // One call for each load, in the order of the loop: slot 1 gives "1" and slot 2, which holds no
  // version, gives an empty string.
  EXPECT_EQ(from, (std::vector<std::string>{"1", ""}));
  // A save of the version running is loaded as it is.
  ASSERT_EQ(g->Save(3), std::nullopt);
  ASSERT_EQ(g->Load(3), std::nullopt);
  // Slot 3 was saved under version "2", the one still running, so Migrate was not called and the
  // two earlier entries are all there is.
  EXPECT_EQ(from.size(), 2u);
}

}  // namespace
}  // namespace tolvane
