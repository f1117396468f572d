#include "platform/gfx/web/web_simd.h"

#include <wasm_simd128.h>

namespace tolvane::websimd {

namespace {

// div255(x) = (x + 127) / 255 on 16-bit lanes: with t = x + 128, (t + (t >> 8)) >> 8, exact for
// x up to 255 * 255, and no lane overflows.
inline v128_t div255(v128_t x) {
  const v128_t t = wasm_i16x8_add(x, wasm_i16x8_splat(128));
  return wasm_u16x8_shr(wasm_i16x8_add(t, wasm_u16x8_shr(t, 8)), 8);
}

// Two pixels' channels in 16-bit lanes: each pixel's alpha in all four of its lanes.
inline v128_t alphas(v128_t px16) {
  return wasm_i16x8_shuffle(px16, px16, 3, 3, 3, 3, 7, 7, 7, 7);
}

// src (already in 16-bit lanes) over two destination pixels in 16-bit lanes, before narrowing.
inline v128_t over16(v128_t s, v128_t d, v128_t inv) {
  return wasm_i16x8_add(div255(wasm_i16x8_mul(d, inv)), s);
}

// Four source pixels over four destination pixels; the narrowing saturates each channel at 255.
template <bool Scale>
inline v128_t blend4(v128_t sv, v128_t dv, v128_t qv) {
  v128_t slo = wasm_u16x8_extend_low_u8x16(sv), shi = wasm_u16x8_extend_high_u8x16(sv);
  if constexpr (Scale) {
    slo = div255(wasm_i16x8_mul(slo, qv));
    shi = div255(wasm_i16x8_mul(shi, qv));
  }
  const v128_t full = wasm_i16x8_splat(255);
  const v128_t lo = over16(slo, wasm_u16x8_extend_low_u8x16(dv), wasm_i16x8_sub(full, alphas(slo)));
  const v128_t hi =
      over16(shi, wasm_u16x8_extend_high_u8x16(dv), wasm_i16x8_sub(full, alphas(shi)));
  return wasm_u8x16_narrow_i16x8(lo, hi);
}

template <bool Gather>
inline v128_t load4(const uint32_t* sp, const int* idx) {
  if constexpr (Gather) {
    return wasm_u32x4_make(sp[idx[0]], sp[idx[1]], sp[idx[2]], sp[idx[3]]);
  } else {
    return wasm_v128_load(sp);
  }
}

template <bool Gather, bool Scale>
void drawRow(uint32_t* d, const uint32_t* sp, const int* idx, int n, const uint32_t* q) {
  const v128_t qv = wasm_u16x8_make(q[0], q[1], q[2], q[3], q[0], q[1], q[2], q[3]);
  const v128_t alpha = wasm_u32x4_splat(0xff000000u);
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    const v128_t sv = load4<Gather>(Gather ? sp : sp + k, idx + k);
    if constexpr (!Scale) {
      // Opaque source, the common case: the source itself.
      if (wasm_i32x4_all_true(wasm_i32x4_eq(wasm_v128_and(sv, alpha), alpha))) {
        wasm_v128_store(d + k, sv);
        continue;
      }
    }
    if (!wasm_v128_any_true(sv)) continue;  // all transparent
    wasm_v128_store(d + k, blend4<Scale>(sv, wasm_v128_load(d + k), qv));
  }
  if (k < n) {
    // The last pixels through a group of four; the unused lanes are transparent.
    uint32_t s[4] = {}, t[4] = {};
    const int rest = n - k;
    for (int i = 0; i < rest; i++) {
      s[i] = Gather ? sp[idx[k + i]] : sp[k + i];
      t[i] = d[k + i];
    }
    wasm_v128_store(t, blend4<Scale>(wasm_v128_load(s), wasm_v128_load(t), qv));
    for (int i = 0; i < rest; i++) d[k + i] = t[i];
  }
}

}  // namespace

void Fill(uint32_t* d, int n, uint32_t v) {
  const v128_t pat = wasm_u32x4_splat(v);
  int i = 0;
  for (; i + 4 <= n; i += 4) wasm_v128_store(d + i, pat);
  for (; i < n; i++) d[i] = v;
}

void BlendConst(uint32_t* d, int n, uint32_t s) {
  const v128_t src = wasm_u16x8_extend_low_u8x16(wasm_u32x4_splat(s));
  const v128_t inv = wasm_i16x8_sub(wasm_i16x8_splat(255), alphas(src));
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    const v128_t dv = wasm_v128_load(d + k);
    const v128_t lo = over16(src, wasm_u16x8_extend_low_u8x16(dv), inv);
    const v128_t hi = over16(src, wasm_u16x8_extend_high_u8x16(dv), inv);
    wasm_v128_store(d + k, wasm_u8x16_narrow_i16x8(lo, hi));
  }
  if (k < n) {
    uint32_t t[4] = {};
    const int rest = n - k;
    for (int i = 0; i < rest; i++) t[i] = d[k + i];
    const v128_t dv = wasm_v128_load(t);
    const v128_t lo = over16(src, wasm_u16x8_extend_low_u8x16(dv), inv);
    const v128_t hi = over16(src, wasm_u16x8_extend_high_u8x16(dv), inv);
    wasm_v128_store(t, wasm_u8x16_narrow_i16x8(lo, hi));
    for (int i = 0; i < rest; i++) d[k + i] = t[i];
  }
}

void DrawRow(uint32_t* d, const uint32_t* sp, const int* idx, int n, const uint32_t* q,
             bool scale) {
  if (idx) {
    scale ? drawRow<true, true>(d, sp, idx, n, q) : drawRow<true, false>(d, sp, idx, n, q);
  } else {
    scale ? drawRow<false, true>(d, sp, nullptr, n, q)
          : drawRow<false, false>(d, sp, nullptr, n, q);
  }
}

}  // namespace tolvane::websimd
