#include "engine/i18n/font.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/gfx/picture.h"
#include "platform/sys/files.h"
#include "platform/sys/system.h"
#include "platform/sys/text.h"

namespace tolvane {
namespace embedded {
const EmbeddedTree& engineFontTree();
}  // namespace embedded

namespace {

// Written once, under the flag, then only read: games may draw text on several threads at once.
std::optional<Image>& fontAtlas() {
  static std::optional<Image> atlas;
  return atlas;
}
std::once_flag fontOnce;

// Node-based, so references handed out stay valid as it grows.
std::unordered_map<char32_t, Image>& glyphCache() {
  static std::unordered_map<char32_t, Image> cache;
  return cache;
}
std::mutex glyphCacheMutex;

// What drawing needs of one atlas cell: the rectangle round its painted pixels, at its offset
// in the cell. The pixels left out are transparent and would paint nothing.
struct inkedCell {
  Image ink;
  int dx = 0, dy = 0;
};

const std::vector<inkedCell>& inkedCells() {
  static const std::vector<inkedCell> cells = [] {
    loadFont();
    const Image& atlas = *fontAtlas();
    std::vector<inkedCell> out(static_cast<size_t>(glyphCols) * (atlas.Height() / GlyphH));
    for (size_t i = 0; i < out.size(); ++i) {
      const int cx = glyphCellW * static_cast<int>(i % glyphCols);
      const int cy = GlyphH * static_cast<int>(i / glyphCols);
      int x0 = glyphCellW, y0 = GlyphH, x1 = 0, y1 = 0;
      for (int y = 0; y < GlyphH; ++y) {
        for (int x = 0; x < glyphCellW; ++x) {
          if (atlas.At(cx + x, cy + y) == Color{0, 0, 0, 0}) continue;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x + 1);
          y1 = std::max(y1, y + 1);
        }
      }
      if (x1 > x0) out[i] = {atlas.Sub(cx + x0, cy + y0, x1 - x0, y1 - y0), x0, y0};
    }
    return out;
  }();
  return cells;
}

}  // namespace

Image decodeFontAtlas(std::span<const uint8_t> png) {
  auto img = DecodePicture(png);
  if (!img) Fatal("tolvane: font.png: " + img.error().Text());
  return std::move(*img);
}

void loadFont() {
  std::call_once(fontOnce, [] {
    auto bytes = embedded::engineFontTree().Open("font.png");
    if (!bytes) Fatal("tolvane: font.png: " + bytes.error().Text());
    fontAtlas() = decodeFontAtlas(*bytes);
  });
}

const Image& glyph(char32_t r) {
  loadFont();
  std::lock_guard lock(glyphCacheMutex);
  auto& cache = glyphCache();
  if (auto it = cache.find(r); it != cache.end()) return it->second;
  int i = glyphIndex(r);
  Image g =
      fontAtlas()->Sub(glyphCellW * (i % glyphCols), GlyphH * (i / glyphCols), glyphCellW, GlyphH);
  return cache.emplace(r, std::move(g)).first->second;
}

void drawText(Image& dst, std::string_view s, int x, int y, std::optional<Color> c) {
  if (s.empty()) return;
  Color col = c.value_or(Color{255, 255, 255, 255});
  // The colour is already premultiplied; scaling white by it reproduces it exactly.
  ColorScale scale{col.R / 255.0f, col.G / 255.0f, col.B / 255.0f, col.A / 255.0f};
  // Each glyph is an unscaled copy at a whole pixel of just its painted part: the same pixels
  // as the whole cell drawn through glyph(r), without the per-code-point cache.
  const std::vector<inkedCell>& cells = inkedCells();
  int penX = x + 1, penY = y;
  for (char32_t r : DecodeUtf8(s)) {
    if (r == U'\n') {
      penX = x + 1;
      penY += GlyphH;
      continue;
    }
    const inkedCell& cell = cells[glyphIndex(r)];
    if (!cell.ink.Empty()) {
      dst.DrawImage(
          cell.ink,
          Geo{1, 1, static_cast<double>(penX + cell.dx), static_cast<double>(penY + cell.dy)},
          scale);
    }
    penX += GlyphW;
  }
}

int TextWidth(std::string_view s) {
  return static_cast<int>(CodePointCount(s)) * GlyphW;
}

std::vector<std::string> WrapText(const std::string& s, int maxPx) {
  if (maxPx <= GlyphW || TextWidth(s) <= maxPx) return {s};
  std::vector<std::string> out;
  std::string line, word;
  auto finishWord = [&] {
    if (word.empty()) return;
    if (line.empty()) {
      line = word;
    } else {
      std::string joined = line + " " + word;
      if (TextWidth(joined) > maxPx) {
        out.push_back(std::move(line));
        line = word;
      } else {
        line = std::move(joined);
      }
    }
    word.clear();
  };
  auto finishLine = [&] {
    if (line.empty()) return;
    out.push_back(std::move(line));
    line.clear();
  };
  // Space and line break are single bytes that never occur inside a multi-byte sequence, so
  // scanning bytes keeps every other byte (invalid ones too) exactly as given.
  for (char b : s) {
    if (b == '\n') {
      finishWord();
      finishLine();
    } else if (b == ' ') {
      finishWord();
    } else {
      word.push_back(b);
    }
  }
  finishWord();
  finishLine();
  if (out.empty()) return {s};
  return out;
}

}  // namespace tolvane
