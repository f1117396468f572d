/*
 * Checks the four built-in themes against a table of colours, how they are registered and
 * selected, and that a switch reaches the screen. The early tests compare theme values only; the
 * later ones run a small game through the harness and sample single pixels of drawn frames. Those
 * samples rely on the layout of the 320 by 200 screen, so moving a button or slot means moving the
 * coordinates too. The last test covers a theme that leaves colours out.
 */
#include "engine/theme/theme.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/model/manager.h"
#include "engine/widget/default_ui.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::MinimalGame;
using testsupport::MouseAt;

// One row of the table: a field and its expected value in each preset. The member pointer lets a
// single loop read the same field from every theme, and the position in hex must match the order
// of the presets in the test below.
struct ColourRow {
  const char* field;
  OptColor Theme::*member;
  std::array<const char*, 4> hex;  // classic-verbix, pennet-coin, paper-notebook, terminal-green
};

// The preset table, column by column, exactly as the palettes are published.
const std::vector<ColourRow> kPresetTable = {
    {"PanelBG", &Theme::PanelBG, {"14141eff", "0f0a19ff", "f5ebd2ff", "080c08ff"}},
    {"StatusText", &Theme::StatusText, {"ffffffff", "dcdcf0ff", "32281eff", "78dc78ff"}},
    {"FlashText", &Theme::FlashText, {"ffdc78ff", "ffc864ff", "b43232ff", "dcdc64ff"}},
    {"VerbButtonBG", &Theme::VerbButtonBG, {"323246ff", "281e46ff", "e1d7beff", "0c160cff"}},
    {"VerbButtonSelectedBG",
     &Theme::VerbButtonSelectedBG,
     {"785a28ff", "aa6e3cff", "b49650ff", "3c783cff"}},
    {"VerbButtonText", &Theme::VerbButtonText, {"ffffffff", "f0f0ffff", "32281eff", "78dc78ff"}},
    {"InventorySlotBG", &Theme::InventorySlotBG, {"282832ff", "1e1432ff", "e6dcc3ff", "0c160cff"}},
    {"InventorySlotSelectedBG",
     &Theme::InventorySlotSelectedBG,
     {"785a28ff", "aa6e3cff", "b49650ff", "3c783cff"}},
    {"SpeechBubbleBG", &Theme::SpeechBubbleBG, {"000000c8", "0a0a14dc", "fffff5eb", "001000dc"}},
    {"SpeechDefaultText",
     &Theme::SpeechDefaultText,
     {"ffffffff", "f0f0ffff", "32281eff", "78dc78ff"}},
    {"DialogBG", &Theme::DialogBG, {"0f0f19f0", "0a0514f5", "faf0d7fa", "001000f0"}},
    {"DialogBorder", &Theme::DialogBorder, {"50506eff", "783cb4ff", "32281eff", "78dc78ff"}},
    {"DialogChoiceBG", &Theme::DialogChoiceBG, {"1e1e2dff", "190f2dff", "ebe1c8ff", "0c160cff"}},
    {"DialogChoiceHover",
     &Theme::DialogChoiceHover,
     {"464664ff", "3c2864ff", "dcc8a0ff", "3c783cff"}},
    {"DialogSpeaker", &Theme::DialogSpeaker, {"dcdc78ff", "c8b4f0ff", "78461eff", "b4ffb4ff"}},
    {"DialogText", &Theme::DialogText, {"ffffffff", "f0f0ffff", "32281eff", "78dc78ff"}},
    {"EndCardBG", &Theme::EndCardBG, {"000000e6", "000000f0", "f5ebd2f0", "000000fa"}},
    {"EndCardText", &Theme::EndCardText, {"ffffffff", "dcc8ffff", "32281eff", "78dc78ff"}},
    {"CursorColor", &Theme::CursorColor, {"ffffffff", "ffc88cff", "32281eff", "78dc78ff"}},
    {"HotspotOutline", &Theme::HotspotOutline, {"ffff00c8", "c88cffb4", "78461ec8", "3c783cff"}},
    {"SceneBackdrop", &Theme::SceneBackdrop, {"000000ff", "000000ff", "f5ebd2ff", "080c08ff"}},
    {"TopBarBG", &Theme::TopBarBG, {"0f0c16ff", "0c0818ff", "dccdaaff", "001200ff"}},
    {"TopBarText", &Theme::TopBarText, {"dcdce6ff", "d2c8f0ff", "32281eff", "78dc78ff"}},
    {"TopBarAccent", &Theme::TopBarAccent, {"ffd26eff", "ffb46eff", "78461eff", "dcdc64ff"}},
    {"ChatLogBG", &Theme::ChatLogBG, {"0c0a12e6", "0a0814eb", "faf0d7e6", "000c00e6"}},
    {"ChatLogPrompt", &Theme::ChatLogPrompt, {"ffd26eff", "ffb46eff", "78461eff", "dcdc64ff"}},
    {"ChatLogResponse", &Theme::ChatLogResponse, {"dcdce6ff", "d2c8f0ff", "32281eff", "78dc78ff"}},
    {"ChatLogSystem", &Theme::ChatLogSystem, {"a0a0b4ff", "9682beff", "786e5aff", "3c783cff"}},
    {"CharacterPanelBG",
     &Theme::CharacterPanelBG,
     {"0a080eaa", "080612b4", "faf0d7c8", "000a00c8"}},
    {"CharacterPanelBorder",
     &Theme::CharacterPanelBorder,
     {"78643cff", "783cb4ff", "32281eff", "78dc78ff"}},
    {"CharacterPanelTitle",
     &Theme::CharacterPanelTitle,
     {"ffd26eff", "ffb46eff", "78461eff", "dcdc64ff"}},
};

