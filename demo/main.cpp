// Bögrevár: the program. No arguments, no configuration.
#include <string>

#include "demo/content/setup.h"
#include "platform/files.h"
#include "platform/system.h"

namespace tolvane::embedded {
const EmbeddedTree& bogrevarAssets();
}

int main() {
  using namespace tolvane;
  AssetFS = &embedded::bogrevarAssets();
  Lang = "hu";
  Fallback = "hu";
  loadFont();
  auto g = bogrevar::Build();
  if (auto err = Run(*g)) {
    WriteStderr(FormatLogStamp(Now()) + " " + err->Text() + "\n");
    return 1;
  }
  return 0;
}
