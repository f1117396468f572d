#include "platform/gfx/image.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__wasm_simd128__)
#include "platform/gfx/web/web_simd.h"
#endif

namespace tolvane {

static_assert(std::endian::native == std::endian::little,
              "pixels are packed as little-endian 32-bit words");

namespace {

constexpr uint32_t kLanes = 0x00ff00ffu;

uint32_t pack(Color c) {
  return uint32_t(c.R) | uint32_t(c.G) << 8 | uint32_t(c.B) << 16 | uint32_t(c.A) << 24;
}
Color unpack(uint32_t p) {
  return Color{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
}

// div255 on two 16-bit lanes at once; exact for lane values up to 255 * 255.
uint32_t div255Lanes(uint32_t v) {
  v += 0x00800080u;
  return ((v + ((v >> 8) & kLanes)) >> 8) & kLanes;
}

// Every channel times k / 255 (k <= 255), rounded like div255.
uint32_t scalePixel(uint32_t p, uint32_t k) {
  return div255Lanes((p & kLanes) * k) | div255Lanes(((p >> 8) & kLanes) * k) << 8;
}

// Source-over of s onto d, saturating each channel at 255.
uint32_t over(uint32_t s, uint32_t d) {
  const uint32_t inv = 255 - (s >> 24);
  uint32_t rb = div255Lanes((d & kLanes) * inv) + (s & kLanes);
  uint32_t ga = div255Lanes(((d >> 8) & kLanes) * inv) + ((s >> 8) & kLanes);
  rb = (rb | ((rb & 0x01000100u) >> 8) * 0xff) & kLanes;
  ga = (ga | ((ga & 0x01000100u) >> 8) * 0xff) & kLanes;
  return rb | ga << 8;
}

#if defined(__x86_64__)
// What the processor offers, read before main (the processor model must be read first at that
// stage), and the vector paths in use, which tests may narrow to compare the paths.
const bool cpuAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
const bool cpuAvx512 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}();
bool hasAvx2 = cpuAvx2;
bool hasAvx512 = cpuAvx2 && cpuAvx512;

__attribute__((target("avx2"))) void fillAvx2(uint32_t* d, int n, uint32_t v) {
  const __m256i pat = _mm256_set1_epi32(static_cast<int>(v));
  int i = 0;
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), pat);
  for (; i < n; i++) d[i] = v;
}
#elif defined(__wasm_simd128__)
// The browser build's vector paths (platform/web_simd.cpp); tests may turn them off.
bool hasWasmSimd = true;
#endif

void fillRow(uint32_t* d, int n, uint32_t v) {
#if defined(__x86_64__)
  if (hasAvx2) {
    fillAvx2(d, n, v);
    return;
  }
#elif defined(__wasm_simd128__)
  if (hasWasmSimd) {
    websimd::Fill(d, n, v);
    return;
  }
#endif
  std::fill_n(d, n, v);
}

// Source-over of one constant, translucent colour across whole groups of pixels. With 16-bit
// lanes x = d * inv + 128, ((x * 257) >> 16) equals div255(d * inv) exactly, and the narrowing
// pack saturates at 255.
#if defined(__x86_64__)
__attribute__((target("avx2"))) int blendConstAvx2(uint8_t* d, int bytes, uint32_t s,
                                                   uint16_t inv) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i src = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(s)), zero);
  const __m256i vinv = _mm256_set1_epi16(static_cast<short>(inv));
  const __m256i half = _mm256_set1_epi16(128), m257 = _mm256_set1_epi16(257);
  int i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), vinv), half);
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), vinv), half);
    lo = _mm256_add_epi16(_mm256_mulhi_epu16(lo, m257), src);
    hi = _mm256_add_epi16(_mm256_mulhi_epu16(hi, m257), src);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}

int blendConstSse2(uint8_t* d, int bytes, uint32_t s, uint16_t inv) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(s)), zero);
  const __m128i vinv = _mm_set1_epi16(static_cast<short>(inv));
  const __m128i half = _mm_set1_epi16(128), m257 = _mm_set1_epi16(257);
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), vinv), half);
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), vinv), half);
    lo = _mm_add_epi16(_mm_mulhi_epu16(lo, m257), src);
    hi = _mm_add_epi16(_mm_mulhi_epu16(hi, m257), src);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
  return i;
}

