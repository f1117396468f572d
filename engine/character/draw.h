#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/image.h"

namespace tolvane {

class Game;
struct runtimeChar;

// The body colour of a figure whose character gives no speech colour.
inline constexpr Color kDefaultBody{200, 200, 200, 255};

void drawHumanoidPlaceholder(Image& dst, double x, double y, double w, double h, Color body);
void drawQuadrupedPlaceholder(Image& dst, double x, double y, double w, double h, Color body);

// Placeholder figures drawn once and copied while they stay where they are. A figure is baked
// the second time the same box, colour and kind is drawn into a target of the same size, so a
// walking figure, new at every step, is drawn directly and costs nothing extra. A baked picture
// paints exactly what drawing the shapes would, over any background; a figure for which one
// picture cannot (translucent shapes over each other) keeps being drawn shape by shape.
// Per game: nothing in it is shared between games.
class FigureCache {
 public:
  void Draw(Image& dst, bool animal, double x, double y, double w, double h, Color body);
  // One anti-aliased filled circle, kept the same way (a widget's backdrop, say).
  void Circle(Image& dst, double cx, double cy, double r, Color c);
  // Called once per frame; figures not drawn for a second are dropped, and those not drawn in
  // the last frame when there are many.
  void NextFrame();
  int Baked() const { return baked_; }
  size_t Kept() const { return entries_.size(); }

  struct Shapes;  // what one picture is drawn from

 private:
  struct key {
    uint64_t x, y, w, h;  // bit patterns
    uint32_t body;
    int dstW, dstH;
    int kind;  // 0 person, 1 animal, 2 circle
    friend bool operator==(const key&, const key&) = default;
  };
  struct keyHash {
    size_t operator()(const key& k) const;
  };
  struct entry {
    bool baked = false;
    bool exact = false;
    Image pic;
    int ox = 0, oy = 0;
    uint64_t lastUsed = 0;
  };
  void draw(Image& dst, const key& k, const Shapes& f);
  void bake(entry& e, const Image& dst, const Shapes& f);

  std::unordered_map<key, entry, keyHash> entries_;
  Image canvas_;
  uint64_t frame_ = 0;
  int baked_ = 0;
};

// Frames shown facing the other way: flipped left to right once and kept while they are drawn,
// so a mirrored frame is one picture, the same at every frame (the picture cache can keep its
// small copy), and it draws exactly what a sheet painted the other way round would.
// Per game: nothing in it is shared between games.
class MirrorCache {
 public:
  // src flipped left to right; pixels the same as long as src's are.
  const Image& Mirrored(const Image& src);
  // Called once per frame; frames not drawn in the last frame are dropped.
  void NextFrame();
  size_t Kept() const { return entries_.size(); }

 private:
  // The pixel storage, the view's first pixel (frames of one sheet share the storage), its size.
  using key = std::tuple<uintptr_t, uintptr_t, int, int>;
  struct entry {
    Image source;  // held, so its storage cannot be reused by another picture meanwhile
    Image flipped;
    uint64_t lastUsed = 0;
  };
  std::map<key, entry> entries_;
  uint64_t frame_ = 0;
};

}  // namespace tolvane
