/*
 * Checks the path from text to pixels: code points map to cells, cells become cached glyph images,
 * and drawText places and tints them. Expected pictures are built from glyph() itself, so the
 * drawing tests judge position and colour rather than letter shapes. The measuring and wrapping
 * tests rest on the same metrics: each code point, even an invalid byte, is 6 pixels wide, and a
 * line break moves the text down 16 pixels.
 */
#include "engine/i18n/font.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/game.h"

namespace tolvane {
namespace {

using ::testing::ElementsAreArray;

const Color kWhite{255, 255, 255, 255};
const Color kClear{};

// The ranges are packed one after another. U+0020 to U+007E fill cells 0 to 94, so U+00A0 gets 95
// rather than an offset from its code, and the last arrow, U+2193, ends at 347. Everything
// unmapped shares cell 348.
TEST(GlyphIndex, RangeBoundariesAndUnmapped) {
  struct Case {
    char32_t r;
    int want;
  } cases[] = {
      {0x0020, 0},
      {0x0041, 33},
      {0x007E, 94},
      {0x00A0, 95},
      {0x00FF, 190},
      {0x0100, 191},
      {0x017F, 318},
      {0x2010, 319},
      {0x2027, 342},
      {0x20AC, 343},
      {0x2190, 344},
      {0x2193, 347},
      // Just outside each range, and characters the font does not carry.
      {0x001F, 348},
      {0x007F, 348},
      {0x009F, 348},
      {0x0180, 348},
      {0x200F, 348},
      {0x2028, 348},
      {0x20AB, 348},
      {0x20AD, 348},
      {0x218F, 348},
      {0x2194, 348},
      {0xFFFD, 348},
      {0x0009, 348},
      {0x000A, 348},
      {0x0000, 348},
      {0x10FFFF, 348},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glyphIndex(c.r), c.want) << std::hex << "U+" << static_cast<uint32_t>(c.r);
  }
}

TEST(Glyph, IsTheCellOfTheAtlasAndIsCached) {
  const Image& a = glyph(U'A');
  EXPECT_EQ(a.Width(), glyphCellW);
  EXPECT_EQ(a.Height(), GlyphH);
  // The same address means the second call returned the cached image instead of cutting a new one.
  EXPECT_EQ(&glyph(U'A'), &a);
  EXPECT_EQ(glyph(U'A').PixelsId(), glyph(U'ő').PixelsId());  // views of the one atlas
  // Unmapped code points get their own entries, all showing the replacement cell.
  const Image& tab = glyph(U'\t');
  const Image& cr = glyph(U'\r');
  EXPECT_NE(&tab, &cr);
  for (int y = 0; y < GlyphH; ++y) {
    for (int x = 0; x < glyphCellW; ++x) EXPECT_EQ(tab.At(x, y), cr.At(x, y));
  }
}

// The pixels of one glyph cell as they would land on a transparent target.
std::vector<std::pair<int, int>> bodyPixels(char32_t r, int ox, int oy) {
  // ox and oy are the cell's corner, so callers add the one-pixel offset of drawText themselves.
  // Shadows are skipped, leaving just the opaque white pixels.
  std::vector<std::pair<int, int>> out;
  const Image& g = glyph(r);
  for (int y = 0; y < GlyphH; ++y) {
    for (int x = 0; x < glyphCellW; ++x) {
      if (g.At(x, y) == kWhite) out.push_back({ox + x, oy + y});
    }
  }
  return out;
}

std::vector<std::pair<int, int>> whitePixels(const Image& img) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      if (img.At(x, y) == kWhite) out.push_back({x, y});
    }
  }
  // The matcher compares in order, and the scan goes row by row while pairs sort by x first, so
  // both sides must be sorted the same way.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::pair<int, int>> sorted(std::vector<std::pair<int, int>> a,
                                        const std::vector<std::pair<int, int>>& b) {
  // Duplicates are kept, which does no harm because neighbouring bodies are 6 columns wide and 6
  // pixels apart, and so cannot overlap.
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

TEST(DrawText, SingleGlyphLandsOnePixelRightOfX) {
  Image dst(40, 50);
  drawText(dst, "A", 10, 20, std::nullopt);
  const Image& g = glyph(U'A');
  for (int y = 0; y < dst.Height(); ++y) {
    for (int x = 0; x < dst.Width(); ++x) {
      // For x = 10 the cell starts at 11. The whole target is compared, so a stray pixel outside
      // the cell fails too.
      bool inCell = x >= 11 && x < 11 + glyphCellW && y >= 20 && y < 20 + GlyphH;
      EXPECT_EQ(dst.At(x, y), inCell ? g.At(x - 11, y - 20) : kClear) << x << "," << y;
    }
  }
}

TEST(DrawText, CellPositionsAndLineBreak) {
  // Text starts at (10,20), which puts the first cell at x = 11. The next cell is at 11 + 6 = 17,
  // one after a space at 23, and two line breaks lead to row 20 + 32 = 52.
  struct Case {
    std::string s;
    std::vector<std::pair<int, int>> want;
  } cases[] = {
      {"AB", sorted(bodyPixels(U'A', 11, 20), bodyPixels(U'B', 17, 20))},
      {"A\nB", sorted(bodyPixels(U'A', 11, 20), bodyPixels(U'B', 11, 36))},
      // A space still advances; a trailing line break draws nothing.
      {"A B\n", sorted(bodyPixels(U'A', 11, 20), bodyPixels(U'B', 23, 20))},
      {"\n\nő", sorted({}, bodyPixels(U'ő', 11, 52))},
      {"", {}},
  };
  for (const Case& c : cases) {
    Image dst(60, 80);
    drawText(dst, c.s, 10, 20, std::nullopt);
    EXPECT_THAT(whitePixels(dst), ElementsAreArray(c.want)) << "text " << c.s;
  }
}

TEST(DrawText, TintGivesBodiesTheColourAndScalesShadowAlpha) {
  const Image& g = glyph(U'W');
  for (Color c : {Color{200, 100, 50, 255}, Color{60, 30, 0, 128}, Color{0, 0, 0, 0}}) {
    Image dst(20, 20);
    drawText(dst, "W", 0, 0, c);
    // The counts prove that the glyph had both kinds of pixel, so neither colour check was passed
    // over.
    int bodies = 0, shadows = 0;
    for (int y = 0; y < GlyphH; ++y) {
      for (int x = 0; x < glyphCellW; ++x) {
        Color src = g.At(x, y);
        Color got = dst.At(x + 1, y);
        if (src == kWhite) {
          ++bodies;
          EXPECT_EQ(got, c) << x << "," << y;
        } else if (src.A == 128) {
          ++shadows;
          // Shadows stay black and take their alpha from the tint: with alpha 128, 128 * 128 / 255
          // is about 64.25, which rounds to 64.
          uint8_t a = static_cast<uint8_t>(std::lround(128.0 * c.A / 255.0));
          EXPECT_EQ(got, (Color{0, 0, 0, a})) << x << "," << y;
        } else {
          EXPECT_EQ(got, kClear);
        }
      }
    }
    EXPECT_GT(bodies, 0);
    EXPECT_GT(shadows, 0);
  }
}

TEST(DrawText, GameEntryPointDrawsTheSame) {
  Image a(40, 40), b(40, 40);
  drawText(a, "Kő\nű", 3, 4, Color{10, 20, 30, 255});
  Game game;  // text drawing needs nothing of the game's content
  game.DrawText(b, "Kő\nű", 3, 4, Color{10, 20, 30, 255});
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) EXPECT_EQ(a.At(x, y), b.At(x, y));
  }
}

