#include "platform/gfx/picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/sys/files.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Only the PNG and JPEG decoders are compiled in, and nothing reads files: asset bytes can
// reach no other format's code. This file is compiled with -fwrapv (see CMakeLists.txt).
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace tolvane {

namespace {

// A picture larger than this is refused from its header alone, before any pixel memory is
// asked for: 32 Mi pixels is 128 MiB as RGBA, far beyond any game's picture.
constexpr long long kMaxPixels = 1LL << 25;

enum class Format { Unknown, Png, Jpeg };

Format sniff(std::span<const uint8_t> b) {
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return Format::Png;
  if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return Format::Jpeg;
  return Format::Unknown;
}

// c * a / 255 rounded to nearest, exactly (v + 127) / 255 for every product of two bytes, in a
// form the compiler vectorises.
inline uint8_t mulDiv255(uint32_t c, uint32_t a) {
  const uint32_t t = c * a + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// Also where out is in: each group of pixels is read before it is written.
void premultiplyRow(const uint8_t* in, uint8_t* out, int n) {
  ptrdiff_t x = 0;
#if defined(__SSE2__)
  // Four pixels at a time, as 16-bit lanes: c * a + 128 < 2^16, and so is t + (t >> 8).
  const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(128);
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  auto scale = [&](__m128i px) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xff), 0xff);
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(px, a), bias);
    const __m128i c = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    return _mm_or_si128(_mm_and_si128(alphaLanes, px), _mm_andnot_si128(alphaLanes, c));
  };
  for (; x + 4 <= n; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x * 4));
    const __m128i lo = scale(_mm_unpacklo_epi8(v, zero)), hi = scale(_mm_unpackhi_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), _mm_packus_epi16(lo, hi));
  }
#endif
  for (in += x * 4, out += x * 4; x < n; x++, in += 4, out += 4) {
    const uint32_t a = in[3];
    out[0] = mulDiv255(in[0], a);
    out[1] = mulDiv255(in[1], a);
    out[2] = mulDiv255(in[2], a);
    out[3] = static_cast<uint8_t>(a);
  }
}

void opaqueRow(const uint8_t* in, uint8_t* out, int n) {
  for (int x = 0; x < n; x++, in += 3, out += 4) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 255;
  }
}

// A large scratch buffer that goes back to the system when it is freed. From the heap, a
// picture's worth of scanlines would raise the allocator's threshold for mapping memory and then
// stay resident for the rest of the run.
class Scratch {
 public:
  explicit Scratch(size_t n) : n_(n) {
#if defined(__linux__)
    void* p =
        mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    p_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
#else
    p_ = static_cast<uint8_t*>(std::malloc(n));
#endif
  }
  ~Scratch() {
    if (p_ == nullptr) return;
#if defined(__linux__)
    munmap(p_, n_);
#else
    std::free(p_);
#endif
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  uint8_t* get() const {
    return p_;
  }

 private:
  uint8_t* p_ = nullptr;
  [[maybe_unused]] size_t n_;  // only the mapped case needs the size back
};

uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

#if defined(__SSE2__)
// The Paeth filter on RGBA, the four channels of a pixel at once, in the textbook form: the
// neighbour (left a, above b, above-left c) nearest to a + b - c, ties to a, then b.
void paeth4(uint8_t* cur, const uint8_t* prev, size_t len) {
  const __m128i zero = _mm_setzero_si128();
  auto load4 = [&](const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
  };
  auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  __m128i a = zero, c = zero;
  for (size_t i = 0; i + 4 <= len; i += 4) {
    const __m128i b = load4(prev + i), x = load4(cur + i);
    const __m128i pa = abs16(_mm_sub_epi16(b, c)), pb = abs16(_mm_sub_epi16(a, c));
    const __m128i pc = abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
    // a where pa <= pb and pa <= pc; else b where pb <= pc; else c.
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i notB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bc = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
    const __m128i pred = _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a));
    const __m128i out = _mm_and_si128(_mm_add_epi16(x, pred), _mm_set1_epi16(0xff));
    const int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(out, zero));
    std::memcpy(cur + i, &v, 4);
    a = out;
    c = b;
  }
}
#endif

