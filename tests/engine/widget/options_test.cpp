/*
 * Checks the player's options: opening them with Escape, changing rows by key, storing the values
 * and applying them at the next start. The settings file's path follows from the save directory,
 * so tests use directories of their own, and those that need default values remove the file first.
 * A restart is played by making a second harness on the same directory, with UsePlayerSettings
 * called before Start. Announcements are read back from a RecordingAnnouncer, and the language
 * tests save and restore global variables.
 */
#include "engine/widget/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/player_options.h"
#include "engine/core/runtime.h"
#include "engine/lint/texts.h"
#include "engine/play/player.h"
#include "engine/play/script.h"
#include "engine/script/actions.h"
#include "engine/widget/end_card.h"
#include "engine/widget/status_line.h"
#include "platform/sys/announce.h"
#include "platform/sys/files.h"
#include "platform/sys/system.h"
#include "support/game_fixture.h"
#include "support/recording_announcer.h"

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::KeysDown;
using testsupport::MinimalGame;
using testsupport::MouseAt;
using testsupport::PixelAt;
using testsupport::RecordingAnnouncer;

// The process id keeps test processes running side by side out of each other's files. The same
// name gives the same path within one process, which the restart tests build on.
std::string saveDirFor(const std::string& name) {
  return ::testing::TempDir() + "options_" + name + "_" + std::to_string(getpid());
}

// As the player's window starts it: with the settings file beside the save directory.
std::unique_ptr<Harness> started(const std::string& saveDir) {
  auto h = std::make_unique<Harness>(MinimalGame(Game{.SaveDir = saveDir}));
  UsePlayerSettings(*h->g);
  h->Start();
  return h;
}

// True while any action holds the script slot. The callers queue only Say actions, so for them it
// means a line is on show.
bool lineRunning(Harness& h) {
  return h.g->rt().script.runner != nullptr;
}

TEST(Options, EscapeOpensThemAndTheGameTimeStands) {
  // Nothing passes rec to the game: constructing it is enough for it to receive announcements, so
  // it is made first.
  RecordingAnnouncer rec;
  auto h = started(saveDirFor("pause"));
  // Update and Step return an error that is empty while all goes well, so ASSERT_FALSE means the
  // game goes on.
  ASSERT_FALSE(h->Update(KeysDown({Key::Escape})));
  ASSERT_TRUE(h->g->rt().options.open);
  EXPECT_EQ(rec.said.at(0), "Options");
  EXPECT_EQ(rec.said.at(1), "Music: 100%");
  // Nothing queued starts while they are open.
  h->g->Do(Say("", plain("Hello there")));
  ASSERT_FALSE(h->Step(600));
  EXPECT_FALSE(lineRunning(*h));
  ASSERT_FALSE(h->Update(KeysDown({Key::Escape})));
  EXPECT_FALSE(h->g->rt().options.open);
  // The line was held back, not lost: it starts within two updates of closing the options.
  ASSERT_FALSE(h->Step(2));
  EXPECT_TRUE(lineRunning(*h));
  EXPECT_EQ(rec.said.back(), "Hello there");
  // Escape while a line runs does what it always did there: nothing.
  ASSERT_FALSE(h->Update(KeysDown({Key::Escape})));
  EXPECT_FALSE(h->g->rt().options.open);
  ASSERT_FALSE(h->Step(600));
  EXPECT_FALSE(lineRunning(*h));
  // The lines were announced as text but none was spoken, because the speech setting is off unless
  // the player turns it on.
  EXPECT_EQ(rec.spoken, 0);
}

