#include "engine/asset/picture_cache.h"

#include <cmath>
#include <cstring>

namespace tolvane {

namespace {

// Through memcpy: the browser build's C++ library has no std::bit_cast.
uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Near the target: far-off positions would overflow the integer bounds below.
constexpr double kReach = 1 << 20;

bool usable(double s, double t) {
  return std::isfinite(s) && s > 0 && std::fabs(t) < kReach;
}

}  // namespace

size_t PictureCache::keyHash::operator()(const key& k) const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  mix(reinterpret_cast<uintptr_t>(k.pixels));
  mix(reinterpret_cast<uintptr_t>(k.origin));
  mix(uint64_t(uint32_t(k.srcW)) << 32 | uint32_t(k.srcH));
  mix(k.sx);
  mix(k.sy);
  mix(k.tx);
  mix(k.ty);
  mix(uint64_t(uint32_t(k.dstW)) << 32 | uint32_t(k.dstH));
  return static_cast<size_t>(h);
}

bool PictureCache::Worthwhile(const Image& src, const Geo& geo) {
  if (src.Empty() || !usable(geo.ScaleX, geo.TX) || !usable(geo.ScaleY, geo.TY)) return false;
  const double drawn = (src.Width() * geo.ScaleX + 2) * (src.Height() * geo.ScaleY + 2);
  return drawn * 4 <= double(src.Width()) * src.Height();
}

void PictureCache::NextFrame() {
  ++frame_;
  std::erase_if(entries_, [&](const auto& kv) { return kv.second.lastUsed + 1 < frame_; });
}

void PictureCache::Draw(Image& dst, const Image& src, const Geo& geo, const ColorScale& scale) {
  if (dst.Empty() || !Worthwhile(src, geo)) {
    dst.DrawImage(src, geo, scale);
    return;
  }
  const key k{src.PixelsId(),   src.Row(0),   src.Width(),  src.Height(), bits(geo.ScaleX),
              bits(geo.ScaleY), bits(geo.TX), bits(geo.TY), dst.Width(),  dst.Height()};
  auto [it, fresh] = entries_.try_emplace(k);
  entry& e = it->second;
  e.lastUsed = frame_;
  if (fresh) {
    e.source = src;
    dst.DrawImage(src, geo, scale);
    return;
  }
  if (!e.baked) bake(e, dst, geo);
  if (!e.pic.Empty()) dst.DrawImage(e.pic, Geo{1, 1, double(e.ox), double(e.oy)}, scale);
}

// The picture is drawn over a clear canvas whose origin (ox, oy) is a whole destination pixel at
// or left of the picture's edge, so it samples through TX - ox. For ox = floor(TX) >= 1 that
// difference is exact (the two lie within a factor of two), as it is for ox = 0: every
// destination pixel i then maps through the very same double (i + 0.5 - TX) as the direct draw.
// Over a clear pixel a source pixel composites to itself, and a clear pixel drawn later changes
// nothing, so the canvas drawn at (ox, oy) paints what the direct draw would.
void PictureCache::bake(entry& e, const Image& dst, const Geo& geo) {
  e.baked = true;
  const Image& src = e.source;
  const int ox = geo.TX >= 0 ? static_cast<int>(std::floor(geo.TX)) : 0;
  const int oy = geo.TY >= 0 ? static_cast<int>(std::floor(geo.TY)) : 0;
  const int ex =
      std::min(dst.Width(), static_cast<int>(std::ceil(geo.TX + src.Width() * geo.ScaleX)) + 1);
  const int ey =
      std::min(dst.Height(), static_cast<int>(std::ceil(geo.TY + src.Height() * geo.ScaleY)) + 1);
  if (ex <= ox || ey <= oy) return;  // wholly off the target
  e.pic = Image(ex - ox, ey - oy);
  e.pic.DrawImage(src, Geo{geo.ScaleX, geo.ScaleY, geo.TX - ox, geo.TY - oy});
  e.ox = ox;
  e.oy = oy;
  ++baked_;
}

}  // namespace tolvane
