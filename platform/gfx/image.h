// Software RGBA8 surfaces holding premultiplied colour, and the drawing operations the engine uses.
//
// Rounding: every division by 255 rounds to nearest, div255(v) = (v + 127) / 255. It is the one
// rounding rule of every operation below.
//
// Compositing: premultiplied source-over, dst = src + div255(dst * (255 - srcA)) per channel
// (alpha included), saturating at 255, so colours whose channels exceed alpha paint brighter.
//
// Coverage without anti-aliasing: a pixel is painted when its centre (x + 0.5, y + 0.5) lies
// inside the shape; left and top edges are inside, right and bottom edges outside. A circle's
// inside is the open disc (distance to the centre < r).
// Anti-aliased shapes: coverage is estimated by 4x4 supersampling of each pixel (sample points
// at offsets 1/8, 3/8, 5/8, 7/8) with the same inside rule. n covered samples of 16 give the
// coverage k = (n * 255 + 8) / 16 in 0..255; each channel of the colour becomes div255(c * k)
// before compositing.
//
// Colour scale: each factor is quantised to q = round(f * 255), clamped to 0..65025; a source
// channel c becomes min(255, div255(c * q)). A factor of v / 255 (v in 0..255) thus maps a source
// channel of 255 to exactly v.
//
// Sizes of zero or below, NaN coordinates and zero scales draw nothing. Everything is clipped to
// the destination image (or sub-image view).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/gfx/color.h"

namespace tolvane {

// Scale-then-translate: a source pixel (sx, sy) lands at (sx * ScaleX + TX, sy * ScaleY + TY).
// Negative scales mirror the image.
struct Geo {
  double ScaleX = 1, ScaleY = 1, TX = 0, TY = 0;
};

// Pixel storage that comes zeroed from the system: a large picture's pages are mapped for it
// alone, filled in one step rather than a fault at a time, and unmapped when it is freed, so the
// memory goes back at once; small ones come from calloc. Elements are therefore not zeroed again.
template <class T>
struct zeroedPixels {
  using value_type = T;
  zeroedPixels() = default;
  template <class U>
  zeroedPixels(const zeroedPixels<U>&) {}
  T* allocate(size_t n);
  void deallocate(T* p, size_t n);
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) > 0) ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const zeroedPixels<U>&) const {
    return true;
  }
};
using PixelBuffer = std::vector<uint32_t, zeroedPixels<uint32_t>>;

// Copies of an Image share its pixels, like sub-image views; Clone makes an independent copy.
class Image {
 public:
  Image() = default;             // 0 x 0
  Image(int width, int height);  // transparent

  int Width() const { return w_; }
  int Height() const { return h_; }
  bool Empty() const { return w_ <= 0 || h_ <= 0; }

  Color At(int x, int y) const;     // transparent outside the image
  void Set(int x, int y, Color c);  // no-op outside the image (no blending)

  // An image over the given pixels, packed rows from the start (more may follow, unused).
  static Image FromPixels(PixelBuffer pixels, int width, int height);
  // A view of the rectangle (clipped to this image) that shares this image's pixels.
  Image Sub(int x, int y, int w, int h) const;
  // A new image with its own pixels, equal to this one.
  Image Clone() const;
  // Identity of the pixel storage, for tests of sharing and of caches.
  const void* PixelsId() const { return buf_.get(); }
  // How many images share this one's pixel storage (views included), for caches.
  long SharedBy() const { return buf_.use_count(); }
  // Bytes of the pixel storage this image shares (the whole parent's for a view).
  size_t StorageBytes() const { return buf_ ? buf_->size() * sizeof(uint32_t) : 0; }

  // Pointer to the first pixel of row y (4 bytes per pixel, R G B A).
  uint8_t* Row(int y);
  const uint8_t* Row(int y) const;

  // Drawing. Colours are composited source-over (Fill replaces instead).
  void Fill(Color c);
  void FillRect(double x, double y, double w, double h, Color c, bool aa = false);
  // Outline of the given stroke width drawn inside the rectangle: the four bands of thickness
  // `width` along its edges, each pixel painted once. A width of half the smaller side or more
  // fills the whole rectangle.
  void StrokeRect(double x, double y, double w, double h, double width, Color c, bool aa = false);
  // Line segment of the given width, butt ends: the rectangle of length |p1 - p0| and thickness
  // `width` centred on the segment. Horizontal and vertical lines cover exactly what FillRect
  // covers for the same rectangle; other lines use half-open bounds along and across the segment.
  void StrokeLine(double x0, double y0, double x1, double y1, double width, Color c,
                  bool aa = false);
  void FillCircle(double cx, double cy, double r, Color c, bool aa = false);
  // Nearest sampling: for each destination pixel centre inside the transformed source rectangle,
  // the inverse transform picks the source pixel whose cell contains that point. Precisely, the
  // destination pixel (i, j) takes source column floor(u), u = (i + 0.5 - TX) / ScaleX, when
  // 0 <= u < source width (rows alike).
  void DrawImage(const Image& src, const Geo& geo, const ColorScale& scale = {});

 private:
  uint32_t* px(int x, int y) {
    return buf_->data() + static_cast<ptrdiff_t>(oy_ + y) * stride_ + ox_ + x;
  }
  const uint32_t* px(int x, int y) const {
    return buf_->data() + static_cast<ptrdiff_t>(oy_ + y) * stride_ + ox_ + x;
  }
  void paintCoverageRow(int y, int x0, int n, const uint8_t* cov, int full, Color c);

  std::shared_ptr<PixelBuffer> buf_;  // packed R G B A bytes, in memory order
  int stride_ = 0;                    // pixels per row of the underlying buffer
  int ox_ = 0, oy_ = 0, w_ = 0, h_ = 0;
};

// The source pixels DrawImage samples along one axis (offset t, scale, srcN source pixels into
// dstN): destination pixels lo .. hi - 1 take source indices idx[i - lo], the others none.
struct SampledAxis {
  int lo = 0, hi = 0;
  std::vector<int> idx;
};
SampledAxis SampleAxis(double t, double scale, int srcN, int dstN);

// The vector paths the drawing operations may use: 0 none beyond the baseline, 1 AVX2 (in the
// browser build: WebAssembly's 128-bit vectors), 2 AVX-512.
// Every level gives the same pixels; tests narrow the level to check that. SetSimdLevel caps the
// level at what the processor offers and returns the level in force.
int SimdLevelAvailable();
int SetSimdLevel(int level);

}  // namespace tolvane
