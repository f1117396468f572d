#include "platform/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/files.h"

namespace tolvane {

namespace {

void initImageLib() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

uint8_t div255(uint32_t v) {
  return static_cast<uint8_t>((v + 127) / 255);
}

// A write-only SDL stream appending to a byte vector.
struct VectorStream {
  std::vector<uint8_t>* out;
  size_t pos = 0;
};

Sint64 vsSize(SDL_RWops* rw) {
  auto* vs = static_cast<VectorStream*>(rw->hidden.unknown.data1);
  return static_cast<Sint64>(vs->out->size());
}

Sint64 vsSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* vs = static_cast<VectorStream*>(rw->hidden.unknown.data1);
  Sint64 base = whence == RW_SEEK_SET   ? 0
                : whence == RW_SEEK_CUR ? static_cast<Sint64>(vs->pos)
                                        : static_cast<Sint64>(vs->out->size());
  Sint64 p = base + offset;
  if (p < 0) return SDL_SetError("seek before start");
  vs->pos = static_cast<size_t>(p);
  return p;
}

size_t vsRead(SDL_RWops*, void*, size_t, size_t) {
  return 0;
}

size_t vsWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t num) {
  auto* vs = static_cast<VectorStream*>(rw->hidden.unknown.data1);
  const size_t n = size * num;
  if (vs->pos + n > vs->out->size()) vs->out->resize(vs->pos + n);
  std::memcpy(vs->out->data() + vs->pos, ptr, n);
  vs->pos += n;
  return num;
}

int vsClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

}  // namespace

Result<Image> DecodePicture(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return Error("decode picture: no data");
  initImageLib();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) return Error(std::string("decode picture: ") + SDL_GetError());
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (loaded == nullptr) return Error(std::string("decode picture: ") + IMG_GetError());
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (s == nullptr) return Error(std::string("decode picture: ") + SDL_GetError());
  Image img(s->w, s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; y++) {
    const uint8_t* in = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    uint8_t* out = img.Row(y);
    for (int x = 0; x < s->w; x++, in += 4, out += 4) {
      const uint32_t a = in[3];
      out[0] = div255(in[0] * a);
      out[1] = div255(in[1] * a);
      out[2] = div255(in[2] * a);
      out[3] = static_cast<uint8_t>(a);
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return img;
}

Result<std::vector<uint8_t>> EncodePng(const Image& img) {
  if (img.Empty()) return Error("encode png: empty image");
  initImageLib();
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, img.Width(), img.Height(), 32, SDL_PIXELFORMAT_RGBA32);
  if (s == nullptr) return Error(std::string("encode png: ") + SDL_GetError());
  SDL_LockSurface(s);
  for (int y = 0; y < img.Height(); y++) {
    const uint8_t* in = img.Row(y);
    uint8_t* out = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < img.Width(); x++, in += 4, out += 4) {
      // Straight alpha: channels brighter than alpha clip to white, invisible pixels to zero.
      const uint32_t a = in[3];
      for (int k = 0; k < 3; k++) {
        out[k] =
            a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (in[k] * 255 + a / 2) / a));
      }
      out[3] = static_cast<uint8_t>(a);
    }
  }
  SDL_UnlockSurface(s);

  std::vector<uint8_t> png;
  VectorStream vs{&png};
  SDL_RWops* rw = SDL_AllocRW();
  if (rw == nullptr) {
    SDL_FreeSurface(s);
    return Error(std::string("encode png: ") + SDL_GetError());
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = vsSize;
  rw->seek = vsSeek;
  rw->read = vsRead;
  rw->write = vsWrite;
  rw->close = vsClose;
  rw->hidden.unknown.data1 = &vs;
  const int rc = IMG_SavePNG_RW(s, rw, 1);
  SDL_FreeSurface(s);
  if (rc != 0) return Error(std::string("encode png: ") + IMG_GetError());
  return png;
}

std::optional<Error> WritePng(const Image& img, const std::string& path) {
  auto png = EncodePng(img);
  if (!png) return png.error();
  return WriteFileAtomic(path, *png, 0644);
}

}  // namespace tolvane
