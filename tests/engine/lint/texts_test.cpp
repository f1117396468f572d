/*
 * Checks the identifiers given to a game's texts and the way from an exported .po file back to
 * what the player reads. roomGame supplies a small Hungarian game, optionally with extra texts
 * around the first ones, and idsAndTexts flattens it to pairs for comparison. TranslationTest
 * gives its tests a directory of their own, in which they export, edit and check files through
 * TextsCommand and then play a new game that reads them. The language is chosen through the
 * globals Lang and Fallback, so it has to be set before a game is built, and the fixture puts both
 * back.
 */
#include "engine/lint/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/commands.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/i18n/po.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::MinimalGame;
using testsupport::StderrCapture;

Text hu(const char* s) {
  return Text{{"hu", s}};
}

// A room with a bed, a lamp and a cat to talk to; extra adds a text before and around the bed's.
std::unique_ptr<Game> roomGame(bool extra = false) {
  // With extra set, the same texts stand deeper or later in the structure. Comparing the two games
  // shows which identifiers depend on position.
  auto g = MinimalGame();
  // Both branches hold a text, so the walk over the texts has to visit each side of the condition,
  // whatever the flag says.
  ActionPtr look = If(Flag("made"), Say("", hu("Bevetve.")), Say("", hu("Kócos.")));
  if (extra) {
    // The condition moves from first to second place in a sequence, yet its texts keep the path
    // look/then and look/else. Inside the then branch a line now comes first, so \"Bevetve.\"
    // moves from then/1 to then/2.
    look = Seq(
        Say("", hu("Hm.")),
        If(Flag("made"), Seq(Say("", hu("Nos.")), Say("", hu("Bevetve."))), Say("", hu("Kócos."))));
  }
  std::vector<Hotspot> spots;
  // Placed in front, the rug shifts the bed from index 0 to 1. Identifiers use hotspot names, so
  // the bed's stay the same.
  if (extra)
    spots.push_back({.Name = "rug", .Label = hu("szőnyeg"), .OnLook = Say("", hu("Puha."))});
  spots.push_back({.Name = "bed",
                   .Area = Rectangle{10, 40, 60, 40},
                   .Label = hu("ágy"),
                   .OnLook = look,
                   .OnUse = Say("", hu("Nem alszom."))});
  // A spoken line added before the flash leaves the flash's name alone.
  spots.push_back(
      {.Name = "lamp",
       .Label = hu("lámpa"),
       .OnUse = extra ? Seq(Say("", hu("Katt.")), Flash(hu("Kész."))) : Flash(hu("Kész."))});
  g->SceneManager->Set(Scene{.Name = "room",
                             .Title = hu("Szoba"),
                             .Background = "room",
                             .Hotspots = spots,
                             .Actors = std::vector<SceneActor>{}});
  // Covers a text inside a choice's actions, which gets the path choice/1/do/1, and a choice whose
  // action has no text and so adds no identifier beyond its own.
  g->DialogManager->Register(
      Dialog{.Name = "cat",
             .Nodes = {{.Name = "start",
                        .Lines = {{"", hu("Miau.")}},
                        .Choices = {{.Text = hu("Szia."), .Actions = {Say("", hu("Szia, cica."))}},
                                    {.Text = hu("Pá."), .Actions = {EndDialog()}}}}}});
  return g;
}

// Reads the Hungarian wording explicitly, so the result does not depend on Lang. The order of
// GameTexts is kept, and NameWhereEachTextStands compares it too.
std::vector<std::pair<std::string, std::string>> idsAndTexts(const Game& g) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const GameText& t : GameTexts(g)) out.emplace_back(t.Id, t.Words->In("hu"));
  return out;
}