// Walks the table once per preset and compares hex strings, so a failure prints both colours in
// readable form along with the theme and field.
TEST(PresetThemes, EveryColourAsTabled) {
  const std::array<Theme, 4> presets = {classicVerbixTheme(), pennetCoinTheme(),
                                        paperNotebookTheme(), terminalGreenTheme()};
  const std::array<const char*, 4> names = {"classic-verbix", "pennet-coin", "paper-notebook",
                                            "terminal-green"};
  // Guards against a row being dropped: the loop below would pass just as well with fewer rows. A
  // new colour needs both a row and a higher count.
  ASSERT_EQ(kPresetTable.size(), 31u);
  for (size_t p = 0; p < presets.size(); ++p) {
    EXPECT_EQ(presets[p].Name, names[p]);
    for (const ColourRow& row : kPresetTable) {
      const OptColor& c = presets[p].*row.member;
      // The assertion has to come before the dereference below, since reading an empty optional is
      // undefined. It also shows that the presets leave none of the tabled colours unset.
      ASSERT_TRUE(c.has_value()) << names[p] << " " << row.field;
      EXPECT_EQ(c->Hex(), row.hex[p]) << names[p] << " " << row.field;
    }
  }
}

TEST(PresetThemes, RgbaKeepsChannelsAsWritten) {
  // Channels above alpha are stored unchanged (premultiplied values that paint brighter).
  EXPECT_EQ(rgba(0xffff00c8), (Color{0xff, 0xff, 0x00, 0xc8}));
  // Four different bytes pin the channel order: the highest byte is red and the lowest is alpha,
  // so swapped channels would show.
  EXPECT_EQ(rgba(0x01020304), (Color{1, 2, 3, 4}));
}

TEST(PresetThemes, NewRegistersThemInOrderAndStartsWithClassic) {
  auto g = New(Game{.Width = 320, .Height = 200});
  std::vector<std::string> names = g->ThemeManager->Names();
  // At least four names must exist before the range below is built. Only the first four are
  // compared, so themes registered after them do not matter.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"classic-verbix", "pennet-coin", "paper-notebook",
                                      "terminal-green"}));
  EXPECT_EQ(View(*g).Theme(), "classic-verbix");
  EXPECT_EQ(g->Theme().Name, "classic-verbix");
  // A colour is checked besides the name, to show that the name leads to the theme's real
  // contents.
  EXPECT_EQ(g->Theme().PanelBG, rgba(0x14141eff));
}

TEST(PresetThemes, RegisteredNameIsKept) {
  Game g;
  // This game is not made by New, so the test supplies the manager itself and can register a theme
  // before the presets arrive.
  g.ThemeManager = NewManager<Theme>();
  g.ThemeManager->Register(Theme{.Name = "paper-notebook", .PanelBG = rgba(0x01020304)});
  RegisterPresetThemes(g);
  EXPECT_EQ(g.ThemeManager->Names(), (std::vector<std::string>{"paper-notebook", "classic-verbix",
                                                               "pennet-coin", "terminal-green"}));
  // The theme registered first is neither replaced nor filled in: it keeps its place at the front,
  // its own panel colour, and an empty StatusText although the preset of that name has one.
  const Theme& kept = g.ThemeManager->MustRef("paper-notebook");
  EXPECT_EQ(kept.PanelBG, rgba(0x01020304));
  EXPECT_FALSE(kept.StatusText.has_value());
}

