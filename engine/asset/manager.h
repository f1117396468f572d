// The per-game image cache with placeholders for missing pictures.
#pragma once

#include <cstddef>
#include <future>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/asset/asset.h"
#include "engine/asset/decode.h"
#include "platform/gfx/image.h"

namespace tolvane {

template <class T>
class Manager;

Image placeholderImage(const std::string& seed, int w, int h);

class loadedAssets {
 public:
  loadedAssets(int w, int h) : defaultW(w), defaultH(h) {}
  // Waits for the decodes under way: none outlives the game, nor the file tree it reads.
  ~loadedAssets();
  loadedAssets(const loadedAssets&) = delete;
  loadedAssets& operator=(const loadedAssets&) = delete;
  // Never fails: a missing or broken picture gives its placeholder, remembered for the run.
  const Image& image(const Manager<Asset>& am, const std::string& name);
  // The picture as drawn stretched over a whole w x h screen. One with more pixels than the
  // screen is kept at the screen's size only, sampled as the stretched draw samples it, so a
  // scene's large background costs the screen's memory and a plain copy to draw. Drawn
  // elsewhere too, the picture is decoded whole for that use.
  const Image& background(const Manager<Asset>& am, const std::string& name, int w, int h);
  bool isPlaceholder(const std::string& name) const;

  // Starts decoding a picture on a worker, for image() or for background() at w x h, so that
  // the draw that first shows it waits only for what is not done yet. Nothing for a picture
  // already held or under way.
  void prefetch(const Manager<Asset>& am, const std::string& name);
  void prefetchBackground(const Manager<Asset>& am, const std::string& name, int w, int h);
  // Lets the pictures go (a scene left behind); a later draw decodes them again. Placeholders
  // stay known as such.
  void drop(const std::vector<std::string>& names);
  // Started by a prefetch and not yet taken by a draw.
  bool underWay(const std::string& name) const { return pending_.count(name) > 0; }
  // A picture's file changed (an author at work): what was decoded of it, held or under way,
  // is forgotten, here and for the process (another holder keeps the old one alive), so the next
  // draw decodes the file as it is now. Placeholders are retried.
  void reload(const Manager<Asset>& am, const std::vector<std::string>& names);
  // Pixel bytes of the pictures held, each storage counted once.
  size_t heldBytes() const;

  std::unordered_map<std::string, Image> images;
  struct screenPicture {
    Image whole;  // the picture in `images` it was made from, if any
    Image pic;
  };
  std::unordered_map<std::string, screenPicture> backgrounds;
  std::unordered_map<std::string, bool> placeholders;
  int defaultW, defaultH;

 private:
  struct pendingPicture {
    std::future<decodedPicture> result;
    int w = 0, h = 0;  // the screen size of a background, else 0
  };
  Image load(const Manager<Asset>& am, const std::string& name);
  // The finished decode, waited for, of a prefetch of this kind; none when none was started.
  std::optional<decodedPicture> takePending(const std::string& name, int w, int h);
  Image fromDecoded(const std::string& name, decodedPicture d);
  std::unordered_map<std::string, pendingPicture> pending_;
};

}  // namespace tolvane