#endif

void blendConstRow(uint32_t* row, int n, uint32_t s) {
  const uint32_t a = s >> 24;
  if (a == 255) {
    fillRow(row, n, s);
    return;
  }
  if (s == 0) return;
  int done = 0;
#if defined(__x86_64__)
  uint8_t* d = reinterpret_cast<uint8_t*>(row);
  const uint16_t inv = static_cast<uint16_t>(255 - a);
  done = (hasAvx2 ? blendConstAvx2(d, n * 4, s, inv) : blendConstSse2(d, n * 4, s, inv)) / 4;
#elif defined(__wasm_simd128__)
  if (hasWasmSimd) {
    websimd::BlendConst(row, n, s);
    return;
  }
#endif
  for (int p = done; p < n; p++) row[p] = over(s, row[p]);
}

// Clamps a coordinate range to [0, n] before converting to int, so huge values cannot overflow.
int clampIndex(double v, int n) {
  if (!(v > 0)) return 0;
  if (v >= n) return n;
  return static_cast<int>(v);
}

// The sample offsets of a pixel: its centre, or the 4 points of the 4x4 supersampling grid.
constexpr double kSamples[4] = {0.125, 0.375, 0.625, 0.875};

// Number of a pixel's samples s (along one axis) with lo <= s < hi.
int axisCount(int i, double lo, double hi, bool aa) {
  if (!aa) {
    double s = i + 0.5;
    return s >= lo && s < hi ? 1 : 0;
  }
  int n = 0;
  for (double o : kSamples) {
    double s = i + o;
    if (s >= lo && s < hi) n++;
  }
  return n;
}

uint32_t coverageColor(uint32_t c, int n, int full) {
  if (n >= full) return c;
  const uint32_t k = static_cast<uint32_t>((n * 255 + full / 2) / full);
  return scalePixel(c, k);
}

bool finite(std::initializer_list<double> vs) {
  for (double v : vs) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// The quantised colour-scale factor of one channel.
uint32_t scaleFactor(float f) {
  if (!(f > 0)) return 0;
  const double q = static_cast<double>(f) * 255.0 + 0.5;  // rounds, f being positive
  return q >= 65025.0 ? 65025u : static_cast<uint32_t>(q);
}

uint32_t scaleChannel(uint32_t c, uint32_t q) {
  uint32_t v = (c * q + 127) / 255;
  return v > 255 ? 255 : v;
}

}  // namespace

Image::Image(int width, int height) {
  if (width <= 0 || height <= 0) return;
  buf_ = std::make_shared<PixelBuffer>(static_cast<size_t>(width) * height);  // zeroed: clear
  stride_ = width;
  w_ = width;
  h_ = height;
}

#if defined(__linux__)
namespace {

// Below this a buffer shares the heap; above it, mapped on its own.
constexpr size_t kMappedBytes = size_t{256} * 1024;

}  // namespace
#endif

template <class T>
T* zeroedPixels<T>::allocate(size_t n) {
#if defined(__linux__)
  const size_t bytes = n * sizeof(T);
  if (bytes >= kMappedBytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
#endif
  void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<T*>(p);
}

template <class T>
void zeroedPixels<T>::deallocate(T* p, size_t n) {
#if defined(__linux__)
  if (n * sizeof(T) >= kMappedBytes) {
    munmap(p, n * sizeof(T));
    return;
  }
#endif
  (void)n;
  std::free(p);
}

template struct zeroedPixels<uint32_t>;

Image Image::FromPixels(PixelBuffer pixels, int width, int height) {
  Image img;
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return img;
  img.buf_ = std::make_shared<PixelBuffer>(std::move(pixels));
  img.stride_ = width;
  img.w_ = width;
  img.h_ = height;
  return img;
}

Color Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return Color{};
  return unpack(*px(x, y));
}

void Image::Set(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  *px(x, y) = pack(c);
}