TEST(Options, SettingsChangedByKeysSurviveARestart) {
  const std::string dir = saveDirFor("restart");
  // A file left by an earlier run would change the starting values. It may well be missing, so the
  // result is not checked.
  unlink(SettingsPath(dir).c_str());
  {
    // This harness goes away at the end of the block, so what the second one knows can only come
    // from the file.
    auto h = started(dir);
    ASSERT_FALSE(h->Update(KeysDown({Key::Escape})));
    ASSERT_FALSE(h->Update(KeysDown({Key::Left})));  // music 100% -> 90%
    ASSERT_FALSE(h->Update(KeysDown({Key::Down})));
    ASSERT_FALSE(h->Update(KeysDown({Key::Right})));  // sounds stay at 100%
    ASSERT_FALSE(h->Update(KeysDown({Key::Down})));
    ASSERT_FALSE(h->Update(KeysDown({Key::Right})));  // text speed 1x -> 1.5x
    ASSERT_FALSE(h->Update(KeysDown({Key::Down})));
    ASSERT_FALSE(h->Update(KeysDown({Key::Enter})));  // lines wait for a click
    const std::vector<std::string> rows = Options::RowTexts(*h->g);
    EXPECT_EQ(rows.at(0), "Music: 90%");
    EXPECT_EQ(rows.at(1), "Sounds: 100%");
    EXPECT_EQ(rows.at(2), "Text stays: 1.5x");
  }
  auto h = started(dir);
  // Compares the whole struct, so fields that were not touched must come back at their defaults.
  EXPECT_EQ(PlayerSettings(*h->g),
            (Settings{.MusicVolume = 0.9, .TextSpeed = 1.5, .LinesWaitForClick = true}));
  EXPECT_DOUBLE_EQ(h->g->Audio.musicVolume, 0.9);
  // The line now stays until a click, whatever its time.
  h->g->Do(Say("", plain("Wait")));
  ASSERT_FALSE(h->Step(1200));
  EXPECT_TRUE(lineRunning(*h));
  ASSERT_FALSE(h->Click(10, 10, 1));
  EXPECT_FALSE(lineRunning(*h));
  unlink(SettingsPath(dir).c_str());
}

TEST(Options, TextSpeedScalesHowLongALineStays) {
  auto h = started(saveDirFor("speed"));
  const double normal = LineDuration(*h->g, "Hello");
  // A larger TextSpeed means slower: at 3 the line stays three times as long.
  ChangeSettings(*h->g, Settings{.TextSpeed = 3});
  EXPECT_DOUBLE_EQ(LineDuration(*h->g, "Hello"), normal * 3);
  unlink(SettingsPath(saveDirFor("speed")).c_str());
}

TEST(Options, WithSpeechALineWaitsUntilSpoken) {
  RecordingAnnouncer rec;
  const std::string dir = saveDirFor("speech");
  auto h = started(dir);
  ChangeSettings(*h->g, Settings{.Speech = true});
  // Plays a voice that is still reading. The line's own time runs out during the 600 updates, yet
  // it has to stay.
  rec.speaking = true;
  h->g->Do(Say("", plain("Slowly read")));
  ASSERT_FALSE(h->Step(600));
  EXPECT_TRUE(lineRunning(*h));
  // Spoken once when the line starts, not again on each update.
  EXPECT_EQ(rec.spoken, 1);
  rec.speaking = false;
  // With its time long gone, the line ends as soon as the voice does.
  ASSERT_FALSE(h->Step(2));
  EXPECT_FALSE(lineRunning(*h));
  unlink(SettingsPath(dir).c_str());
}

TEST(Options, EscapeKeepsWhatItDidElsewhere) {
  // The end card that quits on Escape still quits.
  auto h = started(saveDirFor("endcard"));
  h->g->Do(ShowEnd(plain("The end")));
  ASSERT_FALSE(h->Step(2));
  auto err = h->Update(KeysDown({Key::Escape}));
  // The quit may come with the key press or within the next two updates. Stepping on only while
  // there is no error keeps the first one from being overwritten.
  if (!err) err = h->Step(2);
  ASSERT_TRUE(err);
  EXPECT_TRUE(err->Is(ErrTermination));
  EXPECT_FALSE(h->g->rt().options.open);
}

