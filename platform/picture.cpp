#include "platform/picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

// Only the PNG and JPEG decoders are compiled in, and nothing reads files: asset bytes can
// reach no other format's code.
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

uint8_t div255(uint32_t v) {
  return static_cast<uint8_t>((v + 127) / 255);
}

Error decodeError(const char* what) {
  return Error(std::string("decode picture: ") + what);
}

}  // namespace

Result<Image> DecodePicture(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return decodeError("no data");
  if (sniff(bytes) == Format::Unknown) return decodeError("not a PNG or JPEG picture");
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return decodeError("too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());

  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return decodeError(stbi_failure_reason());
  if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPixels) {
    return decodeError("picture too large");
  }
  stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
  if (px == nullptr) return decodeError(stbi_failure_reason());

  // Premultiplied while it is copied into the image: no pass of its own.
  Image img(w, h);
  const stbi_uc* in = px;
  for (int y = 0; y < h; y++) {
    uint8_t* out = img.Row(y);
    for (int x = 0; x < w; x++, in += 4, out += 4) {
      const uint32_t a = in[3];
      if (a == 255) {
        std::memcpy(out, in, 4);
        continue;
      }
      out[0] = div255(in[0] * a);
      out[1] = div255(in[1] * a);
      out[2] = div255(in[2] * a);
      out[3] = static_cast<uint8_t>(a);
    }
  }
  stbi_image_free(px);
  return img;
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
