// Slots and disk assets that are no plain files of a sane size. Every test here runs under a
// short CTest timeout: an open or read that blocks hangs the test and is killed there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/asset/fs.h"
#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/state/save.h"
#include "platform/sys/files.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"
#include "tests/support/internals.h"

using tolvane::testsupport::HoldScriptSlot;
using tolvane::testsupport::SetFlash;

namespace tolvane {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/tolvane-hostile-XXXXXX";
    // mkdtemp overwrites the six X characters in place and returns the same buffer, so the
    // template has to be a writable array.
    path = ::mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    // remove_all deletes a symlink itself and not its target, so a link to /dev/zero or to itself
    // just disappears. With ec a failure is stored instead of thrown out of the destructor.
    fs::remove_all(path, ec);
  }
  std::string path;
};

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Everything a refused load must leave as it was.
std::string LiveState(const Game& g) {
  saveFile doc = buildSave(g);
  // The time of saving is blanked, since two snapshots of the same game taken at different moments
  // would otherwise differ.
  doc.savedAt = LocalTime{};
  auto text = encodeSave(doc);
  std::string s = text ? *text : text.error().Text();
  s +=
      "|flash=" + View(g).Flash() + "|end=" + View(g).EndCard() + "|speech=" + View(g).SpokenLine();
  s += "|runner=" + std::to_string(View(g).ScriptRunning());
  s += "|dialog=" + View(g).Dialog() + "|music=" + g.Audio.musicName;
  return s;
}

struct Hostile {
  std::string name;
  // Makes the object at a path that must still be free: mkfifo and create_symlink fail on an
  // existing one. An ASSERT inside it leaves only the lambda, and the calling test goes on.
  std::function<void(const std::string& path)> make;
  std::string reason;  // the end of the error text
};

std::vector<Hostile> HostileFiles() {
  std::vector<Hostile> cases = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "not a regular file (a FIFO)"},
      {"directory", [](const std::string& p) { fs::create_directories(p); },
       "not a regular file (a directory)"},
      {"symlink to a FIFO",
       [](const std::string& p) {
         ASSERT_EQ(::mkfifo((p + ".fifo").c_str(), 0644), 0);
         fs::create_symlink(p + ".fifo", p);
       },
       "not a regular file (a FIFO)"},
      {"endless device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
       "not a regular file (a character device)"},
      {"17 MiB file",
       [](const std::string& p) {
         WriteText(p, R"({"version": 2, "current_scene": "room"})");
         // Growing the file adds zero bytes after a valid beginning: 17 * 1048576 = 17825792
         // bytes, 1 MiB over the limit of 16777216 in the expected text.
         fs::resize_file(p, 17u << 20);
       },
       "file too large (17825792 bytes, at most 16777216)"},
      {"symlink loop", [](const std::string& p) { fs::create_symlink(p, p); },
       "Too many levels of symbolic links"},
  };
  // Root reads files whatever their mode.
  if (::geteuid() != 0) {
    cases.push_back({"unreadable file",
                     [](const std::string& p) {
                       WriteText(p, R"({"version": 2})");
                       fs::permissions(p, fs::perms::none);
                     },
                     "Permission denied"});
  }
  return cases;
}

// Gives each test a started game, a good save in slot 1 and live state set after that save; slots
// 2 and 3 are left for the tests to fill.
class HostileSlot : public ::testing::Test {
 protected:
  void SetUp() override {
    Game spec;
    spec.SaveDir = dir.path + "/saves";
    h = std::make_unique<testsupport::Harness>(testsupport::MinimalGame(std::move(spec)));
    h->Start();
    h->Step(2);
    Game& g = game();
    ASSERT_EQ(g.Save(1), std::nullopt);
    // A moment worth keeping: a running script, a flash line, story state.
    g.State.SetFlag("door_open");
    g.State.SetVar("score", 7);
    g.Inventory.items = {"key"};
    SetFlash(g, "still here", 1.5);
    HoldScriptSlot(g, testsupport::TraceAction(testsupport::NewTrace(), "busy", 1000)->Start());
  }
  Game& game() { return h->game(); }

  // Declared before h, so it is destroyed after it: the game is gone by the time its save
  // directory is deleted.
  TempDir dir;
  std::unique_ptr<testsupport::Harness> h;
};

