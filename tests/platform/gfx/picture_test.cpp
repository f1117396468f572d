#include "platform/gfx/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sys/files.h"

namespace tolvane {
namespace {

std::vector<uint8_t> fixture(const std::string& name) {
  auto r = ReadFile(std::string(TOLVANE_TEST_DATA) + "/platform/" + name);
  EXPECT_TRUE(r.ok()) << name;
  return r.ok() ? *r : std::vector<uint8_t>{};
}

TEST(PictureTest, DecodesPngIntoPremultipliedColour) {
  auto img = DecodePicture(fixture("pic.png"));
  ASSERT_TRUE(img.ok()) << img.error().Text();
  ASSERT_EQ(img->Width(), 3);
  ASSERT_EQ(img->Height(), 2);
  EXPECT_EQ(img->At(0, 0), (Color{255, 0, 0, 255}));
  EXPECT_EQ(img->At(1, 0), (Color{0, 255, 0, 255}));
  EXPECT_EQ(img->At(2, 0), (Color{0, 0, 255, 255}));
  EXPECT_EQ(img->At(0, 1), (Color{128, 128, 128, 128}));  // white at alpha 128
  EXPECT_EQ(img->At(1, 1), (Color{0, 0, 0, 0}));          // colour under alpha 0 vanishes
  EXPECT_EQ(img->At(2, 1), (Color{64, 32, 0, 64}));       // (255, 128, 0) at alpha 64
}

TEST(PictureTest, OtherPngLayoutsGiveTheSamePixels) {
  auto want = DecodePicture(fixture("pic.png"));
  ASSERT_TRUE(want.ok());
  for (const char* name : {"pic16.png", "pic_interlaced.png"}) {
    auto img = DecodePicture(fixture(name));
    ASSERT_TRUE(img.ok()) << name << ": " << img.error().Text();
    ASSERT_EQ(img->Width(), 3) << name;
    ASSERT_EQ(img->Height(), 2) << name;
    for (int y = 0; y < 2; y++) {
      for (int x = 0; x < 3; x++) EXPECT_EQ(img->At(x, y), want->At(x, y)) << name << " " << x;
    }
  }
}

std::vector<uint8_t> bytesOf(std::string_view s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A PNG signature and header chunk for a w x h RGBA picture, with no pixel data.
std::vector<uint8_t> pngHeader(uint32_t w, uint32_t h) {
  std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                            0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (uint32_t v : {w, h}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
  }
  for (uint8_t v : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(v);  // depth, RGBA, ..., CRC
  return b;
}

// A PNG written here: rows filtered as asked (filters[y % size]), the deflate stream made of
// stored blocks, so the test controls every byte the decoder sees.
std::vector<uint8_t> makePng(int w, int h, int channels, const std::vector<uint8_t>& px,
                             const std::vector<uint8_t>& filters,
                             const std::vector<uint8_t>& extraChunk = {}) {
  const size_t stride = static_cast<size_t>(w) * channels;
  std::vector<uint8_t> raw;
  auto at = [&](int y, long i) -> int {
    return y < 0 || i < 0 ? 0 : px[static_cast<size_t>(y) * stride + static_cast<size_t>(i)];
  };
  for (int y = 0; y < h; y++) {
    const uint8_t f = filters[static_cast<size_t>(y) % filters.size()];
    raw.push_back(f);
    for (long i = 0; i < static_cast<long>(stride); i++) {
      const int x = at(y, i), a = at(y, i - channels), b = at(y - 1, i),
                c = at(y - 1, i - channels);
      int pred = 0;
      if (f == 1) pred = a;
      if (f == 2) pred = b;
      if (f == 3) pred = (a + b) / 2;
      if (f == 4) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      raw.push_back(static_cast<uint8_t>(x - pred));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t off = 0; off < raw.size() || off == 0; off += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - off);
    z.push_back(off + n >= raw.size() ? 1 : 0);
    for (uint16_t v : {static_cast<uint16_t>(n), static_cast<uint16_t>(~n)}) {
      z.push_back(static_cast<uint8_t>(v));
      z.push_back(static_cast<uint8_t>(v >> 8));
    }
    z.insert(z.end(), raw.begin() + static_cast<long>(off),
             raw.begin() + static_cast<long>(off + n));
  }
  uint32_t s1 = 1, s2 = 0;
  for (uint8_t v : raw) {
    s1 = (s1 + v) % 65521;
    s2 = (s2 + s1) % 65521;
  }
  for (int shift = 24; shift >= 0; shift -= 8)
    z.push_back(static_cast<uint8_t>(((s2 << 16) | s1) >> shift));
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    for (int shift = 24; shift >= 0; shift -= 8)
      png.push_back(static_cast<uint8_t>(data.size() >> shift));
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    for (int k = 0; k < 4; k++) png.push_back(0);  // the CRC is not checked
  };
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {static_cast<uint32_t>(w), static_cast<uint32_t>(h)}) {
    for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<uint8_t>(v >> shift));
  }
  for (uint8_t v : {8, channels == 4 ? 6 : 2, 0, 0, 0}) ihdr.push_back(v);
  chunk("IHDR", ihdr);
  if (!extraChunk.empty()) chunk("tRNS", extraChunk);
  chunk("IDAT", z);
  chunk("IEND", {});
  return png;
}

// n bytes from a fixed pseudo-random sequence.
std::vector<uint8_t> noise(int n, uint32_t seed) {
  std::vector<uint8_t> out;
  for (int i = 0; i < n; i++) {
    seed = seed * 1103515245 + 12345;
    out.push_back(static_cast<uint8_t>(seed >> 16));
  }
  return out;
}

std::vector<uint8_t> withoutAlpha(const std::vector<uint8_t>& rgba) {
  std::vector<uint8_t> rgb;
  for (size_t i = 0; i < rgba.size(); i++) {
    if (i % 4 != 3) rgb.push_back(rgba[i]);
  }
  return rgb;
}

TEST(PictureTest, EveryScanlineFilterAndLayoutDecodesToTheSamePixels) {
  const int w = 7, h = 6;
  std::vector<uint8_t> rgba = noise(w * h * 4, 12345);
  for (int i = 3; i < w * h * 4; i += 16) rgba[static_cast<size_t>(i)] = 255;  // some opaque
  const std::vector<uint8_t> rgb = withoutAlpha(rgba);
  struct Case {
    const char* name;
    std::vector<uint8_t> png;
    bool opaque;
  } cases[] = {
      {"rgba, every filter", makePng(w, h, 4, rgba, {0, 1, 2, 3, 4, 4}), false},
      {"rgba, paeth", makePng(w, h, 4, rgba, {4}), false},
      {"rgba, average", makePng(w, h, 4, rgba, {3}), false},
      {"rgb, every filter", makePng(w, h, 3, rgb, {4, 3, 2, 1, 0}), true},
      // A colour key that matches no pixel: decoded by the general path, the same pixels.
      {"rgb with a colour key", makePng(w, h, 3, rgb, {1, 2}, {0, 1, 0, 2, 0, 3}), true},
  };
  for (const Case& c : cases) {
    auto img = DecodePicture(c.png);
    ASSERT_TRUE(img.ok()) << c.name << ": " << img.error().Text();
    ASSERT_EQ(img->Width(), w) << c.name;
    int wrong = 0;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        const uint8_t* p = &rgba[static_cast<size_t>(y * w + x) * 4];
        const uint32_t a = c.opaque ? 255 : p[3];
        auto pm = [&](uint8_t v) { return static_cast<uint8_t>((v * a + 127) / 255); };
        wrong += img->At(x, y) != Color{pm(p[0]), pm(p[1]), pm(p[2]), static_cast<uint8_t>(a)};
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
  // An unknown filter, and scanlines cut short, are errors.
  EXPECT_FALSE(DecodePicture(makePng(w, h, 4, rgba, {0, 5})).ok());
  // A header that claims one row more than the data holds.
  auto tall = makePng(w, h, 4, rgba, {0});
  tall[23] = static_cast<uint8_t>(h + 1);
  EXPECT_FALSE(DecodePicture(tall).ok());
}

TEST(PictureTest, StretchedDecodeHoldsWhatTheStretchedDrawLeaves) {
  const int w = 37, h = 23;
  std::vector<uint8_t> rgba = noise(w * h * 4, 777);
  for (int i = 3; i < w * h * 4; i += 12) rgba[static_cast<size_t>(i)] = 255;
  for (int i = 7; i < w * h * 4; i += 20) rgba[static_cast<size_t>(i)] = 0;
  const std::vector<uint8_t> rgb = withoutAlpha(rgba);
  const std::pair<const char*, std::vector<uint8_t>> pictures[] = {
      {"rgba", makePng(w, h, 4, rgba, {0, 1, 2, 3, 4})},
      {"rgb", makePng(w, h, 3, rgb, {4, 2})},
      {"rgb with a colour key (the general decoder)",
       makePng(w, h, 3, rgb, {1}, {0, 1, 0, 2, 0, 3})},
  };
  const std::pair<int, int> sizes[] = {{10, 7}, {36, 22}, {5, 23}, {1, 1}, {37, 23}, {80, 3}};
  for (const auto& [name, png] : pictures) {
    auto whole = DecodePicture(png);
    ASSERT_TRUE(whole.ok()) << name;
    for (auto [sw, sh] : sizes) {
      Image want(sw, sh);
      want.DrawImage(*whole, Geo{double(sw) / w, double(sh) / h, 0, 0});
      auto got = DecodePictureStretched(png, sw, sh);
      ASSERT_TRUE(got.ok()) << name << " " << sw << "x" << sh;
      ASSERT_EQ(got->Width(), sw);
      ASSERT_EQ(got->Height(), sh);
      int wrong = 0;
      for (int y = 0; y < sh; y++) {
        for (int x = 0; x < sw; x++) wrong += got->At(x, y) != want.At(x, y);
      }
      EXPECT_EQ(wrong, 0) << name << " " << sw << "x" << sh;
    }
  }
  EXPECT_FALSE(DecodePictureStretched(pictures[0].second, 0, 5).ok());
  EXPECT_FALSE(DecodePictureStretched(bytesOf("not a picture"), 4, 4).ok());
  EXPECT_FALSE(DecodePictureStretched(makePng(w, h, 4, rgba, {0, 5}), 4, 4).ok());
}

TEST(PictureTest, PictureSizeComesFromTheHeader) {
  EXPECT_EQ(PictureSize(pngHeader(5000, 3)), (std::pair{5000, 3}));  // no pixel data at all
  EXPECT_EQ(PictureSize(fixture("pic.png")), (std::pair{3, 2}));
  EXPECT_EQ(PictureSize(bytesOf("GIF89a")), std::nullopt);
  EXPECT_EQ(PictureSize({}), std::nullopt);
}

TEST(PictureTest, OnlyPngAndJpegAreDecoded) {
  // Each of these is a picture some decoder would accept; none may reach one.
  const std::vector<uint8_t> bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,   40,
                                    0,   0,   0,  1, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24,  0,
                                    0,   0,   0,  0, 4, 0, 0, 0, 0, 0, 0,  0, 0, 0,   0,
                                    0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 255, 0};
  const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0,    1, 0, 0x80, 0,
                                    0,   255, 255, 255, 0,   0,   0, 0x2c, 0, 0, 0,    0,
                                    1,   0,   1,   0,   0,   2,   2, 0x44, 1, 0, 0x3b};
  // The header of a GIMP picture of 32767 x 32767 pixels.
  std::vector<uint8_t> xcf = bytesOf("gimp xcf v011");
  for (uint8_t b : {0, 0, 0, 0x7f, 0xff, 0, 0, 0x7f, 0xff, 0, 0, 0, 0, 0, 0}) xcf.push_back(b);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"bmp", bmp},
      {"gif", gif},
      {"xcf", xcf},
      {"svg", bytesOf("<svg/>")},
      {"tga-like", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    auto img = DecodePicture(c.bytes);
    ASSERT_FALSE(img.ok()) << c.name;
    EXPECT_EQ(img.error().Text(), "decode picture: not a PNG or JPEG picture") << c.name;
  }
}