Image Image::Sub(int x, int y, int w, int h) const {
  Image v;
  v.buf_ = buf_;
  v.stride_ = stride_;
  const int64_t x0 = std::max<int64_t>(0, x), y0 = std::max<int64_t>(0, y);
  const int64_t x1 = std::min<int64_t>(w_, int64_t(x) + w),
                y1 = std::min<int64_t>(h_, int64_t(y) + h);
  v.ox_ = ox_ + static_cast<int>(std::min<int64_t>(x0, w_));
  v.oy_ = oy_ + static_cast<int>(std::min<int64_t>(y0, h_));
  if (x1 > x0 && y1 > y0) {
    v.w_ = static_cast<int>(x1 - x0);
    v.h_ = static_cast<int>(y1 - y0);
  }
  return v;
}

Image Image::Clone() const {
  Image c(w_, h_);
  for (int y = 0; y < h_; y++) std::memcpy(c.px(0, y), px(0, y), size_t(w_) * 4);
  return c;
}

uint8_t* Image::Row(int y) {
  if (Empty() || y < 0 || y >= h_) return nullptr;
  return reinterpret_cast<uint8_t*>(px(0, y));
}

const uint8_t* Image::Row(int y) const {
  if (Empty() || y < 0 || y >= h_) return nullptr;
  return reinterpret_cast<const uint8_t*>(px(0, y));
}

void Image::Fill(Color c) {
  if (Empty()) return;
  const uint32_t v = pack(c);
  if (stride_ == w_) {
    fillRow(px(0, 0), w_ * h_, v);
    return;
  }
  for (int y = 0; y < h_; y++) fillRow(px(0, y), w_, v);
}

// Paints pixels x0 .. x0+n-1 of row y, each with the colour scaled by its coverage cov[i] of
// `full` samples; runs of equal coverage are painted together.
void Image::paintCoverageRow(int y, int x0, int n, const uint8_t* cov, int full, Color c) {
  const uint32_t pc = pack(c);
  int i = 0;
  while (i < n) {
    int j = i + 1;
    while (j < n && cov[j] == cov[i]) j++;
    if (cov[i] > 0) blendConstRow(px(x0 + i, y), j - i, coverageColor(pc, cov[i], full));
    i = j;
  }
}

namespace {

// Pixels covered by an axis-aligned rectangle, or by a rectangle minus an inner one; coverage is
// separable, so it is counted per column and per row.
struct AxisCov {
  int lo = 0, hi = 0;  // pixel range with any coverage, clipped
  std::vector<uint8_t> n;
};

AxisCov axisCoverage(double lo, double hi, int size, bool aa) {
  AxisCov a;
  a.lo = clampIndex(std::floor(lo), size);
  a.hi = clampIndex(std::ceil(hi) + 1, size);
  if (a.hi < a.lo) a.hi = a.lo;
  a.n.resize(static_cast<size_t>(a.hi - a.lo));
  for (int i = a.lo; i < a.hi; i++) a.n[i - a.lo] = static_cast<uint8_t>(axisCount(i, lo, hi, aa));
  return a;
}

int at(const AxisCov& a, int i) {
  return i >= a.lo && i < a.hi ? a.n[i - a.lo] : 0;
}

}  // namespace

void Image::FillRect(double x, double y, double w, double h, Color c, bool aa) {
  if (Empty() || !finite({x, y, w, h}) || !(w > 0) || !(h > 0)) return;
  if (c == Color{}) return;
  const AxisCov cx = axisCoverage(x, x + w, w_, aa), cy = axisCoverage(y, y + h, h_, aa);
  // Columns of equal coverage, found once: a partial edge, the inside, the other edge.
  struct Run {
    int x, n, cov;
  };
  std::vector<Run> runs;
  for (int i = 0, n = static_cast<int>(cx.n.size()); i < n;) {
    int j = i + 1;
    while (j < n && cx.n[j] == cx.n[i]) j++;
    if (cx.n[i] > 0) runs.push_back({cx.lo + i, j - i, cx.n[i]});
    i = j;
  }
  const uint32_t pc = pack(c);
  const int full = aa ? 16 : 1;
  for (int j = cy.lo; j < cy.hi; j++) {
    const int ny = at(cy, j);
    if (ny == 0) continue;
    // Whole rows of a contiguous image fully covered: one run over all of them.
    if (runs.size() == 1 && runs[0].n == w_ && stride_ == w_ && runs[0].cov * ny == full) {
      int k = j + 1;
      while (k < cy.hi && at(cy, k) * runs[0].cov == full) k++;
      blendConstRow(px(0, j), w_ * (k - j), pc);
      j = k - 1;
      continue;
    }
    for (const Run& r : runs) blendConstRow(px(r.x, j), r.n, coverageColor(pc, r.cov * ny, full));
  }
}