TEST(Options, AGameOfItsOwnWidgetsGetsNone) {
  auto h = std::make_unique<Harness>(MinimalGame());
  // The game brings a widget of its own, so no options are offered, and the count of 1 at the end
  // shows that the engine added no widgets either.
  h->g->WidgetManager->Register(MakeWidget(StatusLine{.Name = "status", .Y = 142}));
  h->Start();
  ASSERT_FALSE(h->Update(KeysDown({Key::Escape})));
  EXPECT_FALSE(h->g->rt().options.open);
  EXPECT_FALSE(OptionsOffered(*h->g));
  EXPECT_EQ(h->g->WidgetManager->Len(), 1u);
}

TEST(Options, TheHoverLineIsAnnouncedWhenItChanges) {
  RecordingAnnouncer rec;
  auto h = started(saveDirFor("hover"));
  h->g->SetHoverLabel("door");
  AnnounceHover(*h->g);
  // The second call has the same hint to announce and stays silent, so a hover that lasts many
  // updates is heard once.
  AnnounceHover(*h->g);
  ASSERT_EQ(rec.said.size(), 1u);
  EXPECT_EQ(rec.said[0], h->g->HoverHint());
}

TEST(Options, DialogLinesAndChoicesAreAnnounced) {
  RecordingAnnouncer rec;
  auto h = std::make_unique<Harness>(MinimalGame(Game{.SaveDir = saveDirFor("dialog")}));
  h->g->CharacterManager->Register(Character{.Name = "cat", .Label = plain("Cat")});
  h->g->DialogManager->Register(
      Dialog{.Name = "chat",
             .Nodes = {DialogNode{.Name = "start",
                                  .Lines = {{"cat", plain("Meow")}},
                                  .Choices = {DialogChoice{.Text = plain("Pet it")},
                                              DialogChoice{.Text = plain("Leave")}}}}});
  h->Start();
  h->g->Do(RunDialog("chat"));
  ASSERT_FALSE(h->Step(3));
  ASSERT_FALSE(rec.said.empty());
  EXPECT_EQ(rec.said.back(), "Cat: Meow");
  // The line clicked away: the choices, numbered.
  ASSERT_FALSE(h->Click(100, 160, 3));
  // The choices go out as one announcement, counted from 1, not one each.
  EXPECT_EQ(rec.said.back(), "1. Pet it 2. Leave");
}

// The rows, from the top, of a game with one language.
constexpr int kFullscreenRow = 5;

// A file that cannot be read gives an empty string, so a missing and an empty file look the same
// to the caller.
std::string fileText(const std::string& path) {
  auto b = ReadFile(path);
  return b ? std::string(b->begin(), b->end()) : "";
}

void writeText(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is written out before
  // anything reads the file.
  std::ofstream(path) << text;
}

// Keeps the pointer at one spot away from the lamp hotspot, so that the keys alone decide what
// happens.
FrameInput keysAt(std::vector<Key> keys) {
  return KeysDown(std::move(keys), 300, 190);
}

