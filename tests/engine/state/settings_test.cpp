/*
 * Checks how settings turn into a file path, JSON text and a file on disk, and how they come back.
 * Formatting and parsing are tested in memory: a round trip, then a table of inputs that are
 * clamped, defaulted or refused. The last test takes one real path through three stages, absent,
 * damaged and freshly stored, so its steps depend on their order.
 */
#include "engine/state/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/game_fixture.h"

namespace tolvane {
namespace {

TEST(Settings, PathSitsBesideTheSaveDirectory) {
  EXPECT_EQ(SettingsPath(""), "saves.settings.json");
  EXPECT_EQ(SettingsPath("saves"), "saves.settings.json");
  EXPECT_EQ(SettingsPath("a/b/"), "a/b.settings.json");
}

TEST(Settings, WrittenSettingsReadBackTheSame) {
  // 0.3 and 0.7 have no exact binary form, so equality holds only if the text carries enough
  // digits to restore them.
  const Settings s{.MusicVolume = 0.3,
                   .EffectsVolume = 0.7,
                   .TextSpeed = 2.5,
                   .LinesWaitForClick = true,
                   .Speech = true,
                   .Fullscreen = true,
                   .Language = "pt-BR",
                   .HotspotHighlight = false};
  auto back = ParseSettings(FormatSettings(s));
  ASSERT_TRUE(back) << back.error().Text();
  EXPECT_EQ(*back, s);
}

TEST(Settings, FieldsAreCheckedAndClamped) {
  struct Case {
    std::string text;
    bool ok;
    Settings want;
  };
  // Numbers out of range move to the nearest limit: text speed 10 becomes 3 and 0.1 becomes 0.5. A
  // wrong type, a path-like language or a non-object fails the whole parse.
  for (const Case& c : {
           Case{"{}", true, Settings{}},
           Case{R"({"text_speed": 10, "music_volume": -1})", true,
                Settings{.MusicVolume = 0, .TextSpeed = 3}},
           Case{R"({"text_speed": 0.1, "speech": true, "unknown": 1})", true,
                Settings{.TextSpeed = 0.5, .Speech = true}},
           Case{"", false, {}},
           Case{"{\"text_speed\": 1", false, {}},
           Case{"[1, 2]", false, {}},
           Case{R"({"text_speed": "fast"})", false, {}},
           Case{R"({"speech": 1})", false, {}},
           Case{R"({"language": "hu", "fullscreen": true})", true,
                Settings{.Fullscreen = true, .Language = "hu"}},
           Case{R"({"language": "../../etc"})", false, {}},
           Case{R"({"language": 7})", false, {}},
           Case{R"({"hotspot_highlight": "no"})", false, {}},
       }) {
    SCOPED_TRACE(c.text);
    auto s = ParseSettings(c.text);
    ASSERT_EQ(s.ok(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*s, c.want);
    }
  }
}

TEST(Settings, ADamagedFileIsIgnoredWithOneLineAndAMissingOneSilently) {
  // The process id keeps test processes running side by side from sharing the file.
  const std::string dir = ::testing::TempDir() + "settings_test_" + std::to_string(getpid());
  const std::string path = dir + ".settings.json";
  {
    testsupport::StderrCapture err;
    EXPECT_EQ(LoadSettings(path), Settings{});
    EXPECT_EQ(err.Text(), "");
  }
  // The temporary stream closes at the end of this statement, so the text is written out before it
  // is loaded.
  std::ofstream(path) << "{\"text_speed\": \"x";
  {
    testsupport::StderrCapture err;
    EXPECT_EQ(LoadSettings(path), Settings{});
    const std::string text = err.Text();
    EXPECT_NE(text.find("ignored"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
  const Settings s{.TextSpeed = 2};
  ASSERT_FALSE(StoreSettings(path, s));
  EXPECT_EQ(LoadSettings(path), s);
  unlink(path.c_str());
}

}  // namespace
}  // namespace tolvane