void Image::StrokeRect(double x, double y, double w, double h, double width, Color c, bool aa) {
  if (Empty() || !finite({x, y, w, h, width}) || !(w > 0) || !(h > 0) || !(width > 0)) return;
  if (2 * width >= w || 2 * width >= h) {
    FillRect(x, y, w, h, c, aa);
    return;
  }
  if (c == Color{}) return;
  // Samples inside the outer rectangle but not the inner one: inner ⊂ outer, so counts subtract.
  const AxisCov ox = axisCoverage(x, x + w, w_, aa), oy = axisCoverage(y, y + h, h_, aa);
  const AxisCov ix = axisCoverage(x + width, x + w - width, w_, aa);
  const AxisCov iy = axisCoverage(y + width, y + h - width, h_, aa);
  const int full = aa ? 16 : 1;
  // Columns [l, r) that the inner rectangle covers as much as the outer: on a row it covers as
  // much too, they get nothing, so only the side bands are counted there.
  int l = ox.lo;
  while (l < ox.hi && ox.n[l - ox.lo] != at(ix, l)) l++;
  int r = l;
  while (r < ox.hi && ox.n[r - ox.lo] == at(ix, r)) r++;
  std::vector<uint8_t> row(ox.n.size());
  auto span = [&](int j, int ny, int iny, int from, int to) {
    for (int i = from; i < to; i++) {
      row[i - from] = static_cast<uint8_t>(ox.n[i - ox.lo] * ny - at(ix, i) * iny);
    }
    paintCoverageRow(j, from, to - from, row.data(), full, c);
  };
  for (int j = oy.lo; j < oy.hi; j++) {
    const int ny = at(oy, j), iny = at(iy, j);
    if (ny == 0) continue;
    if (ny == iny) {
      span(j, ny, iny, ox.lo, l);
      span(j, ny, iny, r, ox.hi);
    } else {
      span(j, ny, iny, ox.lo, ox.hi);
    }
  }
}

void Image::StrokeLine(double x0, double y0, double x1, double y1, double width, Color c, bool aa) {
  if (Empty() || !finite({x0, y0, x1, y1, width}) || !(width > 0)) return;
  if (x0 == x1 && y0 == y1) return;
  if (y0 == y1) {
    FillRect(std::min(x0, x1), y0 - width / 2, std::abs(x1 - x0), width, c, aa);
    return;
  }
  if (x0 == x1) {
    FillRect(x0 - width / 2, std::min(y0, y1), width, std::abs(y1 - y0), c, aa);
    return;
  }
  if (c == Color{}) return;
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const double len = std::hypot(x1 - x0, y1 - y0);
  const double dx = (x1 - x0) / len, dy = (y1 - y0) / len;
  const double half = width / 2;
  // Bounding box of the four corners.
  const double nx = -dy * half, ny = dx * half;
  const double minX = std::min({x0 + nx, x0 - nx, x1 + nx, x1 - nx});
  const double maxX = std::max({x0 + nx, x0 - nx, x1 + nx, x1 - nx});
  const double minY = std::min({y0 + ny, y0 - ny, y1 + ny, y1 - ny});
  const double maxY = std::max({y0 + ny, y0 - ny, y1 + ny, y1 - ny});
  const int i0 = clampIndex(std::floor(minX), w_), i1 = clampIndex(std::ceil(maxX) + 1, w_);
  const int j0 = clampIndex(std::floor(minY), h_), j1 = clampIndex(std::ceil(maxY) + 1, h_);
  if (i1 <= i0 || j1 <= j0) return;
  auto inside = [&](double px, double py) {
    const double t = (px - x0) * dx + (py - y0) * dy;
    const double n = (py - y0) * dx - (px - x0) * dy;
    return t >= 0 && t < len && n >= -half && n < half;
  };
  const int full = aa ? 16 : 1;
  std::vector<uint8_t> row(static_cast<size_t>(i1 - i0));
  for (int j = j0; j < j1; j++) {
    for (int i = i0; i < i1; i++) {
      int n = 0;
      if (!aa) {
        n = inside(i + 0.5, j + 0.5) ? 1 : 0;
      } else {
        for (double oy : kSamples) {
          for (double ox : kSamples) n += inside(i + ox, j + oy) ? 1 : 0;
        }
      }
      row[i - i0] = static_cast<uint8_t>(n);
    }
    paintCoverageRow(j, i0, i1 - i0, row.data(), full, c);
  }
}

