// The built-in bitmap font: 6-pixel advance, 16-pixel lines.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/image.h"

namespace tolvane {

inline constexpr int GlyphW = 6;
inline constexpr int GlyphH = 16;
inline constexpr int glyphCellW = 7;
inline constexpr int glyphCols = 32;
inline constexpr int glyphNotdef = 348;

struct GlyphRange {
  char32_t First, Last;
};
// The code points the font covers; atlas cells are numbered through these ranges in order.
inline constexpr GlyphRange glyphRanges[] = {
    {0x0020, 0x007E}, {0x00A0, 0x00FF}, {0x0100, 0x017F},
    {0x2010, 0x2027}, {0x20AC, 0x20AC}, {0x2190, 0x2193},
};

// The atlas cell of r; glyphNotdef when no range holds it.
constexpr int glyphIndex(char32_t r) {
  int base = 0;
  for (const GlyphRange& g : glyphRanges) {
    if (r >= g.First && r <= g.Last) return base + static_cast<int>(r - g.First);
    base += static_cast<int>(g.Last - g.First + 1);
  }
  return glyphNotdef;
}

// Decodes the embedded atlas; fatal "tolvane: font.png: ..." when it cannot be decoded. Called
// once at program start (and by anything that draws text before that).
void loadFont();
// The atlas decoded from PNG bytes; fatal "tolvane: font.png: " + the decoder's error otherwise.
Image decodeFontAtlas(std::span<const uint8_t> png);
const Image& glyph(char32_t r);
void drawText(Image& dst, std::string_view s, int x, int y, std::optional<Color> c);
int TextWidth(std::string_view s);
std::vector<std::string> WrapText(const std::string& s, int maxPx);

}  // namespace tolvane