TEST(Options, FullscreenIsAskedOfTheWindowStoredAndAppliedAtStart) {
  const std::string dir = saveDirFor("fullscreen");
  unlink(SettingsPath(dir).c_str());
  {
    HeadlessBackend hb;
    // Update 2 opens the options, updates 3 to 7 move from row 0 to row 5, update 10 toggles it,
    // and the run stops at 12.
    hb.SetInput(2, keysAt({Key::Escape}));
    for (int i = 0; i < kFullscreenRow; ++i) hb.SetInput(3 + i, keysAt({Key::Down}));
    hb.SetInput(10, keysAt({Key::Enter}));
    hb.SetMaxUpdates(12);
    SetDefaultBackend(&hb);
    auto g = MinimalGame(Game{.SaveDir = dir});
    auto err = tolvane::Run(*g);
    // hb is local to this block, so the global pointer is cleared before the block ends, and
    // before an assert that could return early.
    SetDefaultBackend(nullptr);
    ASSERT_FALSE(err) << err->Text();
    EXPECT_EQ(Options::RowTexts(*g).at(kFullscreenRow), "Fullscreen: on");
    // Nothing was stored yet, so the window opened as an ordinary one. Only the request made while
    // running filled the screen.
    EXPECT_FALSE(hb.Config().Fullscreen);
    EXPECT_TRUE(hb.Fullscreen()) << "the window was asked";
  }
  {
    HeadlessBackend hb;
    hb.SetMaxUpdates(2);
    SetDefaultBackend(&hb);
    auto g = MinimalGame(Game{.SaveDir = dir});
    auto err = tolvane::Run(*g);
    SetDefaultBackend(nullptr);
    ASSERT_FALSE(err) << err->Text();
    EXPECT_TRUE(hb.Config().Fullscreen) << "the window opens filling the screen";
  }
  // The window's own key leaves it: that is stored too.
  auto h = started(dir);
  FrameInput full = MouseAt(1, 1);
  // One update reports the window as filling the screen and the next does not, which is how
  // leaving by the window's own key looks to the game.
  full.Fullscreen = true;
  ASSERT_FALSE(h->Update(full));
  ASSERT_FALSE(h->Update(MouseAt(1, 1)));
  EXPECT_FALSE(PlayerSettings(*h->g).Fullscreen);
  EXPECT_NE(fileText(SettingsPath(dir)).find("\"fullscreen\": false"), std::string::npos);
  EXPECT_FALSE(h->eng.TakeFullscreenRequest()) << "the window already is as the player wants";
  unlink(SettingsPath(dir).c_str());
}

// A game in English and Hungarian, with German from a translation file only.
class OptionsLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Lang and Fallback are globals. TearDown puts them back so that other tests see them
    // unchanged.
    savedLang = Lang;
    savedFallback = Fallback;
    Lang = "en";
    Fallback = "en";
    dir = saveDirFor("lang");
    unlink(SettingsPath(dir).c_str());
    textsDir = dir + "_texts";
    std::filesystem::create_directories(textsDir);
    // The label's id, as the texts are listed for translators.
    auto g = build();
    std::string id;
    for (const GameText& t : GameTexts(*g)) {
      // Found by its English word, so the test does not depend on how ids are formed.
      if (t.Words->In("en") == "lamp") id = t.Id;
    }
    ASSERT_FALSE(id.empty());
    // The entry with the empty msgid is the header of a PO file and names the language. The second
    // one is tied to the label by the id in msgctxt.
    writeText(textsDir + "/de.po", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgctxt \"" + id +
                                       "\"\nmsgid \"lamp\"\nmsgstr \"Lampe\"\n");
  }
  void TearDown() override {
    Lang = savedLang;
    Fallback = savedFallback;
    // Set by one of the tests; left on, it would affect those that follow.
    LanguageFromCommandLine = false;
    unlink(SettingsPath(dir).c_str());
    std::filesystem::remove_all(textsDir);
  }
  // Makes a new game on each call, so a restart begins with just the English and Hungarian words
  // and has to load the German one again.
  std::unique_ptr<Game> build() {
    auto g = MinimalGame(Game{.SaveDir = dir});
    g->TextsDir = textsDir;
    g->SceneManager->Set(
        Scene{.Name = "room",
              .Background = "room",
              .Hotspots = {Hotspot{.Name = "lamp",
                                   .Area = Rectangle{40, 40, 30, 20},
                                   .Label = Text{{"en", "lamp"}, {"hu", "lámpa"}}}},
              .Actors = std::vector<SceneActor>{}});
    return g;
  }
  std::unique_ptr<Harness> start() {
    auto h = std::make_unique<Harness>(build());
    UsePlayerSettings(*h->g);
    h->Start();
    return h;
  }
  static std::string label(Harness& h) { return h.g->SceneHotspots("room").at(0).Label.String(); }
  // Opens the options and changes the language row by dir.
  static void changeLanguage(Harness& h, Key dir) {
    // The row's own title is translated, so it is sought under its English and Hungarian names.
    // The loop ends at rows.size() when neither is there, which the assert then catches.
    const std::vector<std::string> rows = Options::RowTexts(*h.g);
    int row = 0;
    while (size_t(row) < rows.size() && rows[size_t(row)].rfind("Language", 0) != 0 &&
           rows[size_t(row)].rfind("Nyelv", 0) != 0)
      ++row;
    ASSERT_LT(size_t(row), rows.size());
    ASSERT_FALSE(h.Update(keysAt({Key::Escape})));
    // Counts from the top, so it relies on the first row being selected whenever the options open,
    // also the second time.
    for (int i = 0; i < row; ++i) ASSERT_FALSE(h.Update(keysAt({Key::Down})));
    ASSERT_FALSE(h.Update(keysAt({dir})));
    ASSERT_FALSE(h.Update(keysAt({Key::Escape})));
  }

  std::string savedLang, savedFallback, dir, textsDir;
};

