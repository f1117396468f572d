#include "demo/content/widget_title.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/i18n/font.h"
#include "engine/widget/verb_radial.h"
#include "engine/widget/widget_test_util.h"
#include "platform/sys/system.h"
#include "platform/window/backend.h"
#include "support/game_fixture.h"
#include "support/recording_announcer.h"

namespace bogrevar {
namespace {

using namespace tolvane;

using testsupport::Harness;
using testsupport::KeysDown;
using testsupport::LeftClickAt;
using testsupport::MinimalGame;
using testsupport::MouseAt;
using widgettest::DrawAlone;

std::string freshDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("tolvane-title-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir.string();
}

TitleMenu menu() {
  return TitleMenu{.Name = "title",
                   .WorldStage = testsupport::kWorldStage,
                   .Heading = Text{{"en", "A game"}},
                   .Rows = {{.Choice = TitleMenuNew, .Label = Text{{"en", "New"}}},
                            {.Choice = TitleMenuContinue, .Label = Text{{"en", "Continue"}}},
                            {.Choice = TitleMenuOptions, .Label = Text{{"en", "Options"}}},
                            {.Choice = TitleMenuQuit, .Label = Text{{"en", "Quit"}}}}};
}

// A game that opens on the non-world stage "title" with the menu; withOptions: a radial verb
// menu, so the engine offers its options screen.
std::unique_ptr<Harness> titleGame(const std::string& saveDir, bool withOptions = false) {
  auto g = MinimalGame(Game{.StartStage = "title", .SaveDir = saveDir});
  g->StageManager->Register(Stage{.Name = "title"});
  g->WidgetManager->Register(MakeWidget(menu()));
  if (withOptions) g->WidgetManager->Register(MakeWidget(RadialVerbs{.Name = "verbs"}));
  auto h = std::make_unique<Harness>(std::move(g));
  h->Start();
  return h;
}

TitleMenu& shown(Game& g) {
  return widgettest::WidgetAs<WidgetOf<TitleMenu>>(g, "title");
}

// The centre of row i, where a click picks it.
Point rowCentre(Game& g, size_t i) {
  const Rectangle r = shown(g).RowRect(g, i);
  return {r.X + r.W / 2, r.Y + r.H / 2};
}

// Writes slot `slot` from a running world holding flag `flag`, saved at the given hour.
void saveWorld(const std::string& dir, int slot, const std::string& flag, int hour) {
  auto g = MinimalGame(Game{.SaveDir = dir});
  Harness h(std::move(g));
  h.Start();
  h.Step(1);
  h.game().State.SetFlag(flag);
  FixedClock clock(LocalTime{.Year = 2026, .Month = 12, .Day = 21, .Hour = hour});
  ASSERT_FALSE(h.game().Save(slot).has_value());
}

TEST(TitleMenu, NewStartsTheWorldAndWhatCannotBeUsedIsPassedOver) {
  const std::string dir = freshDir("new");
  auto h = titleGame(dir);
  Game& g = h->game();
  h->Update(MouseAt(0, 0));
  EXPECT_EQ(g.CurrentStage(), "title");
  EXPECT_FALSE(shown(g).Usable(g, 1)) << "no save to continue";
  EXPECT_FALSE(shown(g).Usable(g, 2)) << "no options screen offered";
  // Down from New skips Continue and Options; Up comes back to New.
  h->Update(KeysDown({Key::Down}));
  EXPECT_EQ(shown(g).Row, 3);
  h->Update(KeysDown({Key::Up}));
  EXPECT_EQ(shown(g).Row, 0);
  // A click on a greyed row does nothing.
  const Point cont = rowCentre(g, 1);
  h->Update(LeftClickAt(int(cont.X), int(cont.Y)));
  h->Step(2);
  EXPECT_EQ(g.CurrentStage(), "title");
  h->Update(KeysDown({Key::Enter}));
  h->Update();
  EXPECT_EQ(g.CurrentStage(), testsupport::kWorldStage);
  EXPECT_EQ(g.CurrentScene(), testsupport::kStartRoom);
  std::filesystem::remove_all(dir);
}

// Continue loads the save written last, not the highest slot, and only saves that would load.
TEST(TitleMenu, ContinueLoadsTheNewestSaveThatReadsBack) {
  const std::string dir = freshDir("continue");
  saveWorld(dir, 2, "newer", 9);
  saveWorld(dir, 5, "older", 8);
  // The newest of all, but damaged.
  {
    std::FILE* f = std::fopen((dir + "/slot3.json").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("{\"version\": 2, \"saved_at\": \"2027-01-01T00:00:00Z\", \"state\": ", f);
    std::fclose(f);
  }
  auto h = titleGame(dir);
  Game& g = h->game();
  EXPECT_EQ(TitleMenu::NewestSlot(g, 9), 2);
  EXPECT_EQ(TitleMenu::NewestSlot(g, 1), std::nullopt);
  h->Update(MouseAt(0, 0));
  ASSERT_TRUE(shown(g).Usable(g, 1));
  const Point cont = rowCentre(g, 1);
  h->Update(MouseAt(int(cont.X), int(cont.Y)));
  EXPECT_EQ(shown(g).Row, 1) << "the pointer picks the row it moves onto";
  h->Update(LeftClickAt(int(cont.X), int(cont.Y)));
  h->Update();
  EXPECT_EQ(g.CurrentStage(), testsupport::kWorldStage);
  EXPECT_TRUE(g.State.Flag("newer"));
  EXPECT_FALSE(g.State.Flag("older"));
  std::filesystem::remove_all(dir);
}

TEST(TitleMenu, OptionsOpenTheEngineScreenAndTheMenuGivesWay) {
  const std::string dir = freshDir("options");
  auto h = titleGame(dir, true);
  Game& g = h->game();
  h->Update(MouseAt(0, 0));
  ASSERT_TRUE(shown(g).Usable(g, 2));
  const Image before = DrawAlone(g, shown(g));
  EXPECT_FALSE(widgettest::SameImage(before, Image(g.Width, g.Height))) << "the menu draws";
  h->Update(KeysDown({Key::Down}));
  h->Update(KeysDown({Key::Enter}));
  EXPECT_TRUE(g.rt().options.open);
  EXPECT_TRUE(widgettest::SameImage(DrawAlone(g, shown(g)), Image(g.Width, g.Height)))
      << "hidden under the options";
  // Escape closes the options and leaves the title as it was.
  h->Update(KeysDown({Key::Escape}));
  EXPECT_FALSE(g.rt().options.open);
  EXPECT_EQ(g.CurrentStage(), "title");
  std::filesystem::remove_all(dir);
}

// Tab puts the pointer on a row (a pad's shoulder), so the pad's A, a click there, picks it.
TEST(TitleMenu, TabPointsAtTheRowsAndARowsKeyPicksIt) {
  const std::string dir = freshDir("tab");
  auto h = titleGame(dir);
  Game& g = h->game();
  shown(g).Rows[3].Key = Key::F10;
  h->Update(MouseAt(0, 0));
  h->Update(KeysDown({Key::Tab}));
  const Point first = rowCentre(g, 0);
  EXPECT_EQ(g.Input.Point(), (Point{std::floor(first.X), std::floor(first.Y)}));
  h->Update(KeysDown({Key::Tab}, int(first.X), int(first.Y)));
  EXPECT_EQ(shown(g).Row, 3) << "the next usable row";
  h->Update(KeysDown({Key::F10}));
  // The quit takes effect at the start of the next update.
  const std::optional<Error> err = h->Update();
  ASSERT_TRUE(err.has_value());
  EXPECT_TRUE(err->Is(ErrTermination));
  std::filesystem::remove_all(dir);
}

// A player who cannot see the menu hears it: the heading and the selected row when it shows,
// each row as it is picked, all of it again back from the options.
TEST(TitleMenu, AScreenReaderHearsTheMenuAndEachRowPicked) {
  const std::string dir = freshDir("reader");
  testsupport::RecordingAnnouncer rec;
  auto h = titleGame(dir, true);
  Game& g = h->game();
  h->Update(MouseAt(0, 0));
  h->Update(MouseAt(0, 0));
  ASSERT_EQ(rec.said, (std::vector<std::string>{"A game. New"})) << "read once";
  h->Update(KeysDown({Key::Down}));
  EXPECT_EQ(rec.said.back(), "Options");
  h->Update(KeysDown({Key::Enter}));
  ASSERT_TRUE(g.rt().options.open);
  h->Update(KeysDown({Key::Escape}));
  h->Update(MouseAt(0, 0));
  EXPECT_EQ(rec.said.back(), "A game. Options") << testing::PrintToString(rec.said);
  std::filesystem::remove_all(dir);
}

// Under an end card the reader hears the end text (its line breaks as spaces) and the stats first.
TEST(TitleMenu, UnderAnEndCardTheEndTextAndTheStatsAreReadFirst) {
  testsupport::RecordingAnnouncer rec;
  auto g = MinimalGame(Game{.SaveDir = freshDir("end")});
  TitleMenu m = menu();
  m.Heading = Text{};
  m.Stats = {{.Line = Text{{"en", "Score: %s/100"}}, .Var = "score"}};
  g->WidgetManager->Register(MakeWidget(m));
  Harness h(std::move(g));
  h.Start();
  h.game().State.SetVar("score", Value(int64_t(80)));
  h.game().rt().hud.endCard = "Coffee\nat last";
  h.Update(MouseAt(0, 0));
  ASSERT_FALSE(rec.said.empty());
  EXPECT_EQ(rec.said.back(), "Coffee at last. Score: 80/100. New");
}

}  // namespace
}  // namespace bogrevar
