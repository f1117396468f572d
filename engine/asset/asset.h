#pragma once

#include <string>

namespace tolvane {

class FileTree;

enum AssetKind : int {
  AssetImage = 0,
  AssetAudio = 1,
};

struct Asset {
  std::string Name;
  std::string Path;
  AssetKind Kind = AssetImage;
  // The file may be absent on purpose (a placeholder picture, silence): the content check
  // (GAME --check) does not look for it. Loading ignores this.
  bool Optional = false;

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "asset"; }
};

// Process-wide asset file tree; null means the disk relative to the working directory.
extern const FileTree* AssetFS;

}  // namespace tolvane