// The engine's texts are looked up first and then removed, so the rest can be compared whole: a
// missing, additional or reordered text of the game fails the test.
TEST(TextIds, NameWhereEachTextStands) {
  auto g = roomGame();
  const std::vector<std::pair<std::string, std::string>> want = {
      {"scene/room/title", "Szoba"},
      {"scene/room/hotspot/bed/label", "ágy"},
      {"scene/room/hotspot/bed/look/then/1", "Bevetve."},
      {"scene/room/hotspot/bed/look/else/1", "Kócos."},
      {"scene/room/hotspot/bed/use/1", "Nem alszom."},
      {"scene/room/hotspot/lamp/label", "lámpa"},
      {"scene/room/hotspot/lamp/use/flash/1", "Kész."},
      {"dialog/cat/start/line/1", "Miau."},
      {"dialog/cat/start/choice/1", "Szia."},
      {"dialog/cat/start/choice/1/do/1", "Szia, cica."},
      {"dialog/cat/start/choice/2", "Pá."},
  };
  auto got = idsAndTexts(*g);
  // The engine's verbs come with their own translations; they are the game's texts too.
  EXPECT_NE(std::find_if(got.begin(), got.end(),
                         [](const auto& p) { return p.first == "verb/look/label"; }),
            got.end());
  // So are the engine's own, after the game's.
  EXPECT_NE(std::find(got.begin(), got.end(),
                      std::pair<std::string, std::string>{"engine/not-that", "Nem ehhez."}),
            got.end());
  // remove_if keeps the order of what remains, which the comparison below needs.
  got.erase(std::remove_if(got.begin(), got.end(),
                           [](const auto& p) {
                             return p.first.rfind("verb/", 0) == 0 ||
                                    p.first.rfind("engine/", 0) == 0;
                           }),
            got.end());
  EXPECT_EQ(got, want);
}

// Translations are tied to identifiers, so an author adding lines must not cut the existing ones
// loose. The pairs of the smaller game are searched for in the larger one, text and identifier
// together.
TEST(TextIds, StayWhenTextsAreAddedBeforeAndAround) {
  auto before = idsAndTexts(*roomGame(false));
  auto after = idsAndTexts(*roomGame(true));
  // Every text of the first game keeps its identifier, except the one whose branch gained a line
  // in front of it.
  for (const auto& [id, text] : before) {
    // Skipped by its text, since the identifier then/1 still exists in the larger game but belongs
    // to \"Nos.\" there.
    if (text == "Bevetve.") continue;
    EXPECT_NE(std::find(after.begin(), after.end(), std::pair{id, text}), after.end()) << id;
  }
  // An absent identifier gives \"(none)\", which differs from an empty text in the failure
  // message.
  auto at = [&](const std::string& id) {
    for (const auto& [i, t] : after) {
      if (i == id) return t;
    }
    return std::string("(none)");
  };
  EXPECT_EQ(at("scene/room/hotspot/bed/look/then/2"), "Bevetve.");
  EXPECT_EQ(at("scene/room/hotspot/rug/look/1"), "Puha.");
}

// The process id and the test's name make up the directory name, so tests running at the same time
// do not read each other's .po files. Lang and Fallback are process-wide and are restored after
// each test. With Fallback at \"hu\", a text without a translation shows its Hungarian wording.
class TranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = (std::filesystem::temp_directory_path() /
           ("tolvane-texts-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name()))
              .string();
    std::filesystem::create_directories(dir);
    savedLang = Lang;
    savedFallback = Fallback;
    Fallback = "hu";
  }
  void TearDown() override {
    Lang = savedLang;
    Fallback = savedFallback;
    std::filesystem::remove_all(dir);
  }
  // A file that cannot be opened gives an empty string, so the search that follows fails in the
  // test.
  static std::string read(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next step reads it. Existing content is replaced.
  static void write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
  }
  // Runs the command inside the test process and returns its exit code. The printed text replaces
  // out, standard output first and errors after it, so their relative order is lost. The command
  // gets a builder and therefore works on a game of its own.
  int texts(std::vector<std::string> args, std::string& out) {
    testing::internal::CaptureStdout();
    StderrCapture err;
    const int rc = TextsCommand({"game", std::move(args)}, [this] { return build(); });
    out = testing::internal::GetCapturedStdout() + err.Text();
    return rc;
  }
  // Points a new game at the test's directory; files written there since the last call are seen by
  // the next game.
  std::unique_ptr<Game> build() {
    auto g = roomGame();
    g->TextsDir = dir;
    return g;
  }
  // What the player hears after looking at the bed, in language lang.
  std::string spokenAfterLook(const std::string& lang) {
    // Set before the game is built and started, and left in place until the next call or TearDown.
    Lang = lang;
    Harness h(build());
    h.Start();
    h.Step(2);
    // Index 0 is the bed, as roomGame is built without extra. The flag \"made\" is not set, so the
    // else branch, \"Kócos.\", is spoken.
    h.game().InvokeVerb(&h.game().SceneHotspots("room")[0], "look");
    h.Step(3);
    h.Draw();
    // Takes the first response and skips messages of other kinds; a game that said nothing gives
    // an empty string.
    for (const LogMessage& m : h.game().Messages()) {
      if (m.Kind == LogResponse) return m.Text;
    }
    return "";
  }
  std::string dir, savedLang, savedFallback;
};