TEST_F(OptionsLanguage, AChosenLanguageShowsAtOnceAndIsStored) {
  auto h = start();
  EXPECT_EQ(h->g->rt().options.languages, (std::vector<std::string>{"de", "en", "hu"}));
  EXPECT_EQ(label(*h), "lamp");
  // The languages are listed as de, en, hu, so Right goes from en to hu, and the next one wraps
  // round to de.
  changeLanguage(*h, Key::Right);
  EXPECT_EQ(Lang, "hu");
  EXPECT_EQ(label(*h), "lámpa");
  EXPECT_NE(
      std::find(Options::RowTexts(*h->g).begin(), Options::RowTexts(*h->g).end(), "Nyelv: Magyar"),
      Options::RowTexts(*h->g).end());
  // Round to the language only its file has: filled in when chosen.
  changeLanguage(*h, Key::Right);
  EXPECT_EQ(Lang, "de");
  EXPECT_EQ(label(*h), "Lampe");
  EXPECT_EQ(PlayerSettings(*h->g).Language, "de");

  // The global still holds "de". Setting it back proves that the next start takes the language
  // from the file.
  Lang = "en";
  auto again = start();
  EXPECT_EQ(Lang, "de");
  EXPECT_EQ(label(*again), "Lampe");
}

TEST_F(OptionsLanguage, TheCommandLinesLanguageWins) {
  // The harness is a temporary that lasts until the end of this statement. What stays behind is
  // the stored "hu".
  ChangeSettings(*start()->g, Settings{.Language = "hu"});
  Lang = "de";
  // With this set, the start must leave Lang alone and still load the German words, despite the
  // stored choice.
  LanguageFromCommandLine = true;
  auto h = start();
  EXPECT_EQ(Lang, "de");
  EXPECT_EQ(label(*h), "Lampe");
}

TEST(Options, AGameOfOneLanguageHasNoLanguageRow) {
  auto h = started(saveDirFor("onelang"));
  for (const std::string& row : Options::RowTexts(*h->g)) {
    EXPECT_EQ(row.find("Language"), std::string::npos) << row;
  }
}

