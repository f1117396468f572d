// Picture decoding on arbitrary bytes: an image of a sane size or an error, never a crash, a
// leak or an allocation out of proportion.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "platform/gfx/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto img = tolvane::DecodePicture(std::span<const uint8_t>(data, size));
  if (img) {
    FUZZ_CHECK(img->Width() > 0 && img->Height() > 0, "an empty picture decoded");
    // Touch every pixel, so a short buffer behind the image shows.
    uint32_t sum = 0;
    for (int y = 0; y < img->Height(); ++y) {
      for (int x = 0; x < img->Width(); ++x) sum += img->At(x, y).A;
    }
    (void)sum;
  }
  return 0;
}