TEST(PictureTest, HugePictureIsRefusedFromItsHeader) {
  for (auto [w, h] : {std::pair{10000u, 10000u}, {16385u, 1u}, {0u, 5u}}) {
    auto img = DecodePicture(pngHeader(w, h));
    ASSERT_FALSE(img.ok()) << w << "x" << h;
    EXPECT_EQ(img.error().Text().rfind("decode picture: ", 0), 0u) << img.error().Text();
  }
  auto huge = DecodePicture(pngHeader(10000, 10000));
  EXPECT_EQ(huge.error().Text(), "decode picture: picture too large");
}

TEST(PictureTest, TruncatedPictureIsAnError) {
  auto png = fixture("pic.png");
  auto jpg = fixture("pic.jpg");
  for (size_t keep : {size_t{3}, size_t{8}, png.size() / 2, png.size() - 20}) {
    EXPECT_FALSE(DecodePicture(std::span(png).first(keep)).ok()) << keep;
  }
  // A JPEG cut short may still decode in part; it must only never read past its bytes.
  for (size_t keep : {size_t{3}, size_t{20}, jpg.size() / 2, jpg.size() - 2}) {
    std::vector<uint8_t> part(jpg.begin(), jpg.begin() + static_cast<long>(keep));
    (void)DecodePicture(part);
  }
}

