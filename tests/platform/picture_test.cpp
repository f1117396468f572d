/*
 * Decodes fixture pictures and small images built in memory, and checks pixels, sizes and error
 * values. Decoding is pinned first against known colours; the encoding tests then decode what they
 * encoded, so they depend on the decoder being right. Colours are premultiplied throughout, with
 * each channel already scaled by alpha.
 */
#include "platform/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"

namespace tolvane {
namespace {

// A missing fixture is recorded as a failure yet returns an empty vector, so the caller's own
// check fails next instead of an error being dereferenced. The EXPECT matters for the broken-input
// test, where an empty buffer would also be refused.
std::vector<uint8_t> fixture(const std::string& name) {
  auto r = ReadFile(std::string(TOLVANE_TEST_DATA) + "/platform/" + name);
  EXPECT_TRUE(r.ok()) << name;
  return r.ok() ? *r : std::vector<uint8_t>{};
}

TEST(PictureTest, DecodesPngIntoPremultipliedColour) {
  auto img = DecodePicture(fixture("pic.png"));
  ASSERT_TRUE(img.ok()) << img.error().Text();
  // The size is asserted rather than expected because the reads below go up to pixel (2, 1).
  ASSERT_EQ(img->Width(), 3);
  ASSERT_EQ(img->Height(), 2);
  EXPECT_EQ(img->At(0, 0), (Color{255, 0, 0, 255}));
  EXPECT_EQ(img->At(1, 0), (Color{0, 255, 0, 255}));
  EXPECT_EQ(img->At(2, 0), (Color{0, 0, 255, 255}));
  EXPECT_EQ(img->At(0, 1), (Color{128, 128, 128, 128}));  // white at alpha 128
  EXPECT_EQ(img->At(1, 1), (Color{0, 0, 0, 0}));          // colour under alpha 0 vanishes
  EXPECT_EQ(img->At(2, 1), (Color{64, 32, 0, 64}));       // (255, 128, 0) at alpha 64
}

TEST(PictureTest, DecodesJpegByContent) {
  auto img = DecodePicture(fixture("pic.jpg"));
  ASSERT_TRUE(img.ok()) << img.error().Text();
  ASSERT_EQ(img->Width(), 8);
  ASSERT_EQ(img->Height(), 8);
  const Color c = img->At(4, 4);
  // JPEG is lossy, so each colour channel may be off by up to 4; it has no alpha, so that must be
  // exactly 255.
  EXPECT_NEAR(c.R, 0x33, 4);
  EXPECT_NEAR(c.G, 0x66, 4);
  EXPECT_NEAR(c.B, 0xcc, 4);
  EXPECT_EQ(c.A, 255);
}

TEST(PictureTest, BrokenInputIsAnErrorValue) {
  for (const char* name : {"broken.png", "broken.txt", "tone.wav"}) {
    auto img = DecodePicture(fixture(name));
    ASSERT_FALSE(img.ok()) << name;
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(img.error().Text().rfind("decode picture: ", 0), 0u) << img.error().Text();
  }
  EXPECT_FALSE(DecodePicture({}).ok());
}

TEST(PictureTest, PngRoundTripKeepsPremultipliedPixels) {
  Image img(4, 3);
  img.Fill(Color{10, 20, 30, 255});
  img.Set(1, 1, Color{128, 128, 128, 128});
  img.Set(2, 1, Color{0, 0, 0, 0});
  // Black at partial alpha differs from the pixel set before it in alpha alone, so an encoder that
  // dropped alpha for black would be caught.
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
  // mkdtemp replaces the X's in place, so dir has to be a writable array.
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
  // The parent folder is not created on the way; its absence comes back as an error.
  EXPECT_TRUE(WritePng(img, std::string(dir) + "/missing/frame.png").has_value());
  std::system(("rm -rf " + std::string(dir)).c_str());
}

}  // namespace
}  // namespace tolvane
