// The process set-up the demo program makes before it builds the game, once per benchmark run.
#pragma once

#include "engine/asset/asset.h"
#include "engine/i18n/font.h"
#include "engine/i18n/text.h"
#include "platform/sys/files.h"

namespace tolvane::embedded {
const EmbeddedTree& bogrevarAssets();
}

namespace benchutil {

inline void demoProcess() {
  static bool done = false;
  if (done) return;
  tolvane::AssetFS = &tolvane::embedded::bogrevarAssets();
  tolvane::Lang = "hu";
  tolvane::Fallback = "hu";
  tolvane::loadFont();
  done = true;
}

}  // namespace benchutil
