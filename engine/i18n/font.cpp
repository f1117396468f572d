#include "engine/i18n/font.h"

#include <mutex>
#include <unordered_map>

#include "engine/core/game.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "platform/system.h"
#include "platform/text.h"

namespace tolvane {
namespace embedded {
const EmbeddedTree& engineFontTree();
}  // namespace embedded

namespace {

std::optional<Image>& fontAtlas() {
  static std::optional<Image> atlas;
  return atlas;
}

// Node-based, so references handed out stay valid as it grows.
std::unordered_map<char32_t, Image>& glyphCache() {
  static std::unordered_map<char32_t, Image> cache;
  return cache;
}

// Games on several threads (the explorer's) draw and measure with the one font.
std::mutex& fontMutex() {
  static std::mutex m;
  return m;
}

void loadFontLocked() {
  if (fontAtlas()) return;
  auto bytes = embedded::engineFontTree().Open("font.png");
  if (!bytes) Fatal("tolvane: font.png: " + bytes.error().Text());
  fontAtlas() = decodeFontAtlas(*bytes);
}

}  // namespace

Image decodeFontAtlas(std::span<const uint8_t> png) {
  auto img = DecodePicture(png);
  if (!img) Fatal("tolvane: font.png: " + img.error().Text());
  return std::move(*img);
}

void loadFont() {
  std::lock_guard<std::mutex> lock(fontMutex());
  loadFontLocked();
}

const Image& glyph(char32_t r) {
  std::lock_guard<std::mutex> lock(fontMutex());
  auto& cache = glyphCache();
  if (auto it = cache.find(r); it != cache.end()) return it->second;
  loadFontLocked();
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
  int penX = x + 1, penY = y;
  for (char32_t r : DecodeUtf8(s)) {
    if (r == U'\n') {
      penX = x + 1;
      penY += GlyphH;
      continue;
    }
    dst.DrawImage(glyph(r), Geo{1, 1, static_cast<double>(penX), static_cast<double>(penY)}, scale);
    penX += GlyphW;
  }
}

void Game::DrawText(Image& dst, const std::string& s, int x, int y, std::optional<Color> c) const {
  drawText(dst, s, x, y, c);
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