TEST(PresetThemes, StartThemeChoosesTheActiveOne) {
  auto g = New(Game{.Width = 320, .Height = 200, .StartTheme = "terminal-green"});
  EXPECT_EQ(g->Theme().Name, "terminal-green");
}

TEST(UseTheme, RecoloursBackdropAndWidgetsInTheNextFrame) {
  Harness h(MinimalGame());
  h.Start();
  // The pointer rests far from the sampled pixels at the bottom of the screen.
  h.Step(1, MouseAt(300, 10));
  // This frame is checked in full before the next Draw, so the test does not depend on whether
  // Draw reuses its image.
  const Image& before = h.Draw();
  // Pixels of the look button (selected), the use button and an empty slot, beside the labels.
  EXPECT_EQ(before.At(60, 160), *classicVerbixTheme().VerbButtonSelectedBG);
  EXPECT_EQ(before.At(120, 160), *classicVerbixTheme().VerbButtonBG);
  EXPECT_EQ(before.At(135, 170), *classicVerbixTheme().InventorySlotBG);

  // No Step runs between the switch and the Draw, so the new colours have to be picked up by
  // drawing itself.
  h.game().UseTheme("paper-notebook");
  const Theme paper = paperNotebookTheme();
  const Image& after = h.Draw();
  EXPECT_EQ(after.At(60, 160), *paper.VerbButtonSelectedBG);
  EXPECT_EQ(after.At(120, 160), *paper.VerbButtonBG);
  EXPECT_EQ(after.At(135, 170), *paper.InventorySlotBG);
}

TEST(UseTheme, BackdropFollowsTheTheme) {
  // A non-world stage without a background shows the backdrop alone.
  auto g = MinimalGame();
  g->StageManager->Register(Stage{.Name = "title"});
  g->StartStage = "title";
  Harness h(std::move(g));
  h.Start();
  EXPECT_EQ(h.Draw().At(200, 50), *classicVerbixTheme().SceneBackdrop);
  h.game().UseTheme("paper-notebook");
  // The same pixel goes from 000000ff to f5ebd2ff, with only the theme changed in between.
  EXPECT_EQ(h.Draw().At(200, 50), *paperNotebookTheme().SceneBackdrop);
}

TEST(UseThemeDeathTest, UnregisteredNameAbortsAtTheNextDraw) {
  // The statement runs in a child process, so the whole harness is built inside it and the abort
  // leaves the other tests running.
  EXPECT_DEATH(
      {
        Harness h(MinimalGame());
        h.Start();
        h.game().UseTheme("no-such-theme");
        h.Draw();
      },
      "tolvane: MustGet: unknown name: no-such-theme");
}

TEST(GameTheme, AbsentFillsAreSkippedAndTextIsWhite) {
  // A game theme that names only some colours: fills without a colour paint nothing.
  auto g = MinimalGame();
  // Every colour of this theme is left without a value by the test, the label's explicitly,
  // because the label is what the white check below looks for.
  g->ThemeManager->Register(Theme{.Name = "sparse", .VerbButtonText = std::nullopt});
  g->StartTheme = "sparse";
  g->UseTheme("sparse");
  Harness h(std::move(g));
  h.Start();
  h.Step(1, MouseAt(300, 10));
  Image frame = h.Draw();
  // No backdrop and no button fill: the placeholder background shows through the button.
  Image bare(320, 200);
  // Drawing the room alone at the same size gives the pixel to expect where the button paints
  // nothing over it.
  drawFullScreen(bare, h.game(), "room");
  EXPECT_EQ(frame.At(60, 162), bare.At(60, 162));
  // The button label is drawn in white.
  bool white = false;
  // Searches the inside of the button, x 4 to 63 and y 152 to 165, instead of naming one pixel, so
  // the test does not hang on the exact shape of the letters. Both loop conditions stop the search
  // at the first hit.
  for (int y = 152; y < 166 && !white; ++y) {
    for (int x = 4; x < 64 && !white; ++x) white = frame.At(x, y) == Color{255, 255, 255, 255};
  }
  EXPECT_TRUE(white);
}

}  // namespace
}  // namespace tolvane