void Image::FillCircle(double cx, double cy, double r, Color c, bool aa) {
  if (Empty() || !finite({cx, cy, r}) || !(r > 0) || c == Color{}) return;
  const double r2 = r * r;
  const int i0 = clampIndex(std::floor(cx - r), w_), i1 = clampIndex(std::ceil(cx + r) + 1, w_);
  const int j0 = clampIndex(std::floor(cy - r), h_), j1 = clampIndex(std::ceil(cy + r) + 1, h_);
  if (i1 <= i0 || j1 <= j0) return;
  const int full = aa ? 16 : 1;
  std::vector<uint8_t> row(static_cast<size_t>(i1 - i0));
  for (int j = j0; j < j1; j++) {
    for (int i = i0; i < i1; i++) {
      int n = 0;
      if (!aa) {
        const double dx = i + 0.5 - cx, dy = j + 0.5 - cy;
        n = dx * dx + dy * dy < r2 ? 1 : 0;
      } else {
        // The disc is convex: a pixel whose corners are all inside is covered, one whose
        // nearest point is outside is not; only the pixels in between are sampled.
        const double fx = std::max(std::abs(i - cx), std::abs(i + 1 - cx));
        const double fy = std::max(std::abs(j - cy), std::abs(j + 1 - cy));
        const double nx = std::clamp(cx, double(i), double(i + 1)) - cx;
        const double ny = std::clamp(cy, double(j), double(j + 1)) - cy;
        if (fx * fx + fy * fy < r2) {
          n = 16;
        } else if (nx * nx + ny * ny >= r2) {
          n = 0;
        } else {
          for (double oy : kSamples) {
            const double dy = j + oy - cy;
            for (double ox : kSamples) {
              const double dx = i + ox - cx;
              n += dx * dx + dy * dy < r2 ? 1 : 0;
            }
          }
        }
      }
      row[i - i0] = static_cast<uint8_t>(n);
    }
    paintCoverageRow(j, i0, i1 - i0, row.data(), full, c);
  }
}

namespace {

// For one axis of DrawImage: the destination range [lo, hi) whose pixel centres map inside the
// source, and the source index of each.
struct AxisMap {
  int lo = 0, hi = 0;
  std::vector<int>* idx;
};

void mapAxis(double t, double s, int srcN, int dstN, AxisMap& m) {
  const double a = t, b = t + srcN * s;
  const int i0 = clampIndex(std::floor(std::min(a, b) - 0.5) - 1, dstN);
  const int i1 = clampIndex(std::ceil(std::max(a, b) - 0.5) + 2, dstN);
  m.idx->clear();
  m.lo = m.hi = i0;
  for (int i = i0; i < i1; i++) {
    // The tolerance keeps points that lie exactly on a cell boundary (such as 12.5 / (200 / 816)
    // = 51) in the cell they start, whatever the rounding of the scale.
    const double u = (s == 1 ? i + 0.5 - t : (i + 0.5 - t) / s) + 1e-7;  // x / 1 is exact
    if (!(u >= 0 && u < srcN)) {
      if (!m.idx->empty()) break;  // past the mapped range, which is contiguous
      m.lo = m.hi = i + 1;
      continue;
    }
    m.idx->push_back(std::min(static_cast<int>(u), srcN - 1));
    m.hi = i + 1;
  }
}

}  // namespace

SampledAxis SampleAxis(double t, double scale, int srcN, int dstN) {
  SampledAxis out;
  if (!finite({t, scale}) || scale == 0 || srcN <= 0 || dstN <= 0) return out;
  AxisMap m{0, 0, &out.idx};
  mapAxis(t, scale, srcN, dstN, m);
  out.lo = m.lo;
  out.hi = m.hi;
  return out;
}

#if defined(__x86_64__)
// Constants of the vector row loops below.
struct RowConsts {
  __m256i zero, alpha, half, m257, full, qv;
};

