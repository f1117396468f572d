#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// Four 8-bit channels, premultiplied by alpha as stored. Channels above alpha are legal and
// paint brighter (they saturate when composited).
struct Color {
  uint8_t R = 0, G = 0, B = 0, A = 0;

  // Parses "rrggbbaa" (exactly eight hex digits, either case).
  static std::optional<Color> Parse(std::string_view hex);
  // Prints "rrggbbaa" in lower case.
  std::string Hex() const;

  friend bool operator==(const Color&, const Color&) = default;
};

// Factors applied to each (premultiplied) source channel before compositing.
struct ColorScale {
  float R = 1, G = 1, B = 1, A = 1;
  friend bool operator==(const ColorScale&, const ColorScale&) = default;
};

}  // namespace tolvane
