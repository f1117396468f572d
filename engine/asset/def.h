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

  const std::string& GetName() const { return Name; }
  static const char* TypeLabel() { return "asset"; }
};

// Process-wide asset file tree; null means the disk relative to the working directory.
extern const FileTree* AssetFS;

}  // namespace tolvane