// Undoes one scanline's filter in place; prev is the previous scanline, already undone (zeros
// for the first). False for an unknown filter.
bool unfilter(uint8_t filter, uint8_t* cur, const uint8_t* prev, size_t len, size_t bpp) {
  switch (filter) {
    case 0:
      return true;
    case 1:
      for (size_t i = bpp; i < len; i++) cur[i] = static_cast<uint8_t>(cur[i] + cur[i - bpp]);
      return true;
    case 2: {
      size_t i = 0;
#if defined(__SSE2__)
      // The filter most rows of most pictures use; the compiler leaves this loop scalar.
      for (; i + 16 <= len; i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + i), _mm_add_epi8(c, p));
      }
#endif
      for (; i < len; i++) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
      return true;
    }
    case 3:
      for (size_t i = 0; i < bpp; i++) cur[i] = static_cast<uint8_t>(cur[i] + (prev[i] >> 1));
      for (size_t i = bpp; i < len; i++) {
        cur[i] = static_cast<uint8_t>(cur[i] + ((unsigned{cur[i - bpp]} + prev[i]) >> 1));
      }
      return true;
    case 4:
#if defined(__SSE2__)
      if (bpp == 4) {
        paeth4(cur, prev, len);
        return true;
      }
#endif
      for (size_t i = 0; i < bpp; i++) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
      for (size_t i = bpp; i < len; i++) {
        // The Paeth predictor in a branch-free form (equal to the textbook one for all bytes).
        const int a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
        const int thresh = c * 3 - (a + b), lo = std::min(a, b), hi = std::max(a, b);
        const int pred = thresh <= lo ? hi : hi <= thresh ? lo : c;
        cur[i] = static_cast<uint8_t>(cur[i] + pred);
      }
      return true;
    default:
      return false;
  }
}

// The common picture, an 8-bit RGB or RGBA PNG without interlacing, which is decoded here row by
// row; anything else, and anything out of the ordinary, is left to the general decoder and its
// own rules.
struct plainPng {
  int w = 0, h = 0, bpp = 0;
  std::vector<uint8_t> idat;
  size_t stride() const { return static_cast<size_t>(w) * bpp; }
  size_t rawLen() const { return (stride() + 1) * static_cast<size_t>(h); }
};

std::optional<plainPng> readPlainPng(std::span<const uint8_t> b) {
  size_t pos = 8;
  plainPng p;
  bool ended = false;
  while (!ended) {
    if (b.size() - pos < 12) return std::nullopt;
    const uint32_t len = be32(&b[pos]);
    if (len > b.size() - pos - 12) return std::nullopt;
    const uint8_t* type = &b[pos + 4];
    const uint8_t* data = &b[pos + 8];
    const bool first = pos == 8;
    pos += 12 + static_cast<size_t>(len);
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (!first || len != 13) return std::nullopt;
      const uint32_t uw = be32(data), uh = be32(data + 4);
      const uint8_t depth = data[8], colour = data[9];
      if (depth != 8 || (colour != 2 && colour != 6) || data[10] != 0 || data[11] != 0 ||
          data[12] != 0) {
        return std::nullopt;
      }
      if (uw == 0 || uh == 0 || uw > 16384 || uh > 16384 ||
          static_cast<long long>(uw) * uh > kMaxPixels) {
        return std::nullopt;
      }
      p.w = static_cast<int>(uw);
      p.h = static_cast<int>(uh);
      p.bpp = colour == 6 ? 4 : 3;
    } else if (first) {
      return std::nullopt;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      p.idat.insert(p.idat.end(), data, data + len);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    } else if (std::memcmp(type, "tRNS", 4) == 0 || (type[0] & 0x20) == 0) {
      // A colour key, or a critical chunk of some extension: not the plain case.
      if (std::memcmp(type, "PLTE", 4) != 0) return std::nullopt;
    }
  }
  if (p.w == 0 || p.idat.empty() || p.idat.size() > static_cast<size_t>(INT32_MAX)) {
    return std::nullopt;
  }
  if (p.rawLen() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  return p;
}