TEST(DrawText, InvalidByteAndControlCharactersShowTheReplacementGlyph) {
  // U+10FFFF has no cell of its own, so it stands for the replacement glyph. In the list below,
  // "\xc3" is a UTF-8 lead byte with nothing after it.
  const Image& notdef = glyph(0x10FFFF);
  for (std::string s :
       {std::string("\xff"), std::string("\t"), std::string("\r"), std::string("\xc3")}) {
    Image dst(20, 20);
    drawText(dst, s, 0, 0, std::nullopt);
    for (int y = 0; y < GlyphH; ++y) {
      for (int x = 0; x < glyphCellW; ++x) EXPECT_EQ(dst.At(x + 1, y), notdef.At(x, y));
    }
  }
  // The outline itself, so the comparison above cannot pass against an empty cell.
  EXPECT_EQ(notdef.At(1, 3), kWhite);
  EXPECT_EQ(notdef.At(4, 12), kWhite);
  EXPECT_EQ(notdef.At(2, 5), kClear);
  // An invalid byte is one code point: the letter after it sits one advance further on.
  Image dst(30, 20);
  // The literal is split because a hex escape takes in all hex digits that follow, and A is one.
  drawText(dst,
           "\xff"
           "A",
           0, 0, std::nullopt);
  auto want = sorted(bodyPixels(0x10FFFF, 1, 0), bodyPixels(U'A', 7, 0));
  EXPECT_THAT(whitePixels(dst), ElementsAreArray(want));
}

