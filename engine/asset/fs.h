#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/sys/error.h"

namespace tolvane {

class FileTree;

// The whole file: from AssetFS when one is set (and only there), else from the disk.
Result<std::vector<uint8_t>> openAsset(const std::string& path);
// The same from the given tree (the disk when null), for work off the main thread.
Result<std::vector<uint8_t>> openAssetIn(const FileTree* tree, const std::string& path);
std::optional<Image> loadImageFile(const std::string& path);

}  // namespace tolvane