// Inflates into raw, which holds exactly the scanlines: more data, or less, is left to the
// general decoder. The compressed bytes are let go.
bool inflatePlain(plainPng& p, uint8_t* raw) {
  const int got = stbi_zlib_decode_buffer(
      reinterpret_cast<char*>(raw), static_cast<int>(p.rawLen()),
      reinterpret_cast<const char*>(p.idat.data()), static_cast<int>(p.idat.size()));
  p.idat = {};
  return got == static_cast<int>(p.rawLen());
}

// Undoes each scanline's filter in raw, in order, and hands it to row(y, line). The previous
// line is kept aside, so row may overwrite what lies before the next line in raw.
template <class Row>
bool unfilterRows(const plainPng& p, uint8_t* raw, Row&& row) {
  const size_t stride = p.stride();
  std::vector<uint8_t> prev(stride, 0);
  for (int y = 0; y < p.h; y++) {
    uint8_t* line = raw + static_cast<size_t>(y) * (stride + 1);
    uint8_t* cur = line + 1;
    if (!unfilter(line[0], cur, prev.data(), stride, static_cast<size_t>(p.bpp))) return false;
    std::memcpy(prev.data(), cur, stride);
    row(y, cur);
  }
  return true;
}

void premultiplied(const uint8_t* in, int bpp, uint8_t* out, int n) {
  if (bpp == 4) {
    premultiplyRow(in, out, n);
  } else {
    opaqueRow(in, out, n);
  }
}

// An RGBA picture is inflated into the image's own storage, each scanline then moved one filter
// byte per row nearer the start and premultiplied there, so the picture is never held twice.
std::optional<Image> decodePlainPng(std::span<const uint8_t> b) {
  auto p = readPlainPng(b);
  if (!p) return std::nullopt;
  const int w = p->w;
  const size_t stride = p->stride();
  if (p->bpp == 4) {
    PixelBuffer px((p->rawLen() + 3) / 4);
    auto* base = reinterpret_cast<uint8_t*>(px.data());
    if (!inflatePlain(*p, base)) return std::nullopt;
    const bool ok = unfilterRows(*p, base, [&](int y, const uint8_t* line) {
      uint8_t* dst = base + static_cast<size_t>(y) * stride;
      std::memmove(dst, line, stride);
      premultiplyRow(dst, dst, w);
    });
    if (!ok) return std::nullopt;
    px.resize(static_cast<size_t>(w) * p->h);
    return Image::FromPixels(std::move(px), w, p->h);
  }
  Scratch raw(p->rawLen());
  if (raw.get() == nullptr || !inflatePlain(*p, raw.get())) return std::nullopt;
  Image img(w, p->h);
  const bool ok = unfilterRows(*p, raw.get(),
                               [&](int y, const uint8_t* line) { opaqueRow(line, img.Row(y), w); });
  if (!ok) return std::nullopt;
  return img;
}

// Only the rows and columns the stretched draw samples are kept: a large picture never exists
// whole. Each kept pixel is the premultiplied source pixel itself, as the draw over a clear
// image leaves it.
std::optional<Image> decodePlainPngStretched(std::span<const uint8_t> b, int w, int h) {
  auto p = readPlainPng(b);
  if (!p) return std::nullopt;
  Scratch raw(p->rawLen());
  if (raw.get() == nullptr || !inflatePlain(*p, raw.get())) return std::nullopt;
  const SampledAxis cols = SampleAxis(0, double(w) / p->w, p->w, w);
  const SampledAxis rows = SampleAxis(0, double(h) / p->h, p->h, h);
  Image out(w, h);
  std::vector<uint8_t> converted(static_cast<size_t>(p->w) * 4);
  size_t next = 0;  // the first entry of the row map not yet filled
  const bool ok = unfilterRows(*p, raw.get(), [&](int y, const uint8_t* line) {
    if (next >= rows.idx.size() || rows.idx[next] != y) return;
    premultiplied(line, p->bpp, converted.data(), p->w);
    for (; next < rows.idx.size() && rows.idx[next] == y; ++next) {
      uint8_t* d = out.Row(rows.lo + static_cast<int>(next)) + static_cast<size_t>(cols.lo) * 4;
      for (int c : cols.idx) {
        std::memcpy(d, converted.data() + static_cast<size_t>(c) * 4, 4);
        d += 4;
      }
    }
  });
  if (!ok) return std::nullopt;
  return out;
}

