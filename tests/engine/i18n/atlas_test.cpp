// Checks of the committed font picture: its format, the layout of bodies and shadows in the cells,
// and that each cell holds the font glyph of its code point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/i18n/font.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"
#include "tools/fontgen/bdf.h"

namespace tolvane {
namespace {

// The picture uses three exact colours: opaque white bodies, half-transparent black shadows and
// fully clear pixels.
const Color kBody{255, 255, 255, 255};
const Color kShadow{0, 0, 0, 128};
const Color kClear{};
constexpr int kCells = 352;

// A failed read gives an empty vector after a non-fatal failure, so callers have to check the size
// or let the decoder reject it.
std::vector<uint8_t> atlasBytes() {
  auto bytes = ReadFile(std::string(TOLVANE_SOURCE_DIR) + "/engine/i18n/font.png");
  EXPECT_TRUE(bytes.ok()) << bytes.error().Text();
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// Decoded once, on first use, and shared by all cell lookups. A failed decode is kept as an empty
// image and reported on that first call alone.
const Image& atlas() {
  static const Image img = [] {
    auto decoded = DecodePicture(atlasBytes());
    EXPECT_TRUE(decoded.ok()) << decoded.error().Text();
    return decoded ? *decoded : Image();
  }();
  return img;
}

// Cells run left to right, then down: the remainder by glyphCols gives the column and the quotient
// the row.
Color cellAt(int cell, int x, int y) {
  return atlas().At(glyphCellW * (cell % glyphCols) + x, GlyphH * (cell / glyphCols) + y);
}

// The lower bounds matter because callers ask for the pixel up and to the left. At x = 0 that
// would otherwise read the last column of the neighbouring cell, or fall outside the picture.
bool isBody(int cell, int x, int y) {
  return x >= 0 && y >= 0 && cellAt(cell, x, y) == kBody;
}

TEST(Atlas, IsAn8BitRgbaPngOfTheGridSize) {
  std::vector<uint8_t> png = atlasBytes();
  // The signature takes 8 bytes and the IHDR chunk 25, so 33 bytes cover every fixed offset read
  // below.
  ASSERT_GE(png.size(), 33u);
  const uint8_t sig[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(sig, sig + 8, png.begin()));
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  // PNG stores integers with the high byte first. Widening each byte before the shift keeps a set
  // top bit out of signed arithmetic.
  auto be32 = [&](size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
           uint32_t(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 224u);
  EXPECT_EQ(be32(20), 176u);
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 6);  // RGBA
  EXPECT_EQ(png[28], 0);  // not interlaced
  EXPECT_EQ(atlas().Width(), 224);
  EXPECT_EQ(atlas().Height(), 176);
}

TEST(Atlas, BodiesAndShadowsKeepTheirPlaces) {
  ASSERT_FALSE(atlas().Empty());
  for (int cell = 0; cell < kCells; ++cell) {
    int body = 0;
    for (int y = 0; y < GlyphH; ++y) {
      for (int x = 0; x < glyphCellW; ++x) {
        Color c = cellAt(cell, x, y);
        SCOPED_TRACE("cell " + std::to_string(cell) + " (" + std::to_string(x) + "," +
                     std::to_string(y) + ")");
        ASSERT_TRUE(c == kBody || c == kShadow || c == kClear);
        if (c == kBody) {
          ++body;
          // Keeping bodies to columns 0 to 5 and rows 1 to 13 leaves room for the shadow, which
          // falls one pixel right and down, as far as column 6 and row 14.
          EXPECT_TRUE(x <= 5 && y >= 1 && y <= 13);
        }
        // The expected shadow is worked out from the bodies: a body at (2,5) requires a shadow at
        // (3,6) unless that pixel is body too. The replacement cell has no shadow.
        bool shadow = cell != glyphNotdef && c != kBody && isBody(cell, x - 1, y - 1);
        EXPECT_EQ(c == kShadow, shadow);
      }
    }
    // Both kinds of space and the spare cells after the replacement glyph must be blank. A blank
    // cell anywhere else means a lost glyph.
    bool empty = cell == glyphIndex(U' ') || cell == glyphIndex(0xA0) || cell > glyphNotdef;
    EXPECT_EQ(body == 0, empty) << "cell " << cell;
  }
}

TEST(Atlas, ReplacementGlyphIsAHollowOutline) {
  for (int y = 0; y < GlyphH; ++y) {
    for (int x = 0; x < glyphCellW; ++x) {
      bool inside = x >= 1 && x <= 4 && y >= 3 && y <= 12;
      bool edge = inside && (x == 1 || x == 4 || y == 3 || y == 12);
      EXPECT_EQ(cellAt(glyphNotdef, x, y), edge ? kBody : kClear) << x << "," << y;
    }
  }
}

// First and last body row of the glyph for r.
std::pair<int, int> rows(char32_t r) {
  // Stays at -1, -1 for a glyph without body pixels. Rows are scanned downwards, so first is set
  // once and last keeps moving.
  int first = -1, last = -1;
  for (int y = 0; y < GlyphH; ++y) {
    for (int x = 0; x < glyphCellW; ++x) {
      if (isBody(glyphIndex(r), x, y)) {
        if (first < 0) first = y;
        last = y;
      }
    }
  }
  return {first, last};
}

TEST(Atlas, LettersSitOnTheBaseline) {
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (c == 'Q') continue;  // its tail dips below the baseline
    EXPECT_EQ(rows(c), std::make_pair(3, 11)) << c;
  }
  for (char c : std::string("acemnorsuvwxz")) EXPECT_EQ(rows(c), std::make_pair(6, 11)) << c;
  for (char c : std::string("gpqy")) EXPECT_EQ(rows(c), std::make_pair(6, 13)) << c;
  for (char c : std::string("bdfhklt")) EXPECT_EQ(rows(c).second, 11) << c;
  // Accents sit above the letter without leaving the body rows.
  for (char32_t c : {U'Á', U'Ő', U'Ű', U'É'}) {
    // Capitals start at row 3, so an accent has to reach row 1 or 2.
    EXPECT_GE(rows(c).first, 1);
    EXPECT_LT(rows(c).first, 3);
    EXPECT_EQ(rows(c).second, 11);
  }
}

// Each cell carries the glyph of its own code point from the font the picture was made from.
TEST(Atlas, CellsHoldTheFontGlyphsInOrder) {
  auto bdf = ReadFile(std::string(TOLVANE_SOURCE_DIR) + "/tools/fontgen/6x13.bdf");
  ASSERT_TRUE(bdf.ok()) << bdf.error().Text();
  fontgen::BdfFont font;
  auto err = fontgen::ParseBdf(std::string(bdf->begin(), bdf->end()), font);
  ASSERT_FALSE(err.has_value()) << *err;
  ASSERT_EQ(font.BoxW, 6);
  ASSERT_EQ(font.BoxH, 13);
  int checked = 0;
  for (const GlyphRange& range : glyphRanges) {
    for (char32_t r = range.First; r <= range.Last; ++r) {
      auto it = font.Glyphs.find(static_cast<int>(r));
      ASSERT_NE(it, font.Glyphs.end()) << std::hex << static_cast<uint32_t>(r);
      const Image& g = glyph(r);  // through the embedded copy the engine draws with
      for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 6; ++x) {
          // The font box is 13 rows high and sits one row below the cell's top, so font row 0 is
          // compared with cell row 1 and row 12 with row 13. Shadow pixels count as unset here.
          ASSERT_EQ(g.At(x, y + 1) == kBody, font.at(it->second, x, y))
              << "U+" << std::hex << static_cast<uint32_t>(r) << std::dec << " (" << x << ","
              << y + 1 << ")";
        }
      }
      ++checked;
    }
  }
  // Cells are numbered without gaps, so the count of mapped code points is also the index of the
  // replacement cell.
  EXPECT_EQ(checked, glyphNotdef);
}

}  // namespace
}  // namespace tolvane
