// Builds the engine's font atlas from a BDF font and checks the atlas layout before writing it.
//
//   fontgen <font.bdf> <font.png>          build, check and write the atlas
//   fontgen --subset <in.bdf> <out.bdf>    keep only the glyphs the atlas uses
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/i18n/font.h"
#include "platform/gfx/picture.h"
#include "platform/sys/files.h"
#include "tools/fontgen/bdf.h"

namespace {

using tolvane::Color;
using tolvane::Image;

// Together with the sizes noted below, 11 rows mean 32 columns (352 / 11) of cells 7 pixels wide
// (224 / 32) and 16 high (176 / 11).
constexpr int kAtlasRows = 11;
constexpr int kAtlasW = tolvane::glyphCellW * tolvane::glyphCols;  // 224
constexpr int kAtlasH = tolvane::GlyphH * kAtlasRows;              // 176
constexpr int kCells = tolvane::glyphCols * kAtlasRows;            // 352

// Where the font's 13 rows go in a cell, and the limits bodies must keep so that shadows stay
// inside the cell.
constexpr int kFirstRow = 1;
// Cell row of the pixels standing on the baseline: the font has 11 rows above it, and starting at
// row 1 they fill rows 1 to 11.
constexpr int kBaseline = 11;
// Bodies use columns 0 to 5 and rows 1 to 13. Their shadows therefore reach column 6 and row 14 at
// most, within a 7 by 16 cell.
constexpr int kBodyCols = 6, kBodyLastRow = 13;

// Body pixels are recognised by exact equality with this colour in the shadow pass and the checks,
// so it serves as a marker as well as a colour.
const Color kBody{255, 255, 255, 255};
const Color kShadow{0, 0, 0, 128};
const Color kClear{0, 0, 0, 0};

// The order matters: build gives the code point at position n to cell n, and the checks find
// letters through glyphIndex, so both must agree.
std::vector<char32_t> coveredCodePoints() {
  std::vector<char32_t> cps;
  for (const auto& r : tolvane::glyphRanges) {
    for (char32_t c = r.First; c <= r.Last; ++c) cps.push_back(c);
  }
  return cps;
}

// Cells run left to right, then down. Cell 33 is in column 1 of row 1, so its corner is at x 7, y
// 16.
int cellX(int i) {
  return tolvane::glyphCellW * (i % tolvane::glyphCols);
}
int cellY(int i) {
  return tolvane::GlyphH * (i / tolvane::glyphCols);
}

// Prints its own error, so callers only have to return a failing status.
bool readText(const std::string& path, std::string& out) {
  auto bytes = tolvane::ReadFile(path);
  if (!bytes) {
    std::fprintf(stderr, "fontgen: %s\n", bytes.error().Text().c_str());
    return false;
  }
  out.assign(bytes->begin(), bytes->end());
  return true;
}

bool writeBytes(const std::string& path, const std::string& data) {
  std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  if (auto err = tolvane::WriteFileAtomic(path, span, 0644)) {
    std::fprintf(stderr, "fontgen: %s\n", err->Text().c_str());
    return false;
  }
  return true;
}

// Copies the header and the glyphs of the covered code points, in the font's own order.
int subset(const std::string& inPath, const std::string& outPath) {
  std::string text;
  if (!readText(inPath, text)) return 1;
  std::set<int> wanted;
  // A set, so a code point covered by two ranges counts once in the final comparison.
  for (char32_t c : coveredCodePoints()) wanted.insert(static_cast<int>(c));

  std::istringstream in(text);
  std::string line, header, glyphs, block;
  int kept = 0, encoding = -1;
  bool inChar = false, seenChars = false;
  while (std::getline(in, line)) {
    if (line.rfind("STARTCHAR", 0) == 0) {
      inChar = true;
      block.clear();
      // Reset for each glyph, so a block without an ENCODING line can't inherit the previous
      // glyph's number.
      encoding = -1;
    }
    if (inChar) {
      // The encoding comes after STARTCHAR, so the block is held back until ENDCHAR, when it is
      // known whether the glyph is wanted.
      block += line + "\n";
      if (line.rfind("ENCODING", 0) == 0) encoding = std::atoi(line.c_str() + 8);
      if (line.rfind("ENDCHAR", 0) == 0) {
        inChar = false;
        if (wanted.count(encoding)) {
          glyphs += block;
          ++kept;
        }
      }
    } else if (line.rfind("CHARS ", 0) == 0) {
      // The old count is dropped, as a new one is written once the kept glyphs are known. From
      // here on, lines outside glyphs, such as the old ENDFONT, are dropped too.
      seenChars = true;
    } else if (!seenChars) {
      header += line + "\n";
      if (line.rfind("STARTFONT", 0) == 0) {
        header += "COMMENT The glyphs of the engine's font atlas, kept by fontgen --subset.\n";
      }
    }
  }
  std::string out = header + "CHARS " + std::to_string(kept) + "\n" + glyphs + "ENDFONT\n";
  if (!writeBytes(outPath, out)) return 1;
  std::printf("fontgen: kept %d of %zu glyphs\n", kept, wanted.size());
  // The output has been written by now even if glyphs are missing; the status and the printed
  // counts reveal it.
  return kept == static_cast<int>(wanted.size()) ? 0 : 1;
}

// Draws a hollow box 4 pixels wide and 10 high. checkAtlas repeats these limits, so a change here
// needs the same change there.
void drawNotdef(Image& atlas) {
  int x0 = cellX(tolvane::glyphNotdef), y0 = cellY(tolvane::glyphNotdef);
  for (int y = 3; y <= 12; ++y) {
    for (int x = 1; x <= 4; ++x) {
      if (y == 3 || y == 12 || x == 1 || x == 4) atlas.Set(x0 + x, y0 + y, kBody);
    }
  }
}

// Shadow one pixel right and down of every body pixel that does not land on body.
void addShadows(Image& atlas, int cell) {
  int x0 = cellX(cell), y0 = cellY(cell);
  // Starting at row and column 1 keeps the up-left neighbour inside the cell. Only body pixels
  // cast a shadow, so one just written never casts another: body at (2,5) darkens (3,6) unless
  // that is body too.
  for (int y = tolvane::GlyphH - 1; y >= 1; --y) {
    for (int x = tolvane::glyphCellW - 1; x >= 1; --x) {
      if (atlas.At(x0 + x, y0 + y) == kBody) continue;
      if (atlas.At(x0 + x - 1, y0 + y - 1) == kBody) atlas.Set(x0 + x, y0 + y, kShadow);
    }
  }
}

// Gathers the faults rather than stopping at the first, so one run shows everything wrong with a
// font.
struct Checker {
  std::vector<std::string> errors;
  void fail(int cell, const std::string& what) {
    errors.push_back("cell " + std::to_string(cell) + ": " + what);
  }
};

// The inked rows of a cell's body: first and last, -1 when empty.
std::pair<int, int> bodyRows(const Image& atlas, int cell) {
  int first = -1, last = -1;
  for (int y = 0; y < tolvane::GlyphH; ++y) {
    for (int x = 0; x < tolvane::glyphCellW; ++x) {
      if (atlas.At(cellX(cell) + x, cellY(cell) + y) == kBody) {
        // Rows are scanned downwards, so the first hit is the top row and the latest hit the
        // bottom one.
        if (first < 0) first = y;
        last = y;
      }
    }
  }
  return {first, last};
}

// Judges the finished pixels alone, without the font they came from. An empty list means the atlas
// passed.
std::vector<std::string> checkAtlas(const Image& atlas) {
  Checker ck;
  if (atlas.Width() != kAtlasW || atlas.Height() != kAtlasH) {
    ck.errors.push_back("atlas is " + std::to_string(atlas.Width()) + "x" +
                        std::to_string(atlas.Height()));
    // The loops below address pixels by cell and rely on the full atlas size, so a wrong size ends
    // the check here.
    return ck.errors;
  }
  auto body = [&](int cell, int x, int y) {
    // Neighbours left of or above the cell count as not body. Without this, column 0 would look
    // into the cell beside it, or outside the atlas for cell 0.
    if (x < 0 || y < 0) return false;
    return atlas.At(cellX(cell) + x, cellY(cell) + y) == kBody;
  };
  for (int cell = 0; cell < kCells; ++cell) {
    bool inked = false;
    for (int y = 0; y < tolvane::GlyphH; ++y) {
      for (int x = 0; x < tolvane::glyphCellW; ++x) {
        Color c = atlas.At(cellX(cell) + x, cellY(cell) + y);
        std::string at = " at (" + std::to_string(x) + "," + std::to_string(y) + ")";
        if (c != kBody && c != kShadow && c != kClear) ck.fail(cell, "stray colour" + at);
        if (c == kBody) {
          inked = true;
          if (x >= kBodyCols || y < kFirstRow || y > kBodyLastRow) {
            ck.fail(cell, "body outside its area" + at);
          }
        }
        bool wantShadow =
            cell != tolvane::glyphNotdef && !body(cell, x, y) && body(cell, x - 1, y - 1);
        // Fails both ways, for a shadow that is missing and for one that should not be there. The
        // replacement glyph may have none at all.
        if ((c == kShadow) != wantShadow) ck.fail(cell, "shadow misplaced" + at);
      }
    }
    bool wantEmpty = cell == 0 || cell == 95 || cell > tolvane::glyphNotdef;
    // Equality means a mismatch: ink where none is wanted, or none where a glyph is due.
    if (inked == wantEmpty) ck.fail(cell, wantEmpty ? "should be empty" : "has no glyph");
  }

  // The replacement glyph is exactly its outline.
  for (int y = 0; y < tolvane::GlyphH; ++y) {
    for (int x = 0; x < tolvane::glyphCellW; ++x) {
      bool inside = x >= 1 && x <= 4 && y >= 3 && y <= 12;
      bool edge = inside && (x == 1 || x == 4 || y == 3 || y == 12);
      if (body(tolvane::glyphNotdef, x, y) != edge) {
        ck.fail(tolvane::glyphNotdef,
                "outline wrong at (" + std::to_string(x) + "," + std::to_string(y) + ")");
      }
    }
  }

  // Vertical metrics of the letter classes the rest of the engine lines text up by.
  struct Class {
    std::string letters;
    // A top of -1 leaves the upper row unchecked. The bottom row is always compared.
    int top, bottom;
  };
  const Class classes[] = {
      {"ABCDEFGHIJKLMNOPRSTUVWXYZ", 3, kBaseline},
      {"Q", 3, kBaseline + 1},  // its tail dips below the baseline
      {"acemnorsuvwxz", 6, kBaseline},
      {"gpqy", 6, kBodyLastRow},
      {"j", -1, kBodyLastRow},  // dotted: only its descender is fixed
  };
  for (const Class& cls : classes) {
    for (char ch : cls.letters) {
      // Going through glyphIndex also tests the mapping the engine uses: if cells were shifted by
      // one, letters would soon show the wrong rows. For example, 'a' must span rows 6 to 11 and
      // 'g' rows 6 to 13.
      int cell = tolvane::glyphIndex(static_cast<char32_t>(ch));
      auto [top, bottom] = bodyRows(atlas, cell);
      if ((cls.top >= 0 && top != cls.top) || bottom != cls.bottom) {
        ck.fail(cell, std::string("'") + ch + "' spans rows " + std::to_string(top) + "-" +
                          std::to_string(bottom));
      }
    }
  }
  return ck.errors;
}

bool checkPngHeader(const std::vector<uint8_t>& png) {
  // Signature, IHDR length and type, then width, height, depth, colour type, compression,
  // filter, interlace.
  if (png.size() < 33) return false;
  auto be32 = [&](size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
           uint32_t(png[at + 3]);
  };
  // Depth 8 with colour type 6 is 8-bit RGBA, and 0 in the last byte means no interlacing.
  return std::string(png.begin() + 12, png.begin() + 16) == "IHDR" && be32(16) == kAtlasW &&
         be32(20) == kAtlasH && png[24] == 8 && png[25] == 6 && png[28] == 0;
}

int build(const std::string& bdfPath, const std::string& pngPath) {
  std::string text;
  if (!readText(bdfPath, text)) return 1;
  fontgen::BdfFont font;
  if (auto err = fontgen::ParseBdf(text, font)) {
    std::fprintf(stderr, "fontgen: %s: %s\n", bdfPath.c_str(), err->c_str());
    return 1;
  }
  // Rows 1 to 13 of a cell hold the font's 13 rows, its baseline on row 11.
  if (font.BoxW != 6 || font.BoxH != 13 || font.BoxH + font.BoxY != kBaseline) {
    std::fprintf(stderr, "fontgen: expected a 6x13 font with 11 rows above the baseline\n");
    return 1;
  }

  Image atlas(kAtlasW, kAtlasH);
  int cell = 0, missing = 0;
  for (char32_t cp : coveredCodePoints()) {
    auto it = font.Glyphs.find(static_cast<int>(cp));
    // Ink outside the box would be lost in the atlas, so such a glyph counts as missing. The loop
    // goes on, to list every bad code point in one run.
    if (it == font.Glyphs.end() || it->second.Outside > 0) {
      std::fprintf(stderr, "fontgen: U+%04X %s\n", static_cast<unsigned>(cp),
                   it == font.Glyphs.end() ? "missing" : "has ink outside the font box");
      ++missing;
    } else {
      for (int y = 0; y < font.BoxH; ++y) {
        for (int x = 0; x < font.BoxW; ++x) {
          if (font.at(it->second, x, y))
            atlas.Set(cellX(cell) + x, cellY(cell) + kFirstRow + y, kBody);
        }
      }
    }
    // Advances for missing glyphs too, so the cell number stays equal to the position in the
    // covered list.
    ++cell;
  }
  if (missing) return 1;
  drawNotdef(atlas);
  // Stops before the replacement glyph, whose outline must stay without a shadow to pass
  // checkAtlas.
  for (int i = 0; i < tolvane::glyphNotdef; ++i) addShadows(atlas, i);

  auto errors = checkAtlas(atlas);
  for (const auto& e : errors) std::fprintf(stderr, "fontgen: %s\n", e.c_str());
  if (!errors.empty()) return 1;

  // Encoded in memory first; the output path isn't touched until every check has passed.
  auto png = tolvane::EncodePng(atlas);
  if (!png) {
    std::fprintf(stderr, "fontgen: %s\n", png.error().Text().c_str());
    return 1;
  }
  if (!checkPngHeader(*png)) {
    std::fprintf(stderr, "fontgen: encoder did not write 8-bit RGBA without interlacing\n");
    return 1;
  }
  // What the engine will decode must be what was checked.
  auto back = tolvane::DecodePicture(*png);
  if (!back) {
    std::fprintf(stderr, "fontgen: re-decoding: %s\n", back.error().Text().c_str());
    return 1;
  }
  for (int y = 0; y < kAtlasH; ++y) {
    for (int x = 0; x < kAtlasW; ++x) {
      if (back->At(x, y) != atlas.At(x, y)) {
        std::fprintf(stderr, "fontgen: re-decoded pixel (%d,%d) differs\n", x, y);
        return 1;
      }
    }
  }
  if (!writeBytes(pngPath, std::string(png->begin(), png->end()))) return 1;
  std::printf("fontgen: wrote %s (%zu bytes)\n", pngPath.c_str(), png->size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--subset") return subset(args[1], args[2]);
  // A first argument starting with a dash falls through to the usage text instead of being opened
  // as a font.
  if (args.size() == 2 && args[0][0] != '-') return build(args[0], args[1]);
  std::fprintf(stderr,
               "usage: fontgen <font.bdf> <font.png>\n"
               "       fontgen --subset <in.bdf> <out.bdf>\n");
  return 2;
}
