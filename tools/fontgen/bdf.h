// A reader for the parts of BDF bitmap fonts the font generator needs: each glyph's encoding and
// its pixels placed in the font's bounding box.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fontgen {

struct BdfGlyph {
  int Encoding = -1;
  // Pixels of the font bounding box, row-major from the top-left; true where inked. Ink that
  // falls outside the box is counted in Outside rather than dropped silently.
  std::vector<bool> Ink;
  int Outside = 0;
};

struct BdfFont {
  int BoxW = 0, BoxH = 0, BoxX = 0, BoxY = 0;  // FONTBOUNDINGBOX
  std::map<int, BdfGlyph> Glyphs;              // by encoding
  bool at(const BdfGlyph& g, int x, int y) const { return g.Ink[y * BoxW + x]; }
};

inline int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses BDF text; an error message on malformed input.
inline std::optional<std::string> ParseBdf(const std::string& text, BdfFont& font) {
  std::istringstream in(text);
  std::string line;
  bool haveBox = false;
  BdfGlyph cur;
  int bbw = 0, bbh = 0, bbx = 0, bby = 0;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    return std::optional<std::string>("line " + std::to_string(lineNo) + ": " + what);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::string key;
    ls >> key;
    if (key == "FONTBOUNDINGBOX") {
      if (!(ls >> font.BoxW >> font.BoxH >> font.BoxX >> font.BoxY) || font.BoxW <= 0 ||
          font.BoxH <= 0)
        return fail("bad FONTBOUNDINGBOX");
      haveBox = true;
    } else if (key == "STARTCHAR") {
      if (!haveBox) return fail("STARTCHAR before FONTBOUNDINGBOX");
      cur = BdfGlyph{};
      cur.Ink.assign(font.BoxW * font.BoxH, false);
      bbw = bbh = bbx = bby = 0;
    } else if (key == "ENCODING") {
      if (!(ls >> cur.Encoding)) return fail("bad ENCODING");
    } else if (key == "BBX") {
      if (!(ls >> bbw >> bbh >> bbx >> bby) || bbw < 0 || bbh < 0) return fail("bad BBX");
    } else if (key == "BITMAP") {
      int bytesPerRow = (bbw + 7) / 8;
      // Row 0 of the box is the font's top; the glyph's rows stack up from its bottom offset.
      int ascent = font.BoxH + font.BoxY;
      for (int j = 0; j < bbh; ++j) {
        ++lineNo;
        if (!std::getline(in, line)) return fail("bitmap cut short");
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (static_cast<int>(line.size()) < bytesPerRow * 2) return fail("bitmap row too short");
        for (int i = 0; i < bbw; ++i) {
          int nibble = hexDigit(line[i / 4]);
          if (nibble < 0) return fail("bad bitmap digit");
          if (!(nibble & (8 >> (i % 4)))) continue;
          int x = bbx - font.BoxX + i;
          int yUp = bby + (bbh - 1 - j);  // 0 is the row standing on the baseline
          int y = ascent - 1 - yUp;
          if (x < 0 || x >= font.BoxW || y < 0 || y >= font.BoxH) {
            ++cur.Outside;
          } else {
            cur.Ink[y * font.BoxW + x] = true;
          }
        }
      }
    } else if (key == "ENDCHAR") {
      if (cur.Encoding >= 0) font.Glyphs[cur.Encoding] = cur;
    }
  }
  if (!haveBox) return std::optional<std::string>("no FONTBOUNDINGBOX");
  return std::nullopt;
}

}  // namespace fontgen
