// Pictures drawn much smaller than they are, kept at the size they are drawn.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/gfx/image.h"

namespace tolvane {

// A downscaled draw picks a few scattered pixels of a large picture, a cache miss each, and a
// character standing still picks the same ones every frame. The second time one picture is drawn
// with the same geometry into a target of the same size, the pixels it picks are copied into a
// picture of the drawn size, which is then drawn unscaled: the same pixels, composited alike.
// A draw that moves at every step is drawn directly and costs nothing extra.
// Per game: nothing in it is shared between games.
class PictureCache {
 public:
  void Draw(Image& dst, const Image& src, const Geo& geo, const ColorScale& scale = {});
  // Called once per frame; pictures not drawn in the last frame are dropped.
  void NextFrame();
  int Baked() const { return baked_; }

  // Whether a draw of src with this geometry goes through the cache at all: a reduction of at
  // least four times in pixels, at finite, positive scales near the target.
  static bool Worthwhile(const Image& src, const Geo& geo);

 private:
  struct key {
    const void* pixels;
    const uint8_t* origin;  // first pixel of the view, for sub-images of one sheet
    int srcW, srcH;
    uint64_t sx, sy, tx, ty;  // bit patterns
    int dstW, dstH;
    friend bool operator==(const key&, const key&) = default;
  };
  struct keyHash {
    size_t operator()(const key& k) const;
  };
  struct entry {
    Image source;  // held, so its storage cannot be reused by another picture meanwhile
    Image pic;
    int ox = 0, oy = 0;
    bool baked = false;
    uint64_t lastUsed = 0;
  };
  void bake(entry& e, const Image& dst, const Geo& geo);

  std::unordered_map<key, entry, keyHash> entries_;
  uint64_t frame_ = 0;
  int baked_ = 0;
};

}  // namespace tolvane