TEST(Options, HoldingTheKeyOrButtonOutlinesTheHotspots) {
  const std::string dir = saveDirFor("highlight");
  auto h = std::make_unique<Harness>(MinimalGame(Game{.SaveDir = dir}));
  h->g->SceneManager->Set(
      Scene{.Name = "room",
            .Background = "room",
            .Hotspots = {Hotspot{
                .Name = "lamp", .Area = Rectangle{40, 40, 30, 20}, .Label = plain("lamp")}},
            .Actors = std::vector<SceneActor>{}});
  h->Start();
  ASSERT_FALSE(h->Step(2, MouseAt(300, 190)));
  // The hotspot's left edge, and a point inside it.
  auto edge = [&] { return PixelAt(h->Draw(), 40, 50); };
  auto inside = [&] { return PixelAt(h->Draw(), 55, 50); };
  const Color plainEdge = edge(), plainInside = inside();
  struct Case {
    const char* name;
    // wanted is the player's setting, outlined what must then be seen.
    bool key, button, wanted, outlined;
  };
  for (const Case& c :
       {Case{"nothing held", false, false, true, false}, Case{"H held", true, false, true, true},
        Case{"Y held", false, true, true, true},
        Case{"H held, turned off", true, false, false, false}}) {
    SCOPED_TRACE(c.name);
    // Starts from the current settings because ChangeSettings takes the whole set: a fresh one
    // would put the other fields back to their defaults.
    Settings s = PlayerSettings(*h->g);
    s.HotspotHighlight = c.wanted;
    ChangeSettings(*h->g, s);
    FrameInput in = MouseAt(300, 190);
    if (c.key) in.Held = {Key::H};
    // Connected even where no button is held, so a pad by itself must not cause an outline.
    in.Pad.Connected = true;
    if (c.button) in.Pad.Held = {PadButton::Y};
    ASSERT_FALSE(h->Update(in));
    EXPECT_EQ(edge() != plainEdge, c.outlined);
    // Only the border changes; the inside stays as the room draws it.
    EXPECT_EQ(inside(), plainInside);
    // Let go: gone again.
    ASSERT_FALSE(h->Update(MouseAt(300, 190)));
    EXPECT_EQ(edge(), plainEdge);
  }
}

// A game whose lines say nothing unless a click ends them would stop a test run at its idle.
std::unique_ptr<Game> lampGame(const std::string& dir) {
  auto g = MinimalGame(Game{.SaveDir = dir});
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Hotspots = {Hotspot{.Name = "lamp",
                                                  .Area = Rectangle{10, 10, 40, 40},
                                                  .Label = plain("lamp"),
                                                  .OnLook = Say("", plain("It glows."))}},
                             .Actors = std::vector<SceneActor>{}});
  return g;
}

TEST(Options, APlayRunIsNotChangedByAPlayersSettingsUnlessAsked) {
  const std::string dir = saveDirFor("play");
  const std::string file = SettingsPath(dir);
  const std::string stored = FormatSettings(Settings{.LinesWaitForClick = true});
  writeText(file, stored);
  // The options opened and the music turned down, then a line that must end by itself.
  ParsedPlayScript p = ParsePlayScript(
      "key Escape\n+1 key Left\n+1 key Escape\n+2 click left 20 20\nidle 600\nexpect ended\n");
  // The click at (20, 20) falls in the lamp's area, x and y 10 to 50, so looking at it says the
  // line that the idle then waits for.
  ASSERT_TRUE(p.ok());
  // "expect ended" fails in either run; what matters is whether the idle came back.
  auto idled = [](const PlayResult& r) {
    for (const std::string& f : r.failures) {
      if (f.find("idle") != std::string::npos) return false;
    }
    return true;
  };
  // No settings file is named here, so the stored LinesWaitForClick has no effect and the line
  // ends by itself.
  PlayOptions plain{.saveDir = dir};
  PlayResult r = Play(
      p.script, [&] { return lampGame(dir); }, plain);
  // front() is evaluated only when the check fails, and then the list holds at least the idle
  // failure.
  EXPECT_TRUE(idled(r)) << r.failures.front();
  EXPECT_DOUBLE_EQ(PlayerSettings(*r.game).MusicVolume, 0.9);
  EXPECT_EQ(fileText(file), stored) << "a test run writes no settings";

  PlayOptions asked{.saveDir = dir, .settingsFile = file};
  r = Play(
      p.script, [&] { return lampGame(dir); }, asked);
  EXPECT_FALSE(idled(r)) << "the line waits for a click, as the file says";
  // Naming the file means reading it, not writing it: the volume turned down in this run is not
  // stored either.
  EXPECT_EQ(fileText(file), stored);
  unlink(file.c_str());
}

}  // namespace
}  // namespace tolvane