TEST(PictureTest, DecodesJpegByContent) {
  auto img = DecodePicture(fixture("pic.jpg"));
  ASSERT_TRUE(img.ok()) << img.error().Text();
  ASSERT_EQ(img->Width(), 8);
  ASSERT_EQ(img->Height(), 8);
  const Color c = img->At(4, 4);
  EXPECT_NEAR(c.R, 0x33, 4);
  EXPECT_NEAR(c.G, 0x66, 4);
  EXPECT_NEAR(c.B, 0xcc, 4);
  EXPECT_EQ(c.A, 255);
}

TEST(PictureTest, BrokenInputIsAnErrorValue) {
  for (const char* name : {"broken.png", "broken.txt", "tone.wav"}) {
    auto img = DecodePicture(fixture(name));
    ASSERT_FALSE(img.ok()) << name;
    EXPECT_EQ(img.error().Text().rfind("decode picture: ", 0), 0u) << img.error().Text();
  }
  EXPECT_FALSE(DecodePicture({}).ok());
}

// A Huffman table claiming more than 256 codes made the JPEG decoder write past its tables (found
// by fuzzing; under AddressSanitizer the old code fails here).
TEST(PictureTest, JpegWithAnOverfullHuffmanTableIsRefused) {
  auto img = DecodePicture(fixture("huffman_overflow.jpg"));
  ASSERT_FALSE(img.ok());
  EXPECT_EQ(img.error().Text(), "decode picture: bad Huffman table");
  // A sound JPEG still decodes.
  EXPECT_TRUE(DecodePicture(fixture("pic.jpg")).ok());
}