__attribute__((target("avx2"), always_inline)) inline RowConsts rowConsts(const uint32_t* q) {
  RowConsts c;
  c.zero = _mm256_setzero_si256();
  c.alpha = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  c.half = _mm256_set1_epi16(128);
  c.m257 = _mm256_set1_epi16(257);
  c.full = _mm256_set1_epi16(255);
  c.qv = _mm256_set1_epi64x(static_cast<long long>(uint64_t(q[0]) | uint64_t(q[1]) << 16 |
                                                   uint64_t(q[2]) << 32 | uint64_t(q[3]) << 48));
  return c;
}

__attribute__((target("avx2"), always_inline)) inline __m256i tailMask(int count) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Eight source pixels (the first `count` when Tail), consecutive from sp or picked from the row
// sp through idx; eight plain loads beat the gather instruction on the processors we run on.
template <bool Gather, bool Tail>
__attribute__((target("avx2"), always_inline)) inline __m256i loadGroup(const uint32_t* sp,
                                                                        const int* idx, int count,
                                                                        __m256i mask) {
  if constexpr (Gather) {
    if constexpr (Tail) {
      alignas(32) uint32_t tmp[8] = {};
      for (int i = 0; i < count; i++) tmp[i] = sp[idx[i]];
      return _mm256_load_si256(reinterpret_cast<const __m256i*>(tmp));
    } else {
      return _mm256_setr_epi32(int(sp[idx[0]]), int(sp[idx[1]]), int(sp[idx[2]]), int(sp[idx[3]]),
                               int(sp[idx[4]]), int(sp[idx[5]]), int(sp[idx[6]]), int(sp[idx[7]]));
    }
  } else if constexpr (Tail) {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(sp), mask);
  } else {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp));
  }
}

// Eight destination pixels (the first `count` when Tail) get the source pixels sv, colour-scaled
// when Scale is set, composited with the same rounding as over(): with 16-bit lanes,
// ((x + 128) * 257) >> 16 is div255(x), and the pack saturates at 255.
template <bool Scale, bool Tail>
__attribute__((target("avx2"), always_inline)) inline void blendGroup(uint32_t* d, __m256i sv,
                                                                      __m256i mask,
                                                                      const RowConsts& c) {
  if constexpr (!Scale && !Tail) {
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(sv, c.alpha), c.alpha)) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), sv);  // all opaque, the common case
      return;
    }
  }
  if (_mm256_testz_si256(sv, sv)) return;  // all transparent
  int* dp = reinterpret_cast<int*>(d);
  __m256i slo = _mm256_unpacklo_epi8(sv, c.zero), shi = _mm256_unpackhi_epi8(sv, c.zero);
  if constexpr (Scale) {
    slo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(slo, c.qv), c.half), c.m257);
    shi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(shi, c.qv), c.half), c.m257);
  }
  const __m256i dv = Tail ? _mm256_maskload_epi32(dp, mask)
                          : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
  const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xff), 0xff);
  const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xff), 0xff);
  __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, c.zero), _mm256_sub_epi16(c.full, alo));
  __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, c.zero), _mm256_sub_epi16(c.full, ahi));
  lo = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(lo, c.half), c.m257), slo);
  hi = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(hi, c.half), c.m257), shi);
  const __m256i out = _mm256_packus_epi16(lo, hi);
  if constexpr (Tail) {
    _mm256_maskstore_epi32(dp, mask, out);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), out);
  }
}

// One destination row of DrawImage: sp is the row's first source pixel, or with Gather the
// source row that idx picks from.
template <bool Gather, bool Scale>
__attribute__((target("avx2"))) void drawRowAvx2(uint32_t* d, const uint32_t* sp, const int* idx,
                                                 int n, const uint32_t* q) {
  const RowConsts c = rowConsts(q);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256i sv = Gather ? loadGroup<true, false>(sp, idx + k, 8, c.zero)
                              : loadGroup<false, false>(sp + k, nullptr, 8, c.zero);
    blendGroup<Scale, false>(d + k, sv, c.zero, c);
  }
  if (k < n) {
    const __m256i mask = tailMask(n - k);
    const __m256i sv = Gather ? loadGroup<true, true>(sp, idx + k, n - k, mask)
                              : loadGroup<false, true>(sp + k, nullptr, n - k, mask);
    blendGroup<Scale, true>(d + k, sv, mask, c);
  }
}

