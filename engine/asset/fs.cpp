#include "engine/asset/fs.h"

#include "engine/asset/asset.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"

namespace tolvane {

Result<std::vector<uint8_t>> openAsset(const std::string& path) {
  return openAssetIn(AssetFS, path);
}

Result<std::vector<uint8_t>> openAssetIn(const FileTree* tree, const std::string& path) {
  // A game that ships a tree gets only the tree: a stray file on disk must not shadow it.
  if (tree != nullptr) return tree->Open(path);
  return ReadGameFile(path);
}

std::optional<Image> loadImageFile(const std::string& path) {
  auto bytes = openAsset(path);
  if (!bytes) return std::nullopt;
  auto img = DecodePicture(*bytes);
  if (!img) return std::nullopt;
  return std::move(*img);
}

}  // namespace tolvane
