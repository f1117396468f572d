// Helpers shared by the asset tests.
#pragma once

#include <string>

#include "engine/asset/asset.h"

namespace tolvane::assettest {

inline std::string Data(const std::string& name) {
  return std::string(TOLVANE_TEST_DATA) + "/asset/" + name;
}

// Sets the process-wide asset tree for a scope.
class AssetFSScope {
 public:
  explicit AssetFSScope(const FileTree* t) : old_(AssetFS) { AssetFS = t; }
  ~AssetFSScope() { AssetFS = old_; }
  AssetFSScope(const AssetFSScope&) = delete;
  AssetFSScope& operator=(const AssetFSScope&) = delete;

 private:
  const FileTree* old_;
};

}  // namespace tolvane::assettest
