// The per-game image cache with placeholders for missing pictures.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/asset/asset.h"
#include "platform/gfx/image.h"

namespace tolvane {

template <class T>
class Manager;

Image placeholderImage(const std::string& seed, int w, int h);

class loadedAssets {
 public:
  loadedAssets(int w, int h) : defaultW(w), defaultH(h) {}
  // Never fails: a missing or broken picture gives its placeholder, remembered for the run.
  const Image& image(const Manager<Asset>& am, const std::string& name);
  // The picture as drawn stretched over a whole w x h screen. One with more pixels than the
  // screen is kept at the screen's size only, sampled as the stretched draw samples it, so a
  // scene's large background costs the screen's memory and a plain copy to draw. Drawn
  // elsewhere too, the picture is decoded whole for that use.
  const Image& background(const Manager<Asset>& am, const std::string& name, int w, int h);
  bool isPlaceholder(const std::string& name) const;

  std::unordered_map<std::string, Image> images;
  struct screenPicture {
    Image whole;  // the picture in `images` it was made from, if any
    Image pic;
  };
  std::unordered_map<std::string, screenPicture> backgrounds;
  std::unordered_map<std::string, bool> placeholders;
  int defaultW, defaultH;

 private:
  Image load(const Manager<Asset>& am, const std::string& name);
};

}  // namespace tolvane