// stb_image decodes a scan that runs out of data as if zeros followed, so a few bytes claiming a
// picture of 30 million pixels hold the decoder for seconds. Any real file codes every 8x8 block
// of each component with at least one bit (a Huffman code is never shorter): the file must have
// that many bits for its fullest component. The frame header is at `at`, its segment ends at
// `end`; true when the header is malformed, which the decoder refuses itself.
bool jpegDataCanFill(std::span<const uint8_t> b, size_t at, size_t end) {
  if (at + 10 > end) return true;
  const size_t h = size_t{b[at + 5]} << 8 | b[at + 6], w = size_t{b[at + 7]} << 8 | b[at + 8];
  const size_t n = b[at + 9];
  if (at + 10 + 3 * n > end) return true;
  size_t hMax = 1, vMax = 1;
  for (size_t k = 0; k < n; k++) {
    const size_t hv = b[at + 11 + 3 * k], hk = hv >> 4, vk = hv & 15;
    if (hk < 1 || hk > 4 || vk < 1 || vk > 4) return true;
    hMax = std::max(hMax, hk);
    vMax = std::max(vMax, vk);
  }
  size_t blocks = 0;
  for (size_t k = 0; k < n; k++) {
    const size_t hv = b[at + 11 + 3 * k];
    const size_t cw = (w * (hv >> 4) + hMax - 1) / hMax, ch = (h * (hv & 15) + vMax - 1) / vMax;
    blocks = std::max(blocks, ((cw + 7) / 8) * ((ch + 7) / 8));
  }
  return b.size() * 8 >= blocks;
}

// What makes a JPEG unsafe for stb_image, or null. It trusts a Huffman table's code counts, and a
// table of more than 256 codes writes past its arrays. It also decodes with whatever its tables
// hold, and a table no segment defined is uninitialised memory: Huffman codes index outside the
// table and bit counts go negative, and quantisation multiplies by whatever the memory held.
// Walk the markers as the decoder will and refuse all that before it gets there.
const char* jpegTablesProblem(std::span<const uint8_t> b) {
  bool dc[4] = {}, ac[4] = {}, quant[4] = {};
  int frame = 0;  // the first frame header's marker, which the decoder goes by
  // The frame's components: id and quantisation table.
  std::vector<std::pair<uint8_t, uint8_t>> comps;
  auto quantDefined = [&](uint8_t id) {
    for (const auto& [cid, tq] : comps) {
      if (cid == id) return tq > 3 || quant[tq];  // a bad table number the decoder refuses
    }
    return true;  // no such component: the decoder refuses the scan
  };
  size_t i = 2;  // after the start-of-image marker
  while (i + 1 < b.size()) {
    if (b[i] != 0xff) {
      ++i;  // entropy-coded data between markers
      continue;
    }
    const uint8_t m = b[i + 1];
    if (m == 0xff) {
      ++i;  // fill byte
      continue;
    }
    if (m == 0x00 || m == 0x01 || (m >= 0xd0 && m <= 0xd8)) {
      i += 2;  // a stuffed zero, a restart marker: no length follows
      continue;
    }
    if (m == 0xd9 || i + 4 > b.size()) break;
    const size_t len = static_cast<size_t>(b[i + 2]) << 8 | b[i + 3];
    const size_t end = std::min(i + 2 + len, b.size());
    if (m == 0xc4) {
      for (size_t p = i + 4; p < end && p < b.size();) {
        int codes = 0;
        for (size_t k = 1; k <= 16 && p + k < b.size(); k++) codes += b[p + k];
        if (codes > 256) return "bad Huffman table";
        const int tc = b[p] >> 4, th = b[p] & 15;
        if (tc <= 1 && th <= 3) (tc == 0 ? dc : ac)[th] = true;
        p += 17 + static_cast<size_t>(codes);
      }
    } else if (m == 0xdb) {
      for (size_t p = i + 4; p < end;) {
        const int pq = b[p] >> 4, tq = b[p] & 15;
        if (pq > 1) break;  // the decoder refuses it
        if (tq <= 3) quant[tq] = true;
        p += 1 + 64 * static_cast<size_t>(pq + 1);
      }
    } else if ((m == 0xc0 || m == 0xc1 || m == 0xc2) && frame == 0) {
      frame = m;
      if (!jpegDataCanFill(b, i, end)) return "too little data for its size";
      const size_t n = i + 9 < end ? b[i + 9] : 0;
      for (size_t k = 0; k < n && i + 12 + 3 * k < end; k++) {
        comps.emplace_back(b[i + 10 + 3 * k], b[i + 12 + 3 * k]);
      }
    } else if (m == 0xda) {
      // Component count, (id, tables) per component, then the spectral range and approximation.
      const size_t n = i + 4 < end ? b[i + 4] : 0;
      const size_t tail = i + 5 + 2 * n;
      if (n >= 1 && n <= 4 && tail + 3 <= end) {
        const bool progressive = frame == 0xc2;
        const int ss = b[tail], ah = b[tail + 2] >> 4;
        // A progressive scan reads the DC table only in its first DC pass, the AC one only in
        // AC passes; a sequential scan reads both.
        const bool useDc = !progressive || (ss == 0 && ah == 0);
        const bool useAc = !progressive || ss != 0;
        for (size_t k = 0; k < n; k++) {
          const int td = b[i + 6 + 2 * k] >> 4, ta = b[i + 6 + 2 * k] & 15;
          if ((useDc && td <= 3 && !dc[td]) || (useAc && ta <= 3 && !ac[ta])) {
            return "scan uses an undefined Huffman table";
          }
          // A sequential scan dequantises as it decodes.
          if (!progressive && !quantDefined(b[i + 5 + 2 * k])) {
            return "undefined quantisation table";
          }
        }
      }
    }
    i += 2 + len;
  }
  // A progressive picture is dequantised at its end, every component of it.
  if (frame == 0xc2) {
    for (const auto& c : comps) {
      if (!quantDefined(c.first)) return "undefined quantisation table";
    }
  }
  return nullptr;
}

