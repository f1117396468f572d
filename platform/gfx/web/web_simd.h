// The drawing operations' row loops in WebAssembly's 128-bit vectors (the browser build with
// -msimd128). Each gives exactly the pixels of the plain loops in image.cpp: the same
// premultiplied source-over, the same rounding, the same saturation.
#pragma once

#include <cstdint>

namespace tolvane::websimd {

// n pixels set to v.
void Fill(uint32_t* d, int n, uint32_t v);

// The constant colour s (0 < alpha < 255) composited over n pixels.
void BlendConst(uint32_t* d, int n, uint32_t s);

// n source pixels composited over d: consecutive from sp, or with idx the pixels sp[idx[k]].
// With scale, each source channel is first scaled by q[channel] / 255 (every q at most 255).
void DrawRow(uint32_t* d, const uint32_t* sp, const int* idx, int n, const uint32_t* q, bool scale);

}  // namespace tolvane::websimd
