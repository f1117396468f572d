// The characters placed in the world, by name.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/character/runtime.h"

namespace tolvane {

struct Cast {
  std::unordered_map<std::string, runtimeChar> chars;  // iteration order is unspecified

  runtimeChar* Find(const std::string& name) {
    auto it = chars.find(name);
    return it == chars.end() ? nullptr : &it->second;
  }
  const runtimeChar* Find(const std::string& name) const {
    auto it = chars.find(name);
    return it == chars.end() ? nullptr : &it->second;
  }
};

}  // namespace tolvane