// The decoder advances its read pointer by a chunk's length before it checks the length against
// the data, which overflows for a length near 2^32. Every chunk up to IEND must lie in the data.
bool pngChunksFit(std::span<const uint8_t> b) {
  for (size_t i = 8; i + 8 <= b.size();) {
    const size_t len = static_cast<size_t>(b[i]) << 24 | static_cast<size_t>(b[i + 1]) << 16 |
                       static_cast<size_t>(b[i + 2]) << 8 | b[i + 3];
    if (len > b.size() - i - 8) return false;
    if (std::memcmp(b.data() + i + 4, "IEND", 4) == 0) return true;
    i += 12 + len;  // length, type, data, checksum
  }
  return true;  // ends early: the decoder refuses it as truncated
}

// The decoder copies each data chunk into a buffer that it allocates at the first chunk with
// bytes in it, so an empty one before that is copied to a null pointer. Empty data chunks carry
// nothing: a copy of the file without them, or none when it has none.
std::optional<std::vector<uint8_t>> withoutEmptyPngData(std::span<const uint8_t> b) {
  auto isEmptyData = [&](size_t i) {
    return be32(&b[i]) == 0 && std::memcmp(b.data() + i + 4, "IDAT", 4) == 0;
  };
  auto isEnd = [&](size_t i) { return std::memcmp(b.data() + i + 4, "IEND", 4) == 0; };
  bool any = false;
  for (size_t i = 8; i + 8 <= b.size() && !isEnd(i) && !any; i += 12 + size_t{be32(&b[i])}) {
    any = isEmptyData(i);
  }
  if (!any) return std::nullopt;
  std::vector<uint8_t> out(b.begin(), b.begin() + 8);
  size_t i = 8;
  for (; i + 8 <= b.size() && !isEnd(i);) {
    const size_t next = std::min(i + 12 + size_t{be32(&b[i])}, b.size());
    if (!isEmptyData(i)) out.insert(out.end(), b.begin() + i, b.begin() + next);
    i = next;
  }
  out.insert(out.end(), b.begin() + std::min(i, b.size()), b.end());
  return out;
}

