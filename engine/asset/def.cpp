#include "engine/asset/def.h"

namespace tolvane {

const FileTree* AssetFS = nullptr;

}  // namespace tolvane
