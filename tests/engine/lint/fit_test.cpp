/*
 * Checks that CheckTextFit reports texts too long for the box that shows them and stays silent
 * about texts that fit. boxesGame builds one small game in a long or a short variant under the
 * same names, so a text has the same record id in both. phraseGame starts from the short variant
 * and changes the verb phrase, the label's form and the status line. The tests run the checker and
 * look the findings up by record with findingFor. The expected pixel counts follow from the sizes
 * and positions set in boxesGame, so moving a widget there changes the numbers here.
 */
#include "engine/lint/fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/i18n/font.h"
#include "engine/script/actions.h"
#include "engine/widget/charpanel.h"
#include "engine/widget/dialog_box.h"
#include "engine/widget/end_card.h"
#include "engine/widget/inventory_bar.h"
#include "engine/widget/speech_bubble.h"
#include "engine/widget/status_line.h"
#include "engine/widget/topbar.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;

Text hu(const std::string& s) {
  return Text{{"hu", s}};
}

// One text for each kind of box, long (overflowing) or short.
std::unique_ptr<Game> boxesGame(bool overflow) {
  auto g = MinimalGame();
  // The flag picks the wording alone: names and structure stay equal, so both games give the same
  // record ids.
  auto pick = [&](const std::string& shortText, const std::string& longText) {
    return hu(overflow ? longText : shortText);
  };
  // There is no space to wrap at, so this word stays on one row. At 6 pixels a letter (38 letters
  // measure 228 below) it takes 360, more than the 320 pixels of the screen.
  const std::string word60(60, 'x');
  std::string words;
  // 40 times 4 letters and the 28 of the sentence in front make 188 letters, which wrap to the 4
  // rows named in the dialog box finding.
  for (int i = 0; i < 40; ++i) words += "szó ";
  // Standing at y 60 and 30 tall, the owl leaves some 30 pixels above its head. The long talk
  // text, 79 letters or 474 pixels wrapped at 200, needs at least three rows there.
  g->CharacterManager->Register({.Name = "owl", .W = 20, .H = 30});
  g->ItemManager->Register({.Name = "key", .Description = hu("kulcs")});
  g->SceneManager->Set(Scene{
      .Name = "room",
      .Title = pick("Szoba", "A nagyon hosszú nevű, kacskaringós szoba"),
      .Background = "room",
      .Hotspots = {{.Name = "box",
                    .Area = Rectangle{10, 40, 40, 40},
                    .Label = pick("a régi doboz", "a nagy, nehéz, poros, régi faragott doboz"),
                    .OnLook = Say("owl", pick("Huhu.", "Huhu " + word60)),
                    .OnUse = Flash(pick("Kész.", "Ez most egy nagyon hosszú villanó üzenet")),
                    .OnTalk = Say("owl", pick("Hu.",
                                              "Egy, kettő, három, négy, öt, hat, hét, "
                                              "nyolc, kilenc, tíz, tizenegy, tizenkettő")),
                    .OnTake = ShowEnd(pick("Vége.", "Vége " + word60))}},
      .Actors = std::vector<SceneActor>{{"owl", {160, 60}}},
  });
  g->DialogManager->Register(Dialog{
      .Name = "owl",
      .Nodes = {{.Name = "start",
                 .Lines = {{"owl", pick("Huhu.", "Mondok valamit, ami hosszú: " + words)}},
                 .Choices = {{.Text = pick("Szia, bagoly, hogy vagy ma, jól aludtál az éjjel?",
                                           word60)}}}}});
  auto& w = *g->WidgetManager;
  w.Register(MakeWidget(
      TopBar{.Name = "top", .Height = 12, .ScoreVar = "score", .ScoreMax = 100, .TimeVar = ""}));
  // The long title has 27 letters, 162 pixels, against a panel 138 wide; the short one needs 36.
  w.Register(MakeWidget(CharacterPanel{.Name = "panel",
                                       .Bounds = {180, 14, 138, 46},
                                       .Character = "owl",
                                       .Title = pick("BAGOLY", "BAGOLY, AZ ÉJ URA, A FA ŐRE")}));
  // Eight slots of 10 and seven gaps of 1 make 87 pixels, so the bar covers x 4 to 90. A
  // right-aligned status line grows leftwards into that range.
  w.Register(MakeWidget(InventoryBar{
      .Name = "inventory", .Origin = {4, 188}, .Slots = 8, .Cols = 8, .SlotSize = 10, .Gap = 1}));
  w.Register(MakeWidget(SpeechBubble{.Name = "speech", .MaxWidth = 200}));
  w.Register(MakeWidget(DialogBox{.Name = "dialog"}));
  w.Register(MakeWidget(EndCard{.Name = "end"}));
  w.Register(MakeWidget(StatusLine{.Name = "status", .Y = 186, .Align = AlignRight}));
  // Comes after the registrations, so it works on the complete game.
  resolveDerived(*g);
  return g;
}

// Returns the first problem whose record matches exactly, language suffix included. No match gives
// an empty string, which fails the starts-with checks of the callers.
std::string findingFor(const std::vector<Finding>& fs, const std::string& record) {
  for (const Finding& f : fs) {
    if (f.Record == record) return f.Problem;
  }
  return "";
}