// A chunk length near 2^32 made the decoder's read pointer wrap before it checked the length.
TEST(PictureTest, PngChunkRunningPastTheEndIsRefused) {
  std::vector<uint8_t> png = fixture("pic.png");
  ASSERT_GT(png.size(), 40u);
  // The first chunk after the header chunk (8 signature + 25 IHDR bytes).
  png[33] = png[34] = png[35] = 0xff;
  png[36] = 0xf0;
  auto img = DecodePicture(png);
  ASSERT_FALSE(img.ok());
  EXPECT_EQ(img.error().Text(), "decode picture: chunk runs past the end");
}

// A DC coefficient predicted past the range of int, times a 16-bit quantiser (found by fuzzing):
// signed overflow in the decoder, which clang's UBSan reports (the fuzz build replays this file
// as a seed). Garbage, but a picture of the size it claims, and no fault.
TEST(PictureTest, JpegWithAnOverflowingDcPredictionDecodes) {
  auto img = DecodePicture(fixture("dc_overflow.jpg"));
  ASSERT_TRUE(img.ok()) << img.error().Text();
  EXPECT_EQ(img->Width(), 2296);
  EXPECT_EQ(img->Height(), 8);
}

// A picture whose components name a quantisation table no segment defined was dequantised with
// uninitialised memory (found by fuzzing: different pixels, or a signed overflow, from run to
// run). pic.jpg defines tables 0 and 1 (its second table's id at 93); the progressive picture
// is dequantised at its end, so a table missing from it shows only there.
TEST(PictureTest, JpegWithAnUndefinedQuantisationTableIsRefused) {
  std::vector<uint8_t> b = fixture("pic.jpg");
  ASSERT_EQ(b[90], 0xdb);
  ASSERT_EQ(b[93], 0x01);
  b[93] = 0x02;
  auto img = DecodePicture(b);
  ASSERT_FALSE(img.ok());
  EXPECT_EQ(img.error().Text(), "decode picture: undefined quantisation table");

  b = fixture("gradient_progressive.jpg");
  std::vector<size_t> tables;
  for (size_t i = 2; i + 4 < b.size(); i++) {
    if (b[i] == 0xff && b[i + 1] == 0xdb) tables.push_back(i + 4);
  }
  ASSERT_EQ(tables.size(), 2u);
  ASSERT_EQ(b[tables[1]], 0x01);
  b[tables[1]] = 0x03;
  img = DecodePicture(b);
  ASSERT_FALSE(img.ok());
  EXPECT_EQ(img.error().Text(), "decode picture: undefined quantisation table");
}