TEST_F(TranslationTest, ExportEditAndTheGameSpeaksTheEditedLine) {
  std::string out;
  ASSERT_EQ(texts({"export", dir + "/de.po", "--lang", "de"}, out), 0) << out;
  std::string po = read(dir + "/de.po");
  EXPECT_NE(po.find("#. shown in the speech bubble"), std::string::npos) << po;
  const std::string entry =
      "msgctxt \"scene/room/hotspot/bed/look/else/1\"\nmsgid \"Kócos.\"\nmsgstr \"\"";
  // Must stop here on failure: replace with the npos of a failed find would throw.
  ASSERT_NE(po.find(entry), std::string::npos) << po;
  // The file exists now but its msgstr is empty, which counts as no translation, so the Hungarian
  // text is heard.
  EXPECT_EQ(spokenAfterLook("de"), "Kócos.");

  po.replace(
      po.find(entry), entry.size(),
      "msgctxt \"scene/room/hotspot/bed/look/else/1\"\nmsgid \"Kócos.\"\nmsgstr \"Zerwühlt.\"");
  write(dir + "/de.po", po);
  EXPECT_EQ(spokenAfterLook("de"), "Zerwühlt.");
  // Other languages keep their own text.
  EXPECT_EQ(spokenAfterLook("hu"), "Kócos.");

  // Exported again, the translation is kept.
  ASSERT_EQ(texts({"export", dir + "/again.po", "--lang", "de"}, out), 0) << out;
  // The export went to a new name, so the German line must have come from de.po in the game's
  // directory.
  EXPECT_NE(read(dir + "/again.po").find("msgstr \"Zerwühlt.\""), std::string::npos);
}

// Selecting the coin and looking at the bed brings up the engine's \"not that\" message, since the
// bed has no reaction to a coin. The translated wording must reach this game without entering the
// shared message.
TEST_F(TranslationTest, AnEngineTextIsOverriddenForThisGameOnly) {
  std::string out;
  ASSERT_EQ(texts({"export", dir + "/de.po", "--lang", "de"}, out), 0) << out;
  std::string po = read(dir + "/de.po");
  const std::string entry = "msgctxt \"engine/not-that\"\nmsgid \"Nem ehhez.\"\nmsgstr \"\"";
  ASSERT_NE(po.find(entry), std::string::npos) << po;
  po.replace(po.find(entry), entry.size(),
             "msgctxt \"engine/not-that\"\nmsgid \"Nem ehhez.\"\nmsgstr \"Das nicht.\"");
  write(dir + "/de.po", po);

  Lang = "de";
  auto g = build();
  g->ItemManager->Register(Item{.Name = "coin"});
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  // The coin has to be in the inventory before it is selected.
  h.game().Inventory.Add("coin");
  h.game().Inventory.Select("coin");
  h.game().InvokeVerb(&h.game().SceneHotspots("room")[0], "look");
  EXPECT_EQ(View(h.game()).Flash(), "Das nicht.");
  // The engine's text itself, and so every other game, is left alone.
  EXPECT_EQ(MsgNotThat.lookup("de").second, false);
  EXPECT_NE(MinimalGame()->Words(MsgNotThat).String(), "Das nicht.");
}

