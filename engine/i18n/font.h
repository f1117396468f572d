// The built-in bitmap font: 6-pixel advance, 16-pixel lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"
#include "platform/image.h"

namespace tolvane {

inline constexpr int GlyphW = 6;
inline constexpr int GlyphH = 16;
inline constexpr int glyphCellW = 7;
inline constexpr int glyphCols = 32;
inline constexpr int glyphNotdef = 348;

int glyphIndex(char32_t r);
// Decodes the embedded atlas; fatal "tolvane: font.png: ..." when it cannot be decoded. Called
// once at program start (and by anything that draws text before that).
void loadFont();
const Image& glyph(char32_t r);
void drawText(Image& dst, std::string_view s, int x, int y, std::optional<Color> c);
int TextWidth(std::string_view s);
std::vector<std::string> WrapText(const std::string& s, int maxPx);

}  // namespace tolvane