// A scan naming a Huffman table no segment defined had the decoder read its uninitialised tables
// (found by fuzzing: an index far outside the table, a negative bit count, and a stall, each
// depending on what the memory held). pic.jpg defines DC and AC tables 0 and 1.
TEST(PictureTest, JpegScanWithAnUndefinedHuffmanTableIsRefused) {
  const std::vector<uint8_t> good = fixture("pic.jpg");
  // The start of scan at 265: marker, length, 3 components, then the first one's id and tables.
  ASSERT_GT(good.size(), 272u);
  ASSERT_EQ(good[266], 0xda);
  ASSERT_EQ(good[271], 0x00);
  // Tables 1 are defined, only not for this component's codes: whatever the decoder makes of
  // that, it is not this refusal.
  for (const uint8_t tables : {0x20, 0x02, 0x33, 0x11}) {  // DC table << 4 | AC table
    std::vector<uint8_t> b = good;
    b[271] = tables;
    auto img = DecodePicture(b);
    const bool refused =
        !img.ok() && img.error().Text() == "decode picture: scan uses an undefined Huffman table";
    EXPECT_EQ(refused, tables != 0x11) << int{tables};
  }
  EXPECT_TRUE(DecodePicture(good).ok());
}

// A few bytes claiming millions of pixels held the decoder for seconds (found by fuzzing): it
// decodes missing data as zeros. Every 8x8 block costs a real file at least one bit.
TEST(PictureTest, JpegClaimingMoreBlocksThanItHasBitsIsRefused) {
  const std::vector<uint8_t> good = fixture("pic.jpg");
  ASSERT_EQ(good.size(), 285u);  // room for 2280 blocks of its three full-size components
  ASSERT_EQ(good[159], 0xc0);    // the frame header: height at 163, width at 165
  struct Case {
    int w, h;
    bool refused;
  };
  for (const Case c :
       {Case{8, 8, false}, Case{456, 320, false}, Case{464, 320, true}, Case{4096, 2048, true}}) {
    std::vector<uint8_t> b = good;
    b[163] = static_cast<uint8_t>(c.h >> 8);
    b[164] = static_cast<uint8_t>(c.h);
    b[165] = static_cast<uint8_t>(c.w >> 8);
    b[166] = static_cast<uint8_t>(c.w);
    // Past its data the decoder may fail on its own; that is not this refusal.
    auto img = DecodePicture(b);
    const bool refused =
        !img.ok() && img.error().Text() == "decode picture: too little data for its size";
    EXPECT_EQ(refused, c.refused) << c.w << "x" << c.h;
  }
  EXPECT_TRUE(DecodePicture(good).ok());
}

// A progressive JPEG defines its AC tables between its scans; each must come before the scan
// that reads it. The same picture as the sequential one, to the pixel.
TEST(PictureTest, ProgressiveJpegDecodesLikeTheSequentialOne) {
  auto want = DecodePicture(fixture("gradient.jpg"));
  auto img = DecodePicture(fixture("gradient_progressive.jpg"));
  ASSERT_TRUE(want.ok()) << want.error().Text();
  ASSERT_TRUE(img.ok()) << img.error().Text();
  ASSERT_EQ(img->Width(), 24);
  ASSERT_EQ(img->Height(), 16);
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 24; x++) ASSERT_EQ(img->At(x, y), want->At(x, y)) << x << ", " << y;
  }
  // Its second scan, an AC pass of the first component, naming AC table 1, defined only later.
  std::vector<uint8_t> b = fixture("gradient_progressive.jpg");
  int scans = 0;
  size_t at = 0;
  for (size_t i = 2; i + 1 < b.size() && scans < 2; i++) {
    if (b[i] == 0xff && b[i + 1] == 0xda && ++scans == 2) at = i;
  }
  ASSERT_NE(at, 0u);
  ASSERT_EQ(b[at + 6], 0x00);
  b[at + 6] = 0x01;
  auto early = DecodePicture(b);
  ASSERT_FALSE(early.ok());
  EXPECT_EQ(early.error().Text(), "decode picture: scan uses an undefined Huffman table");
}

