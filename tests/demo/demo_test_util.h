// Helpers for the demo's tests: the process set-up the program does, the committed scripts and
// pictures under tests/data/demo, temporary directories and pixel look-ups.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_builder.h"
#include "engine/play/player.h"
#include "engine/play/script.h"
#include "engine/tolvane.h"
#include "platform/sys/files.h"

namespace tolvane::embedded {
const EmbeddedTree& bogrevarAssets();
}

namespace bogrevar {
std::unique_ptr<tolvane::Game> Build();
}

namespace bogrevar::demotest {

inline const std::string kData = std::string(TOLVANE_TEST_DATA) + "/demo";

// What the program does before it builds the game: the embedded pictures, Hungarian, the font.
inline void EnsureDemoProcess() {
  static bool done = false;
  if (done) return;
  tolvane::AssetFS = &tolvane::embedded::bogrevarAssets();
  tolvane::Lang = "hu";
  tolvane::Fallback = "hu";
  tolvane::loadFont();
  done = true;
}

// The demo as a new morning starts it, past the title: for tests of the story, not the menu.
inline std::unique_ptr<tolvane::Game> BuildInWorld() {
  return tolvane::InTheWorld([] { return Build(); })();
}

inline std::string ReadText(const std::string& path) {
  auto bytes = tolvane::ReadFile(path);
  if (!bytes) {
    ADD_FAILURE() << "read " << path << ": " << bytes.error().Text();
    return {};
  }
  return std::string(bytes->begin(), bytes->end());
}

// A committed play script from tests/data/demo, parsed.
inline tolvane::PlayScript LoadScript(const std::string& name) {
  auto s = tolvane::ParsePlayScript(ReadText(kData + "/" + name));
  if (!s.ok()) {
    ADD_FAILURE() << name << ": " << s.error->Text();
    return {};
  }
  return s.script;
}

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bogrevar-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The smallest box holding every pixel of exactly colour c inside r; empty when there is none.
struct PixelBox {
  int X0 = 0, Y0 = 0, X1 = -1, Y1 = -1;  // inclusive
  bool Empty() const { return X1 < X0; }
};

inline PixelBox ColorBox(const tolvane::Image& img, tolvane::Color c, int x, int y, int w, int h) {
  PixelBox b;
  bool any = false;
  for (int yy = y; yy < y + h; ++yy) {
    for (int xx = x; xx < x + w; ++xx) {
      if (!(img.At(xx, yy) == c)) continue;
      if (!any) {
        b = {xx, yy, xx, yy};
        any = true;
      }
      b.X0 = std::min(b.X0, xx), b.Y0 = std::min(b.Y0, yy);
      b.X1 = std::max(b.X1, xx), b.Y1 = std::max(b.Y1, yy);
    }
  }
  return b;
}

inline PixelBox ColorBox(const tolvane::Image& img, tolvane::Color c) {
  return ColorBox(img, c, 0, 0, img.Width(), img.Height());
}

}  // namespace bogrevar::demotest
