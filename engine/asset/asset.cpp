/*
 * Defines the one shared asset tree pointer, null at start.
 */
#include "engine/asset/asset.h"

namespace tolvane {

const FileTree* AssetFS = nullptr;

}  // namespace tolvane