// An empty data chunk before the first one with bytes had the decoder copy to a null pointer
// (found by fuzzing; UBSan failed here). It carries nothing, and the picture is the same.
TEST(PictureTest, PngWithAnEmptyDataChunkFirstDecodesTheSame) {
  for (const char* name : {"pic16.png", "pic_interlaced.png", "pic.png"}) {
    std::vector<uint8_t> png = fixture(name);
    auto want = DecodePicture(png);
    ASSERT_TRUE(want.ok()) << name;
    const std::string_view all(reinterpret_cast<const char*>(png.data()), png.size());
    const size_t idat = all.find("IDAT");
    ASSERT_NE(idat, std::string_view::npos) << name;
    const std::vector<uint8_t> empty = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xaf, 0x06, 0x1e};
    png.insert(png.begin() + static_cast<long>(idat - 4), empty.begin(), empty.end());
    auto img = DecodePicture(png);
    ASSERT_TRUE(img.ok()) << name << ": " << img.error().Text();
    ASSERT_EQ(img->Width(), want->Width()) << name;
    ASSERT_EQ(img->Height(), want->Height()) << name;
    for (int y = 0; y < img->Height(); y++) {
      for (int x = 0; x < img->Width(); x++) EXPECT_EQ(img->At(x, y), want->At(x, y)) << name;
    }
  }
}

// The decoder names an unknown chunk by its four bytes: what reaches the error is printable.
TEST(PictureTest, DecoderErrorsCarryNoControlCharacters) {
  for (const std::string& type : {std::string("W\x1b[2", 4), std::string("\0ABC", 4)}) {
    std::vector<uint8_t> png = fixture("pic16.png");
    const std::string_view all(reinterpret_cast<const char*>(png.data()), png.size());
    const size_t idat = all.find("IDAT");
    ASSERT_NE(idat, std::string_view::npos);
    std::vector<uint8_t> chunk = {0, 0, 0, 0};
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), {0, 0, 0, 0});
    png.insert(png.begin() + static_cast<long>(idat - 4), chunk.begin(), chunk.end());
    auto img = DecodePicture(png);
    ASSERT_FALSE(img.ok());
    const std::string text = img.error().Text();
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
        << text;
    EXPECT_GT(text.size(), std::string("decode picture: ").size()) << text;
  }
}

TEST(PictureTest, PngRoundTripKeepsPremultipliedPixels) {
  Image img(4, 3);
  img.Fill(Color{10, 20, 30, 255});
  img.Set(1, 1, Color{128, 128, 128, 128});
  img.Set(2, 1, Color{0, 0, 0, 0});
  img.Set(3, 2, Color{0, 0, 0, 77});
  auto png = EncodePng(img);
  ASSERT_TRUE(png.ok()) << png.error().Text();
  auto back = DecodePicture(*png);
  ASSERT_TRUE(back.ok()) << back.error().Text();
  for (int y = 0; y < 3; y++) {
    for (int x = 0; x < 4; x++) EXPECT_EQ(back->At(x, y), img.At(x, y)) << x << "," << y;
  }
  // A sub-image view encodes only its own pixels.
  auto sub = DecodePicture(*EncodePng(img.Sub(1, 1, 2, 2)));
  ASSERT_TRUE(sub.ok());
  EXPECT_EQ(sub->Width(), 2);
  EXPECT_EQ(sub->At(0, 0), (Color{128, 128, 128, 128}));
  EXPECT_FALSE(EncodePng(Image()).ok());
}

TEST(PictureTest, WritePngWritesAFileThatDecodes) {
  char dir[] = "/tmp/tolvane-png-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/frame.png";
  Image img(2, 2);
  img.Fill(Color{1, 2, 3, 255});
  ASSERT_FALSE(WritePng(img, path).has_value());
  auto bytes = ReadFile(path);
  ASSERT_TRUE(bytes.ok());
  auto back = DecodePicture(*bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->At(1, 1), (Color{1, 2, 3, 255}));
  EXPECT_TRUE(WritePng(img, std::string(dir) + "/missing/frame.png").has_value());
  std::system(("rm -rf " + std::string(dir)).c_str());
}

}  // namespace
}  // namespace tolvane
