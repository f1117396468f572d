// The per-game image cache with placeholders for missing pictures.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/asset/def.h"
#include "platform/image.h"

namespace tolvane {

template <class T>
class Manager;

Image placeholderImage(const std::string& seed, int w, int h);

class loadedAssets {
 public:
  loadedAssets(int w, int h) : defaultW(w), defaultH(h) {}
  // Never fails: a missing or broken picture gives its placeholder, remembered for the run.
  const Image& image(const Manager<Asset>& am, const std::string& name);
  bool isPlaceholder(const std::string& name) const;

  std::unordered_map<std::string, Image> images;
  std::unordered_map<std::string, bool> placeholders;
  int defaultW, defaultH;
};

}  // namespace tolvane
