#include "engine/widget/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/player_options.h"
#include "engine/core/runtime.h"
#include "engine/script/actions.h"
#include "engine/widget/end_card.h"
#include "engine/widget/status_line.h"
#include "platform/sys/announce.h"
#include "platform/sys/system.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::KeysDown;
using testsupport::MinimalGame;

// Records what the engine hands to the platform; speaking as long as the test says.
class recordingAnnouncer final : public Announcer {
 public:
  recordingAnnouncer() { SetDefaultAnnouncer(this); }
  ~recordingAnnouncer() override { SetDefaultAnnouncer(nullptr); }
  void Announce(std::string_view text, bool speak) override {
    said.emplace_back(text);
    spoken += speak ? 1 : 0;
  }
  bool Speaking() override { return speaking; }
  void StopSpeaking() override { speaking = false; }

  std::vector<std::string> said;
  int spoken = 0;
  bool speaking = false;
};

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

bool lineRunning(Harness& h) {
  return h.g->rt().script.runner != nullptr;
}

TEST(Options, EscapeOpensThemAndTheGameTimeStands) {
  recordingAnnouncer rec;
  auto h = started(saveDirFor("pause"));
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
  ASSERT_FALSE(h->Step(2));
  EXPECT_TRUE(lineRunning(*h));
  EXPECT_EQ(rec.said.back(), "Hello there");
  // Escape while a line runs does what it always did there: nothing.
  ASSERT_FALSE(h->Update(KeysDown({Key::Escape})));
  EXPECT_FALSE(h->g->rt().options.open);
  ASSERT_FALSE(h->Step(600));
  EXPECT_FALSE(lineRunning(*h));
  EXPECT_EQ(rec.spoken, 0);
}

TEST(Options, SettingsChangedByKeysSurviveARestart) {
  const std::string dir = saveDirFor("restart");
  unlink(SettingsPath(dir).c_str());
  {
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
  ChangeSettings(*h->g, Settings{.TextSpeed = 3});
  EXPECT_DOUBLE_EQ(LineDuration(*h->g, "Hello"), normal * 3);
  unlink(SettingsPath(saveDirFor("speed")).c_str());
}

TEST(Options, WithSpeechALineWaitsUntilSpoken) {
  recordingAnnouncer rec;
  const std::string dir = saveDirFor("speech");
  auto h = started(dir);
  ChangeSettings(*h->g, Settings{.Speech = true});
  rec.speaking = true;
  h->g->Do(Say("", plain("Slowly read")));
  ASSERT_FALSE(h->Step(600));
  EXPECT_TRUE(lineRunning(*h));
  EXPECT_EQ(rec.spoken, 1);
  rec.speaking = false;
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
  if (!err) err = h->Step(2);
  ASSERT_TRUE(err);
  EXPECT_TRUE(err->Is(ErrTermination));
  EXPECT_FALSE(h->g->rt().options.open);
}

TEST(Options, AGameOfItsOwnWidgetsGetsNone) {
  auto h = std::make_unique<Harness>(MinimalGame());
  h->g->WidgetManager->Register(MakeWidget(StatusLine{.Name = "status", .Y = 142}));
  h->Start();
  ASSERT_FALSE(h->Update(KeysDown({Key::Escape})));
  EXPECT_FALSE(h->g->rt().options.open);
  EXPECT_FALSE(OptionsOffered(*h->g));
  EXPECT_EQ(h->g->WidgetManager->Len(), 1u);
}

TEST(Options, TheHoverLineIsAnnouncedWhenItChanges) {
  recordingAnnouncer rec;
  auto h = started(saveDirFor("hover"));
  h->g->SetHoverLabel("door");
  AnnounceHover(*h->g);
  AnnounceHover(*h->g);
  ASSERT_EQ(rec.said.size(), 1u);
  EXPECT_EQ(rec.said[0], h->g->HoverHint());
}

TEST(Options, DialogLinesAndChoicesAreAnnounced) {
  recordingAnnouncer rec;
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
  EXPECT_EQ(rec.said.back(), "1. Pet it 2. Leave");
}

}  // namespace
}  // namespace tolvane