// A scaled row with AVX-512: when the eight source pixels of a group lie within 32 consecutive
// ones (downscaling by up to about 4), two wide loads and one permute pick them. The next source
// row is prefetched meanwhile, since a downscaled row touches every cache line of its source row.
// (GCC 12's headers trip its own uninitialised-value warning in the 512-to-256-bit casts.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
template <bool Scale>
__attribute__((target("avx2,avx512f,avx512vl"))) void drawRowPermute(uint32_t* d,
                                                                     const uint32_t* srow,
                                                                     const int* idx, int n,
                                                                     int srcW, const char* next,
                                                                     const uint32_t* q) {
  const RowConsts c = rowConsts(q);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    const int base = idx[k];
    __m256i sv;
    // Indices run downwards in a mirrored draw; only an ascending window fits the permute.
    if (idx[k + 7] >= base && idx[k + 7] - base < 32 && base + 32 <= srcW) {
      if (next) {
        _mm_prefetch(next + size_t(base) * 4, _MM_HINT_T0);
        _mm_prefetch(next + size_t(base) * 4 + 64, _MM_HINT_T0);
      }
      const __m256i rel = _mm256_sub_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(idx + k)), _mm256_set1_epi32(base));
      const __m512i a = _mm512_loadu_si512(srow + base), b = _mm512_loadu_si512(srow + base + 16);
      sv = _mm512_castsi512_si256(_mm512_permutex2var_epi32(a, _mm512_castsi256_si512(rel), b));
    } else {
      sv = loadGroup<true, false>(srow, idx + k, 8, c.zero);
    }
    blendGroup<Scale, false>(d + k, sv, c.zero, c);
  }
  if (k < n) {
    const __m256i mask = tailMask(n - k);
    blendGroup<Scale, true>(d + k, loadGroup<true, true>(srow, idx + k, n - k, mask), mask, c);
  }
}

#pragma GCC diagnostic pop

#endif

namespace {

// n source pixels in a row onto n destination pixels, scaled by q, as DrawImage composites them.
void blendSpan(uint32_t* d, const uint32_t* sp, int n, const uint32_t* q, bool plain) {
#if defined(__x86_64__)
  if (hasAvx2 && std::max({q[0], q[1], q[2], q[3]}) <= 255) {
    plain ? drawRowAvx2<false, false>(d, sp, nullptr, n, q)
          : drawRowAvx2<false, true>(d, sp, nullptr, n, q);
    return;
  }
#elif defined(__wasm_simd128__)
  if (hasWasmSimd && std::max({q[0], q[1], q[2], q[3]}) <= 255) {
    websimd::DrawRow(d, sp, nullptr, n, q, !plain);
    return;
  }
#endif
  for (int k = 0; k < n; k++) {
    uint32_t s = sp[k];
    if (s == 0) continue;
    if (!plain) {
      s = scaleChannel(s & 0xff, q[0]) | scaleChannel((s >> 8) & 0xff, q[1]) << 8 |
          scaleChannel((s >> 16) & 0xff, q[2]) << 16 | scaleChannel(s >> 24, q[3]) << 24;
    }
    d[k] = (s >> 24) == 255 ? s : over(s, d[k]);
  }
}

}  // namespace