TEST_F(HostileSlot, RefusedBeforeReadingAndTheGameIsUntouched) {
  for (const Hostile& c : HostileFiles()) {
    SCOPED_TRACE(c.name);
    Game& g = game();
    const std::string path = slotPath(g, 2);
    // Clears what the previous round left, as make needs a free path; the second call removes the
    // FIFO that the symlink case puts beside it.
    fs::remove_all(path);
    fs::remove_all(path + ".fifo");
    c.make(path);
    const std::string before = LiveState(g);

    auto err = g.Load(2);
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(err->Text().rfind("tolvane: load read: open " + path + ": ", 0), 0u) << err->Text();
    // The min keeps the start from falling below zero when the text is shorter than the reason;
    // the whole text is then compared.
    EXPECT_EQ(
        err->Text().substr(err->Text().size() - std::min(err->Text().size(), c.reason.size())),
        c.reason);
    EXPECT_EQ(LiveState(g), before);

    // Entry i describes slot i + 1: slot 1 holds the good save from SetUp, slot 2 the hostile
    // object, slot 3 nothing. One bad slot must neither spoil the listing nor hide its neighbour.
    auto slots = g.Slots(3);
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_TRUE(slots[0].Exists);
    EXPECT_EQ(slots[0].Scene, testsupport::kStartRoom);
    EXPECT_FALSE(slots[1].Exists);
    EXPECT_EQ(slots[1].Scene, "");
    EXPECT_FALSE(slots[2].Exists);
    EXPECT_EQ(LiveState(g), before);
  }
}

TEST_F(HostileSlot, AFileOfExactlyTheLimitLoads) {
  Game& g = game();
  const std::string path = slotPath(g, 2);
  std::string text =
      R"({"version": 2, "current_scene": "room", "state": {"flags": {"big": true}}})";
  // Blanks after a JSON document are legal whitespace, so the padded file stays valid and its size
  // alone decides. The limit itself is allowed; one byte more is refused.
  text.resize(MaxGameFileBytes, ' ');
  WriteText(path, text);
  ASSERT_EQ(g.Load(2), std::nullopt);
  EXPECT_TRUE(g.State.Flag("big"));
  WriteText(path, text + " ");
  auto err = g.Load(2);
  ASSERT_TRUE(err.has_value());
  EXPECT_TRUE(Is(*err, ErrTooLarge)) << err->Text();
}

TEST_F(HostileSlot, SavingReplacesWhatSquatsTheSlotOrItsTemporaryName) {
  Game& g = game();
  // A FIFO where the temporary file goes, and another as the slot itself: both replaced.
  ASSERT_EQ(::mkfifo((slotPath(g, 2) + ".tmp").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(slotPath(g, 2).c_str(), 0644), 0);
  auto err = g.Save(2);
  ASSERT_EQ(err, std::nullopt) << err->Text();
  EXPECT_TRUE(fs::is_regular_file(slotPath(g, 2)));
  // symlink_status looks at the name itself without following it, so even a dangling link left
  // under the temporary name would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(slotPath(g, 2) + ".tmp")));
  ASSERT_EQ(g.Load(2), std::nullopt);
  EXPECT_TRUE(g.State.Flag("door_open"));
}

TEST_F(HostileSlot, TheFrameLoopSurvivesAHostileSlot) {
  Game& g = game();
  ASSERT_EQ(::mkfifo(slotPath(g, 3).c_str(), 0644), 0);
  HoldScriptSlot(g, nullptr);
  g.LoadLater(3);
  // The refused load must not end the loop: Step returns no error, and the flag set in SetUp is
  // still there.
  ASSERT_EQ(h->Step(2), std::nullopt);
  EXPECT_TRUE(g.State.Flag("door_open"));
  EXPECT_FALSE(View(g).Flash().empty());
}

TEST(HostileAsset, DiskPicturesAndSoundsThatAreNoFilesAreRefused) {
  TempDir dir;
  const std::vector<Hostile> cases = HostileFiles();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Hostile& c = cases[i];
    SCOPED_TRACE(c.name);
    // The index gives every case a path of its own, so nothing has to be removed between rounds.
    const std::string path = dir.path + "/asset" + std::to_string(i) + ".png";
    c.make(path);
    auto bytes = openAsset(path);
    ASSERT_FALSE(bytes.ok());
    const std::string& text = bytes.error().Text();
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), c.reason.size())), c.reason);
    EXPECT_FALSE(loadImageFile(path).has_value());
  }
}

}  // namespace
}  // namespace tolvane
