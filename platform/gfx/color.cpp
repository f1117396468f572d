/*
 * Converts colours to and from hex text, two digits per channel in R, G, B, A order, so Parse
 * reads back what Hex prints.
 */
#include "platform/gfx/color.h"

namespace tolvane {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> Color::Parse(std::string_view hex) {
  if (hex.size() != 8) return std::nullopt;
  uint8_t ch[4];
  for (size_t i = 0; i < 4; i++) {
    int hi = hexDigit(hex[2 * i]), lo = hexDigit(hex[2 * i + 1]);
    // A single -1 from hexDigit rejects the whole string.
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

std::string Color::Hex() const {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t v : {R, G, B, A}) {
    // High digit first, as Parse expects: 143 gives 8, then 15, so "8f".
    s += digits[v >> 4];
    s += digits[v & 15];
  }
  return s;
}

}  // namespace tolvane
