// Bögrevár: the program. With no arguments, the game in its window; see --help for the rest.
#include "engine/app/main.h"
#include "demo/content/setup.h"
#include "platform/sys/files.h"

namespace tolvane::embedded {
const EmbeddedTree& bogrevarAssets();
}

int main(int argc, char** argv) {
  using namespace tolvane;
  AssetFS = &embedded::bogrevarAssets();
  Lang = "hu";
  Fallback = "hu";
  loadFont();
  return Main(argc, argv, [] { return bogrevar::Build(); });
}