Error decodeError(const char* what) {
  return Error(std::string("decode picture: ") + what);
}

// stb_image names an unknown chunk by the chunk's own four bytes, which can be anything: a
// control character must not reach a terminal through the log, and a zero byte cuts it short.
Error stbError() {
  const char* reason = stbi_failure_reason();
  std::string why = reason == nullptr ? "" : reason;
  for (char& c : why) {
    if (c < 0x20 || c > 0x7e) c = '?';
  }
  return decodeError(why.empty() ? "corrupt picture" : why.c_str());
}

}  // namespace

Result<Image> DecodePicture(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return decodeError("no data");
  const Format format = sniff(bytes);
  if (format == Format::Unknown) return decodeError("not a PNG or JPEG picture");
  if (format == Format::Png) {
    if (auto img = decodePlainPng(bytes)) return std::move(*img);
  }
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return decodeError("too large");
  if (format == Format::Jpeg) {
    if (const char* problem = jpegTablesProblem(bytes)) return decodeError(problem);
  }
  if (format == Format::Png && !pngChunksFit(bytes)) return decodeError("chunk runs past the end");
  std::optional<std::vector<uint8_t>> stripped;
  if (format == Format::Png && (stripped = withoutEmptyPngData(bytes))) bytes = *stripped;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());

  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return stbError();
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPixels) {
    return decodeError("picture too large");
  }
  stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
  if (px == nullptr) return stbError();

  // Premultiplied while it is copied into the image: no pass of its own.
  Image img(w, h);
  for (int y = 0; y < h; y++) premultiplyRow(px + static_cast<size_t>(y) * w * 4, img.Row(y), w);
  stbi_image_free(px);
  return img;
}

std::optional<std::pair<int, int>> PictureSize(std::span<const uint8_t> bytes) {
  if (sniff(bytes) == Format::Unknown || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    return std::nullopt;
  }
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                             static_cast<int>(bytes.size()), &w, &h, &comp)) {
    return std::nullopt;
  }
  return std::pair{w, h};
}

Result<Image> DecodePictureStretched(std::span<const uint8_t> bytes, int w, int h) {
  if (w <= 0 || h <= 0) return decodeError("no size to stretch to");
  if (sniff(bytes) == Format::Png) {
    if (auto img = decodePlainPngStretched(bytes, w, h)) return std::move(*img);
  }
  auto whole = DecodePicture(bytes);
  if (!whole) return whole.error();
  Image out(w, h);
  out.DrawImage(*whole, Geo{double(w) / whole->Width(), double(h) / whole->Height(), 0, 0});
  return out;
}

Result<std::vector<uint8_t>> EncodePng(const Image& img) {
  if (img.Empty()) return Error("encode png: empty image");
  const int w = img.Width(), h = img.Height();
  std::vector<uint8_t> straight(static_cast<size_t>(w) * h * 4);
  uint8_t* out = straight.data();
  for (int y = 0; y < h; y++) {
    const uint8_t* in = img.Row(y);
    for (int x = 0; x < w; x++, in += 4, out += 4) {
      // Straight alpha: channels brighter than alpha clip to white, invisible pixels to zero.
      const uint32_t a = in[3];
      for (int k = 0; k < 3; k++) {
        out[k] =
            a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (in[k] * 255 + a / 2) / a));
      }
      out[3] = static_cast<uint8_t>(a);
    }
  }
  std::vector<uint8_t> png;
  auto append = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    const auto* p = static_cast<const uint8_t*>(data);
    v->insert(v->end(), p, p + size);
  };
  if (!stbi_write_png_to_func(append, &png, w, h, 4, straight.data(), w * 4)) {
    return Error("encode png: could not encode");
  }
  return png;
}

std::optional<Error> WritePng(const Image& img, const std::string& path) {
  auto png = EncodePng(img);
  if (!png) return png.error();
  return WriteFileAtomic(path, *png, 0644);
}

}  // namespace tolvane