TEST_F(TranslationTest, OutdatedFuzzyAndBrokenEntriesAreLeftOutAndReported) {
  write(dir + "/de.po",
        "msgctxt \"scene/room/hotspot/bed/look/else/1\"\nmsgid \"Kócos, régen.\"\n"
        "msgstr \"Zerwühlt.\"\n\n"
        "#, fuzzy\nmsgctxt \"scene/room/hotspot/bed/use/1\"\nmsgid \"Nem alszom.\"\n"
        "msgstr \"Ich schlafe nicht.\"\n\n"
        "msgctxt \"scene/room/title\"\nmsgid \"Szoba\"\nmsgstr \"Zimmer\n\n"
        "msgctxt \"scene/room/hotspot/lamp/label\"\nmsgid \"lámpa\"\nmsgstr \"Lampe\"\n");
  Lang = "de";
  auto g = build();
  resolveDerived(*g);
  const std::vector<std::string> problems = ApplyTranslations(*g);
  // Two problems for three unused entries: the fuzzy one is left out silently here, and the check
  // command lists it as missing. Syntax errors come before outdated entries.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0], dir + "/de.po:12: expected a string in double quotes");
  EXPECT_EQ(problems[1], dir +
                             "/de.po:1: scene/room/hotspot/bed/look/else/1 is outdated: the "
                             "text now reads \"Kócos.\"");
  const Scene& room = g->SceneManager->MustRef("room");
  // Index 1 is the lamp. The title beside it falls back to Hungarian because its entry was the
  // broken one.
  EXPECT_EQ(room.Hotspots[1].Label.String(), "Lampe");
  EXPECT_EQ(room.Title.String(), "Szoba");

  std::string out;
  EXPECT_EQ(texts({"check"}, out), 1);
  EXPECT_NE(out.find("de: scene/room/hotspot/bed/look/else/1: outdated"), std::string::npos) << out;
  EXPECT_NE(out.find("de: scene/room/hotspot/bed/use/1: missing"), std::string::npos) << out;
  EXPECT_NE(out.find("de.po:12: expected a string"), std::string::npos) << out;
  EXPECT_EQ(out.find("lamp/label: missing"), std::string::npos) << out;
}

TEST_F(TranslationTest, CheckPassesOnceEveryTextIsTranslated) {
  std::string out;
  ASSERT_EQ(texts({"export", dir + "/de.po", "--lang", "de"}, out), 0);
  PoFile f = ParsePo(read(dir + "/de.po"), "de.po");
  // Id holds the source wording, as the \"[de] Kócos.\" at the end shows; the path that tells
  // entries apart is left untouched.
  for (PoEntry& e : f.Entries) e.Str = "[de] " + e.Id;
  write(dir + "/de.po", WritePo(f.Entries, "de"));
  EXPECT_EQ(texts({"check"}, out), 0) << out;
  EXPECT_NE(out.find("de: "), std::string::npos) << out;
  EXPECT_NE(out.find("0 missing, 0 outdated"), std::string::npos) << out;
  EXPECT_EQ(spokenAfterLook("de"), "[de] Kócos.");
}

// The directory is empty, so the longer wording is made from the source text itself. size() counts
// bytes, 7 for the six letters here.
TEST_F(TranslationTest, ThePseudoLanguageNeedsNoFile) {
  const std::string said = spokenAfterLook(PseudoLanguage);
  EXPECT_NE(said, "Kócos.");
  EXPECT_GT(said.size(), std::string("Kócos.").size());
}

TEST_F(TranslationTest, AGameWithoutTranslationsIsLeftAsItWas) {
  auto g = build();
  resolveDerived(*g);
  const auto before = idsAndTexts(*g);
  std::vector<Text> texts;
  // Copies the whole texts with all their languages, so an empty German entry slipped in by
  // ApplyTranslations would be noticed. The comparison below pairs them by position and relies on
  // GameTexts giving the same order twice.
  for (const GameText& t : GameTexts(*g)) texts.push_back(*t.Words);
  Lang = "de";
  EXPECT_TRUE(ApplyTranslations(*g).empty());
  size_t i = 0;
  for (const GameText& t : GameTexts(*g)) EXPECT_EQ(*t.Words, texts[i++]) << t.Id;
}

}  // namespace
}  // namespace tolvane