TEST(LoadFontDeathTest, UndecodableAtlasIsFatal) {
  const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  // The call ends the process, so it runs in a child whose exit code and error output are matched.
  EXPECT_EXIT(decodeFontAtlas(junk), ::testing::ExitedWithCode(1), "tolvane: font.png: .+");
}

TEST(TextWidth, CountsCodePoints) {
  // Width counts code points, not bytes: the five bytes of "Nézd" are four code points, so 24
  // pixels. A line break counts as one as well.
  EXPECT_EQ(TextWidth("Nézd"), 24);
  EXPECT_EQ(TextWidth(""), 0);
  EXPECT_EQ(TextWidth("a\nb"), 18);
  EXPECT_EQ(TextWidth("\xff\xfe"), 12);
  EXPECT_EQ(TextWidth("€→"), 12);
}

TEST(WrapText, Cases) {
  using Lines = std::vector<std::string>;
  // At 6 pixels a character, a limit of 54 holds nine: "egy ketto" just fits, while "harom negy"
  // needs ten and is split. Text that is too wide is rebuilt from its words, so runs of spaces
  // shrink to one and blank lines vanish. Text without words, or with a limit of 6 or less, comes
  // back whole.
  struct Case {
    std::string s;
    int maxPx;
    Lines want;
  } cases[] = {
      {"Hagyj békén.", 30, {"Hagyj", "békén."}},
      {"ab  cd", 30, {"ab cd"}},
      {"a\n\nb", 12, {"a", "b"}},
      {"      ", 30, {"      "}},
      {"", 100, {""}},
      {"any long text at all", 6, {"any long text at all"}},
      {"any long text at all", 0, {"any long text at all"}},
      // Short enough: returned whole, line breaks and spaces included.
      {" a\nb ", 30, {" a\nb "}},
      {"egy ketto harom negy", 54, {"egy ketto", "harom", "negy"}},
      {"  lead and trail  ", 60, {"lead and", "trail"}},
      // An over-wide word stands alone and is never split.
      {"a hosszúszóóóó b", 30, {"a", "hosszúszóóóó", "b"}},
      // Tabs belong to words; a line break always ends the line.
      {"a\tb c\nd e f", 30, {"a\tb c", "d e f"}},
      {"\n\n\n\n\n\n", 12, {"\n\n\n\n\n\n"}},
      // Invalid bytes are kept as they are.
      {"\xff\xfe \xfd\xfc\xfb", 18, {"\xff\xfe", "\xfd\xfc\xfb"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.s, c.maxPx), c.want) << "\"" << c.s << "\" at " << c.maxPx;
  }
}

}  // namespace
}  // namespace tolvane