// Checks both directions: the listed texts are reported with the right problem, and no record
// outside the list turns up.
TEST(TextFit, EachKindOfBoxReportsTheTextThatOverflowsIt) {
  auto g = boxesGame(true);
  const std::vector<Finding> fs = CheckTextFit(*g, {"hu"});
  struct Want {
    std::string id, start;
  } want[] = {
      {"scene/room/hotspot/box/look/1", "speech bubble: wider than the screen, 50 pixels"},
      {"scene/room/hotspot/box/talk/1", "speech bubble: over the head of \"owl\""},
      {"dialog/owl/start/line/1", "dialog box: 4 rows, the last below the box's bottom, 14 pixels"},
      {"dialog/owl/start/choice/1", "dialog choice: wider than its row, 56 pixels"},
      {"scene/room/hotspot/box/label", "hover line: over widget \"inventory\""},
      {"scene/room/hotspot/box/use/flash/1", "status line: over widget \"inventory\""},
      {"scene/room/hotspot/box/take/end/1", "end card: a word wider than the screen"},
      {"scene/room/title", "top bar: over the score"},
      {"widget/panel/row/1", "character panel: wider than the panel"},
  };
  for (const Want& w : want) {
    const std::string p = findingFor(fs, w.id + " (hu)");
    // rfind with position 0 matches at the start alone, so the details after the prefix are left
    // open.
    EXPECT_EQ(p.rfind(w.start, 0), 0u) << w.id << ": " << p;
  }
  // Nothing else: the owl's name, the key and the verbs fit wherever they show.
  for (const Finding& f : fs) {
    bool expected = false;
    for (const Want& w : want) expected = expected || f.Record == w.id + " (hu)";
    EXPECT_TRUE(expected) << f.Text();
  }
}

TEST(TextFit, ShortTextsFitAndTheGameIsLeftAsItWas) {
  auto g = boxesGame(false);
  // A copy, so a change made to the title in place would show in the comparison at the end.
  const Text before = g->SceneManager->MustRef("room").Title;
  const std::string lang = Lang;
  EXPECT_TRUE(CheckTextFit(*g, {"hu"}).empty());
  // The pseudo-language stretches the choice out of its row.
  const std::vector<Finding> pseudo = CheckTextFit(*g, {PseudoLanguage});
  // The choice has 49 letters, 11 fewer than the long one that is 56 pixels too wide, so it fits
  // with 10 pixels to spare. Stretching it by two letters is enough to overflow.
  EXPECT_EQ(findingFor(pseudo, "dialog/owl/start/choice/1 (xx-pseudo)").rfind("dialog choice", 0),
            0u);
  EXPECT_EQ(g->SceneManager->MustRef("room").Title, before);
  EXPECT_EQ(Lang, lang);
}

// A label that fits, and the forms a phrase puts around it: the line as the phrase builds it is
// what is measured.
std::unique_ptr<Game> phraseGame(const std::string& acc, bool panel) {
  auto g = boxesGame(false);
  g->VerbManager->Set(Verb{
      .Name = "look", .Label = hu("Nézd"), .Phrase = hu("Nézd meg alaposan, közelről {obj.acc}")});
  // Edits a copy and sets it back under the same name; box is the sole hotspot, hence index 0.
  Scene room = g->SceneManager->MustGet("room");
  room.Hotspots[0].Forms = {{"acc", hu(acc)}};
  g->SceneManager->Set(room);
  auto& w = *g->WidgetManager;
  // Replaces the status line of boxesGame under the same name, keeping its place and alignment, so
  // the panel is the one difference.
  w.Set(MakeWidget(StatusLine{.Name = "status", .Y = 186, .Align = AlignRight, .Panel = panel}));
  return g;
}

TEST(TextFit, TheHoverLineIsMeasuredAsThePhraseBuildsIt) {
  // Right-aligned, the line may reach x 49 before it meets the inventory (x 4 to 91).
  const std::string shortForm = "a dobozt";
  EXPECT_TRUE(CheckTextFit(*phraseGame(shortForm, false), {"hu"}).empty());
  // The temporary game is gone after this statement; the findings are read later. The built line
  // has 51 letters, 306 pixels, and from the right edge reaches well into the inventory, though
  // the label alone fits.
  const std::vector<Finding> fs =
      CheckTextFit(*phraseGame("a régi, faragott dobozt", false), {"hu"});
  const std::string p = findingFor(fs, "scene/room/hotspot/box/label (hu)");
  EXPECT_EQ(p.rfind("hover line: over widget \"inventory\"", 0), 0u) << p;
  EXPECT_NE(p.find("Nézd meg alaposan, közelről a régi, faragott dobozt"), std::string::npos) << p;
  EXPECT_NE(p.find("verb look"), std::string::npos) << p;
}

TEST(TextFit, AStatusPanelIsMeasuredToItsEdges) {
  // 38 letters, right-aligned: they start at x 91, just clear of the inventory (x 4 to 90); the
  // panel, kept off the edge and two pixels wider each side, starts at x 87.
  const std::string form = "a dobozkát";
  // The positions above rest on this width, so a different font stops the test here instead of
  // failing further down with a puzzling distance.
  ASSERT_EQ(TextWidth("Nézd meg alaposan, közelről " + form), 228);
  EXPECT_TRUE(CheckTextFit(*phraseGame(form, false), {"hu"}).empty());
  const std::vector<Finding> fs = CheckTextFit(*phraseGame(form, true), {"hu"});
  const std::string p = findingFor(fs, "scene/room/hotspot/box/label (hu)");
  // The inventory ends before x 91 and the panel starts at 87, hence 4 pixels.
  EXPECT_EQ(p.rfind("hover line: over widget \"inventory\", 4 pixels lacking", 0), 0u) << p;
}

}  // namespace
}  // namespace tolvane