void Image::DrawImage(const Image& src, const Geo& geo, const ColorScale& scale) {
  if (Empty() || src.Empty()) return;
  if (!finite({geo.ScaleX, geo.ScaleY, geo.TX, geo.TY}) || geo.ScaleX == 0 || geo.ScaleY == 0) {
    return;
  }
  const uint32_t q[4] = {scaleFactor(scale.R), scaleFactor(scale.G), scaleFactor(scale.B),
                         scaleFactor(scale.A)};
  const bool plain = q[0] == 255 && q[1] == 255 && q[2] == 255 && q[3] == 255;
  // Unscaled at whole pixels (glyphs, cached pictures): destination (i, j) takes source
  // (i - TX, j - TY), exactly what the sampling below picks, without building its index tables.
  constexpr double wholeLimit = 1 << 30;
  if (geo.ScaleX == 1 && geo.ScaleY == 1 && std::floor(geo.TX) == geo.TX &&
      std::floor(geo.TY) == geo.TY && std::fabs(geo.TX) < wholeLimit &&
      std::fabs(geo.TY) < wholeLimit) {
    const int tx = static_cast<int>(geo.TX), ty = static_cast<int>(geo.TY);
    const int x0 = std::max(0, tx), x1 = std::min(w_, tx + src.w_);
    const int y0 = std::max(0, ty), y1 = std::min(h_, ty + src.h_);
    for (int j = y0; j < y1 && x0 < x1; j++)
      blendSpan(px(x0, j), src.px(x0 - tx, j - ty), x1 - x0, q, plain);
    return;
  }
  thread_local std::vector<int> colIdx, rowIdx;
  AxisMap cols{0, 0, &colIdx}, rows{0, 0, &rowIdx};
  mapAxis(geo.TX, geo.ScaleX, src.w_, w_, cols);
  if (cols.hi <= cols.lo) return;
  mapAxis(geo.TY, geo.ScaleY, src.h_, h_, rows);
  if (rows.hi <= rows.lo) return;

  const int n = cols.hi - cols.lo;
  [[maybe_unused]] const bool contiguous =
      colIdx.back() - colIdx.front() == n - 1 && geo.ScaleX > 0;

  for (int j = rows.lo; j < rows.hi; j++) {
    const uint32_t* srow = src.px(0, rowIdx[j - rows.lo]);
    uint32_t* d = px(cols.lo, j);
#if defined(__x86_64__)
    // The vector path handles factors up to 1; brighter scales take the scalar one.
    if (hasAvx2 && std::max({q[0], q[1], q[2], q[3]}) <= 255) {
      const uint32_t* sp = srow + colIdx.front();
      if (contiguous) {
        plain ? drawRowAvx2<false, false>(d, sp, nullptr, n, q)
              : drawRowAvx2<false, true>(d, sp, nullptr, n, q);
      } else if (hasAvx512) {
        const int ahead = std::min(j + 2, rows.hi - 1);  // two rows ahead covers L3 latency
        const char* next =
            ahead > j ? reinterpret_cast<const char*>(src.px(0, rowIdx[ahead - rows.lo])) : nullptr;
        plain ? drawRowPermute<false>(d, srow, colIdx.data(), n, src.w_, next, q)
              : drawRowPermute<true>(d, srow, colIdx.data(), n, src.w_, next, q);
      } else {
        plain ? drawRowAvx2<true, false>(d, srow, colIdx.data(), n, q)
              : drawRowAvx2<true, true>(d, srow, colIdx.data(), n, q);
      }
      continue;
    }
#elif defined(__wasm_simd128__)
    if (hasWasmSimd && std::max({q[0], q[1], q[2], q[3]}) <= 255) {
      websimd::DrawRow(d, contiguous ? srow + colIdx.front() : srow,
                       contiguous ? nullptr : colIdx.data(), n, q, !plain);
      continue;
    }
#endif
    if (plain) {
      for (int k = 0; k < n; k++) {
        const uint32_t s = srow[colIdx[k]];
        if ((s >> 24) == 255) {
          d[k] = s;
        } else if (s != 0) {
          d[k] = over(s, d[k]);
        }
      }
    } else {
      for (int k = 0; k < n; k++) {
        uint32_t s = srow[colIdx[k]];
        if (s == 0) continue;
        s = scaleChannel(s & 0xff, q[0]) | scaleChannel((s >> 8) & 0xff, q[1]) << 8 |
            scaleChannel((s >> 16) & 0xff, q[2]) << 16 | scaleChannel(s >> 24, q[3]) << 24;
        d[k] = (s >> 24) == 255 ? s : over(s, d[k]);
      }
    }
  }
}

int SimdLevelAvailable() {
#if defined(__x86_64__)
  return cpuAvx2 ? (cpuAvx512 ? 2 : 1) : 0;
#elif defined(__wasm_simd128__)
  return 1;
#else
  return 0;
#endif
}

int SetSimdLevel(int level) {
  level = std::clamp(level, 0, SimdLevelAvailable());
#if defined(__x86_64__)
  hasAvx2 = level >= 1;
  hasAvx512 = level >= 2;
#elif defined(__wasm_simd128__)
  hasWasmSimd = level >= 1;
#endif
  return level;
}

}  // namespace tolvane
