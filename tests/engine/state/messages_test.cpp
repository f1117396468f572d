/*
 * Checks the lines a player sees when a save or load fails. The fixture runs real slot actions in
 * a harness whose save folder is temporary, and compares the flash line in English and Hungarian.
 * The other tests need no game: they format the message texts and measure them against the screen,
 * or pass hand-built errors to LoadFailedLine and SaveFailedLine.
 */
#include "engine/state/messages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/i18n/font.h"
#include "engine/script/actions.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"

using tolvane::testsupport::ClearFlash;

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// Switches the global Lang for one scope. The destructor puts the old value back, so a later test
// does not inherit the language even if this one stops early.
class LangScope {
 public:
  explicit LangScope(std::string lang) : old_(Lang) { Lang = std::move(lang); }
  ~LangScope() { Lang = old_; }

 private:
  std::string old_;
};

class FailedSlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir = (fs::temp_directory_path() / ("tolvane-msg-" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    Game spec;
    spec.SaveDir = dir + "/saves";
    h = std::make_unique<testsupport::Harness>(testsupport::MinimalGame(std::move(spec)));
    h->Start();
    // Two frames let the start sequence finish, so the script slot is free for the actions under
    // test.
    h->Step(2);
  }
  void TearDown() override { fs::remove_all(dir); }
  Game& game() { return h->game(); }

  std::string dir;
  std::unique_ptr<testsupport::Harness> h;
};

// The player's reason for each way a real save or load fails, through the real code path.
TEST_F(FailedSlotTest, TheFlashLineSaysWhy) {
  Game& g = game();
  struct Case {
    std::string name;
    std::function<void()> make;  // sets the failure up
    bool save;                   // F5 (else F9) of slot 1
    std::string en, hu;
  };
  const std::string slot = dir + "/saves/slot1.json";
  const std::vector<Case> cases = {
      {"missing slot", [] {}, false, "Loading failed: the slot is empty.",
       "Betöltés sikertelen: a mentéshely üres."},
      {"not JSON", [&] { std::ofstream(slot) << "{oops"; }, false,
       "Loading failed: the save is damaged.", "Betöltés sikertelen: a mentés sérült."},
      {"newer", [&] { std::ofstream(slot) << R"({"version": 3})"; }, false,
       "Loading failed: the save is from a newer version.",
       "Betöltés sikertelen: a mentés újabb verzióból való."},
      {"foreign", [&] { std::ofstream(slot) << R"({"current_scene": "moon"})"; }, false,
       "Loading failed: the save is from another game.",
       "Betöltés sikertelen: a mentés más játékból való."},
      {"directory", [&] { fs::create_directories(slot); }, false,
       "Loading failed: the slot is not a file.", "Betöltés sikertelen: a mentéshely nem fájl."},
      {"too large",
       [&] {
         // Stretches a two-byte file to 16777217 bytes, one more than 16 MiB, without writing them
         // out.
         std::ofstream(slot) << "{}";
         fs::resize_file(slot, (16u << 20) + 1);
       },
       false, "Loading failed: the save is too large.", "Betöltés sikertelen: a mentés túl nagy."},
      {"directory slot", [&] { fs::create_directories(slot); }, true,
       "Saving failed: the slot is not a file.", "Mentés sikertelen: a mentéshely nem fájl."},
      {"folder is a file",
       [&] {
         // With a plain file under the folder's name, the folder can be neither found nor created.
         fs::remove_all(dir + "/saves");
         std::ofstream(dir + "/saves") << "x";
       },
       true, "Saving failed: the save folder cannot be made.",
       "Mentés sikertelen: a mentési mappa nem jön létre."},
      {"NaN", [&] { g.State.SetVar("x", std::nan("")); }, true,
       "Saving failed: the game state cannot be written.",
       "Mentés sikertelen: a játékállás nem írható ki."},
  };
  for (const auto& c : cases) {
    for (const std::string lang : {"en", "hu"}) {
      SCOPED_TRACE(c.name + " " + lang);
      LangScope l(lang);
      // Each round starts from an empty folder and no variables. A case may leave a directory
      // named slot1.json, a file in place of the folder or a NaN in the state, and any of these
      // would make the next round fail for the wrong reason.
      fs::remove_all(dir + "/saves");
      fs::create_directories(dir + "/saves");
      g.State.vars.clear();
      c.make();
      // Cleared after the setup, so the line read below comes from this round's action.
      ClearFlash(g);
      g.Do(c.save ? SaveSlot(1) : LoadSlot(1));
      h->Step(3);
      EXPECT_EQ(View(g).Flash(), lang == "en" ? c.en : c.hu);
      EXPECT_GT(View(g).FlashTimeLeft(), 0);
    }
  }
}

TEST_F(FailedSlotTest, ASaveOrLoadThatWorksFlashesNothing) {
  Game& g = game();
  g.Do(SaveSlot(1));
  h->Step(2);
  g.Do(LoadSlot(1));
  h->Step(2);
  EXPECT_EQ(View(g).Flash(), "");
}

// The status line shows one line, unwrapped, on the 320-pixel screen.
TEST(SlotMessages, EveryLineFitsTheScreen) {
  const std::vector<const Text*> reasons = {
      &MsgSlotEmpty,   &MsgSlotNotAFile,    &MsgSaveTooLarge, &MsgSaveUnreadable, &MsgSaveDamaged,
      &MsgSaveTooNew,  &MsgSaveForeign,     &MsgSaveFolder,   &MsgDiskFull,       &MsgNoPermission,
      &MsgCannotWrite, &MsgStateUnsaveable, &MsgUnexpected};
  for (const Text* r : reasons) {
    // Pairs each reason with both sentences, giving 13 * 2 * 2 = 52 lines to measure.
    for (const Text* line : {&MsgSaveFailed, &MsgLoadFailed}) {
      for (const std::string lang : {"en", "hu"}) {
        const std::string s = Format(*line, {*r}).In(lang);
        EXPECT_LE(TextWidth(s), 316) << s;
        // A percent sign left over would mean that a placeholder was not filled in.
        EXPECT_EQ(s.find('%'), std::string::npos) << s;
      }
    }
  }
}

// A key that waits for a script says so in a line that fits beside the demo's inventory (the
// status line's strip from x 92 to the right edge).
TEST(SlotMessages, TheWaitLinesFitBesideAnInventory) {
  for (const Text* line : {&MsgSaveWhenIdle, &MsgLoadWhenIdle, &MsgKeyWhenIdle}) {
    for (const std::string lang : {"en", "hu"}) {
      // That is 224 pixels, with 4 kept free at the edge.
      EXPECT_LE(TextWidth(line->In(lang)), 320 - 92 - 4) << line->In(lang);
    }
  }
}

TEST(SlotMessages, ReasonsFollowTheCauseThroughWrapping) {
  // The second argument of Error is the wrapped cause, and the cause picks the reason. The last
  // error below has none and gets the general line.
  EXPECT_EQ(LoadFailedLine(Error("tolvane: load read: x", Error("open x", ErrPermission))).In("en"),
            "Loading failed: the save cannot be read.");
  EXPECT_EQ(SaveFailedLine(Error("tolvane: save write: x", Error("write x", ErrNoSpace))).In("hu"),
            "Mentés sikertelen: a lemez megtelt.");
  EXPECT_EQ(LoadFailedLine(Error("something new")).In("en"),
            "Loading failed: an unexpected error.");
}

}  // namespace
}  // namespace tolvane
