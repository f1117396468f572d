/*
 * Pins down which pixels each drawing call of Image touches and which bytes it leaves there.
 * Colours are premultiplied, so a colour channel may exceed its alpha and then adds light until it
 * saturates. Expected values are literals or come from code that does not draw: refOver gives the
 * blended colour, refStroke counts the samples of an outline, and mask turns a picture into rows
 * of text to compare shapes. Each test builds its own images and shares no state with the others,
 * so their order does not matter.
 */
#include "platform/gfx/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tolvane {
namespace {

Color C(uint32_t rrggbbaa) {
  return Color{uint8_t(rrggbbaa >> 24), uint8_t(rrggbbaa >> 16), uint8_t(rrggbbaa >> 8),
               uint8_t(rrggbbaa)};
}

// The compositing rule written out channel by channel.
Color refOver(Color s, Color d) {
  // Source plus the part of the destination that the source alpha lets through; + 127 rounds the
  // division by 255 to nearest. With alpha 128 over a channel of 255 the destination gives (255 *
  // 127 + 127) / 255 = 127. The min catches sources brighter than their alpha, whose sum can pass
  // 255.
  auto ch = [&](int sc, int dc) {
    return uint8_t(std::min(255, sc + (dc * (255 - s.A) + 127) / 255));
  };
  return Color{ch(s.R, d.R), ch(s.G, d.G), ch(s.B, d.B), ch(s.A, d.A)};
}

// "x" where the pixel differs from the background, "." elsewhere; one string per row.
std::vector<std::string> mask(const Image& img, Color bg) {
  std::vector<std::string> rows;
  for (int y = 0; y < img.Height(); y++) {
    std::string r;
    // A painted pixel that ends up equal to bg also shows as ".", so the paint has to differ from
    // the background.
    for (int x = 0; x < img.Width(); x++) r += img.At(x, y) == bg ? '.' : 'x';
    rows.push_back(r);
  }
  return rows;
}

Image filled(int w, int h, Color c) {
  Image img(w, h);
  img.Fill(c);
  return img;
}

TEST(ImageTest, NewImageIsTransparentAndOutsideReadsTransparent) {
  Image img(3, 2);
  EXPECT_EQ(img.Width(), 3);
  EXPECT_EQ(img.Height(), 2);
  EXPECT_EQ(img.At(2, 1), Color{});
  img.Set(2, 1, C(0x11223344));
  EXPECT_EQ(img.At(2, 1), C(0x11223344));
  img.Set(3, 0, C(0xffffffff));  // outside: ignored
  EXPECT_EQ(img.At(3, 0), Color{});
  EXPECT_EQ(img.At(-1, 0), Color{});
  EXPECT_TRUE(Image(0, 5).Empty());
  EXPECT_TRUE(Image(-2, 5).Empty());
}

// Every source-over path (constant runs of every length, per-pixel image blits) against the
// rule itself, over a spread of destination values and colours, brighter-than-alpha included.
TEST(ImageTest, CompositingMatchesTheRuleOnEveryPath) {
  // Alpha 0 does not mean invisible here: 0x10203000 still adds 16, 32 and 48 to the destination,
  // so a path that skips zero alpha would fail. 0x00000040 is the reverse and only darkens the
  // colour.
  const std::vector<Color> sources = {C(0x40201080), C(0xffff00c8), C(0x01020301), C(0xffffff01),
                                      C(0x808080ff), C(0x00000040), C(0xfe7f3cfe), C(0x10203000)};
  Image dstProto(67, 1);  // not a multiple of 4 pixels: vector body and scalar tail
  for (int x = 0; x < 67; x++) {
    dstProto.Set(
        x, 0, Color{uint8_t(x * 37), uint8_t(255 - x * 11), uint8_t(x * 91), uint8_t(x * 53 + 7)});
  }
  for (Color s : sources) {
    Image a = dstProto.Clone();
    a.FillRect(0, 0, 67, 1, s);
    Image src = filled(67, 1, s);
    Image b = dstProto.Clone();
    b.DrawImage(src, Geo{});
    for (int x = 0; x < 67; x++) {
      const Color want = refOver(s, dstProto.At(x, 0));
      ASSERT_EQ(a.At(x, 0), want) << "FillRect " << s.Hex() << " at " << x;
      ASSERT_EQ(b.At(x, 0), want) << "DrawImage " << s.Hex() << " at " << x;
    }
  }
}

// The same for images of varied pixels: plain, colour-scaled and picked through a scale.
TEST(ImageTest, ImageCompositingMatchesTheRuleOnEveryPath) {
  const int n = 67;
  Image dst0(n, 1), src(n, 1), wide(2 * n, 1);
  for (int x = 0; x < n; x++) {
    dst0.Set(x, 0,
             Color{uint8_t(x * 37), uint8_t(255 - x * 11), uint8_t(x * 91), uint8_t(x * 53 + 7)});
    // Transparent, opaque and translucent pixels, some brighter than their alpha.
    const uint8_t a = x % 5 == 0 ? 0 : x % 5 == 1 ? 255 : uint8_t(x * 29);
    const Color c{uint8_t(x * 13), uint8_t(x * 7 + 100), uint8_t(255 - x), a};
    src.Set(x, 0, x % 5 == 0 ? Color{} : c);
    // At scale 0.5 the centre of destination pixel x falls on (x + 0.5) / 0.5 = 2x + 1, the left
    // edge of an odd source pixel. That edge belongs to the pixel, so the odd ones carry the
    // picture, and red from the even ones would show that the sampling slipped.
    wide.Set(2 * x + 1, 0, src.At(x, 0));
    wide.Set(2 * x, 0, Color{255, 0, 0, 255});  // never picked
  }
  const ColorScale k{0.5f, 0.25f, 1.0f, 0.75f};
  auto scaled = [&](Color c) {
    // The factor is first rounded to a whole number of 255ths, then the channel is scaled with
    // rounding: 0.5 gives lround(127.5) = 128, and 200 becomes (200 * 128 + 127) / 255 = 100.
    // Alpha is scaled too, before compositing, so a source with reduced alpha lets more of the
    // destination through.
    auto ch = [](int v, float f) { return uint8_t((v * int(std::lround(f * 255)) + 127) / 255); };
    return Color{ch(c.R, k.R), ch(c.G, k.G), ch(c.B, k.B), ch(c.A, k.A)};
  };
  Image plain = dst0.Clone(), scaledDst = dst0.Clone(), picked = dst0.Clone(),
        pickedScaled = dst0.Clone();
  plain.DrawImage(src, Geo{});
  scaledDst.DrawImage(src, Geo{}, k);
  picked.DrawImage(wide, Geo{0.5, 1, 0, 0});
  pickedScaled.DrawImage(wide, Geo{0.5, 1, 0, 0}, k);
  for (int x = 0; x < n; x++) {
    const Color d = dst0.At(x, 0), s = src.At(x, 0);
    ASSERT_EQ(plain.At(x, 0), refOver(s, d)) << x;
    ASSERT_EQ(scaledDst.At(x, 0), refOver(scaled(s), d)) << x;
    ASSERT_EQ(picked.At(x, 0), refOver(s, d)) << x;
    ASSERT_EQ(pickedScaled.At(x, 0), refOver(scaled(s), d)) << x;
  }
}

TEST(ImageTest, BrighterThanAlphaSaturates) {
  Image img(2, 1);
  img.Set(0, 0, C(0x000000ff));
  img.Set(1, 0, C(0x646464ff));
  img.FillRect(0, 0, 2, 1, C(0xffff00c8));
  EXPECT_EQ(img.At(0, 0), C(0xffff00ff));
  // 255 + 100 * 55 / 255 saturates; blue gets 22 from the destination; alpha 200 + 55.
  EXPECT_EQ(img.At(1, 0), (Color{255, 255, 22, 255}));
}

TEST(ImageTest, FillReplacesWithoutBlending) {
  Image img = filled(3, 3, C(0xff0000ff));
  // Blending this over opaque red would leave 0x7f0000ff; Fill stores the translucent colour as it
  // is.
  img.Fill(C(0x00000080));
  EXPECT_EQ(img.At(1, 1), C(0x00000080));
}

// A pixel is painted when its centre lies in [x, x + w) and [y, y + h). From 0.5 with width 2 the
// range is 0.5 to 2.5: centres 0.5 and 1.5 are in, 2.5 is out. A zero or negative side holds no
// centre.
TEST(ImageTest, FillRectCoversPixelCentresLeftTopInRightBottomOut) {
  struct Case {
    double x, y, w, h;
    std::vector<std::string> want;
  } cases[] = {
      {1, 1, 2, 2, {".....", ".xx..", ".xx..", ".....", "....."}},
      {0.5, 0.5, 2, 2, {"xx...", "xx...", ".....", ".....", "....."}},  // centres on the edge
      {0.6, 0.6, 2, 2, {".....", ".xx..", ".xx..", ".....", "....."}},
      {1.2, 0, 0.2, 5, {".....", ".....", ".....", ".....", "....."}},  // no centre inside
      {1.2, 0, 0.4, 1, {".x...", ".....", ".....", ".....", "....."}},
      {2, 2, 0, 3, {".....", ".....", ".....", ".....", "....."}},
      {2, 2, -2, 3, {".....", ".....", ".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    Image img(5, 5);
    img.FillRect(c.x, c.y, c.w, c.h, C(0xffffffff));
    EXPECT_EQ(mask(img, Color{}), c.want) << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

TEST(ImageTest, EveryOperationClipsAtEveryEdge) {
  Image src = filled(3, 3, C(0xffffffff));
  struct Case {
    const char* name;
    void (*draw)(Image&, const Image&);
    std::vector<std::string> want;
  } cases[] = {
      {"rect left-top",
       [](Image& d, const Image&) { d.FillRect(-3, -3, 5, 5, C(0xffffffff)); },
       {"xx..", "xx..", "....", "...."}},
      {"rect right-bottom",
       [](Image& d, const Image&) { d.FillRect(2, 2, 100, 100, C(0xffffffff)); },
       {"....", "....", "..xx", "..xx"}},
      {"rect aa right",
       [](Image& d, const Image&) { d.FillRect(3, 1, 5, 1, C(0xffffffff), true); },
       {"....", "...x", "....", "...."}},
      {"image left",
       [](Image& d, const Image& s) {
         // Covers columns -2 to 0 and rows 0 to 2, so one column of the source is left.
         d.DrawImage(s, Geo{1, 1, -2, 0});
       },
       {"x...", "x...", "x...", "...."}},
      {"image bottom-right",
       [](Image& d, const Image& s) {
         d.DrawImage(s, Geo{1, 1, 3, 2});
       },
       {"....", "....", "...x", "...x"}},
      {"image scaled top",
       [](Image& d, const Image& s) {
         // Doubled to 6 x 6 and moved up by 5, the image covers rows -5 to 0, and only the last
         // one is visible.
         d.DrawImage(s, Geo{2, 2, 0, -5});
       },
       {"xxxx", "....", "....", "...."}},
      {"circle corner",
       [](Image& d, const Image&) { d.FillCircle(0, 0, 1.5, C(0xffffffff)); },
       {"x...", "....", "....", "...."}},
      {"circle bottom-right",
       [](Image& d, const Image&) { d.FillCircle(4, 4, 1.5, C(0xffffffff)); },
       {"....", "....", "....", "...x"}},
      {"stroke outside",
       [](Image& d, const Image&) { d.StrokeRect(-1, -1, 6, 6, 2, C(0xffffffff)); },
       {"xxxx", "x..x", "x..x", "xxxx"}},
      {"line through",
       [](Image& d, const Image&) { d.StrokeLine(-10, 1.5, 10, 1.5, 1, C(0xffffffff)); },
       {"....", "xxxx", "....", "...."}},
  };
  for (const Case& c : cases) {
    Image img(4, 4);
    c.draw(img, src);
    EXPECT_EQ(mask(img, Color{}), c.want) << c.name;
  }
}

TEST(ImageTest, AntiAliasedRectScalesColourByCoverage) {
  Image img(3, 2);
  // Coverage comes from a 4 x 4 grid of samples in each pixel, at offsets 0.125, 0.375, 0.625 and
  // 0.875; an edge at 0.5 parts them two and two.
  img.FillRect(0.5, 0, 1, 1, C(0xffffffff), true);
  // Half of each of the two pixels: 8 of 16 samples, coverage (8 * 255 + 8) / 16 = 128.
  EXPECT_EQ(img.At(0, 0), C(0x80808080));
  EXPECT_EQ(img.At(1, 0), C(0x80808080));
  EXPECT_EQ(img.At(2, 0), Color{});
  EXPECT_EQ(img.At(0, 1), Color{});
  Image whole(2, 2);
  whole.FillRect(0, 0, 2, 2, C(0x20406080), true);
  EXPECT_EQ(whole.At(1, 1), C(0x20406080));
  Image quarter(1, 1);
  // Only the sample at (0.125, 0.125) is below 0.25 both ways, which gives (255 + 8) / 16 = 16.
  quarter.FillRect(0, 0, 0.25, 0.25, C(0xffffffff), true);  // one sample of 16
  EXPECT_EQ(quarter.At(0, 0).A, (1 * 255 + 8) / 16);
}

TEST(ImageTest, StrokeRectDrawsBandsInsideOncePerPixel) {
  const Color bg = C(0x000000ff), c = C(0x80000080);
  Image img = filled(8, 7, bg);
  img.StrokeRect(1, 1, 6, 5, 1, c);
  EXPECT_EQ(mask(img, bg), (std::vector<std::string>{"........", ".xxxxxx.", ".x....x.", ".x....x.",
                                                     ".x....x.", ".xxxxxx.", "........"}));
  // The stroke is translucent so that painting a pixel twice would show: red is 128 after one pass
  // and would be 192 after two. The corners are where the bands meet.
  const Color once = refOver(c, bg);
  for (auto [x, y] : {std::pair{1, 1}, {6, 1}, {1, 5}, {6, 5}, {3, 1}, {1, 3}}) {
    EXPECT_EQ(img.At(x, y), once) << x << "," << y;
  }
  // Anti-aliased with a fractional width: the corner pixel is covered once, not per band.
  Image aa(4, 4);
  aa.StrokeRect(0, 0, 4, 4, 0.5, C(0xffffffff), true);
  // Corner: 16 samples minus the 2x2 inside the inner rectangle... 12 of 16.
  EXPECT_EQ(aa.At(0, 0).A, (12 * 255 + 8) / 16);
  EXPECT_EQ(aa.At(1, 0).A, (8 * 255 + 8) / 16);
  EXPECT_EQ(aa.At(1, 1), Color{});
  // A width of half the side fills the rectangle.
  Image full(4, 4);
  full.StrokeRect(0, 0, 4, 4, 2, C(0xffffffff));
  EXPECT_EQ(mask(full, Color{}), (std::vector<std::string>{"xxxx", "xxxx", "xxxx", "xxxx"}));
}

// The outline counted sample by sample: inside the outer rectangle and not the inner one.
Color refStroke(int px, int py, double x, double y, double w, double h, double width, Color c,
                bool aa, Color d) {
  auto inside = [](double p, double lo, double hi) { return p >= lo && p < hi; };
  int n = 0;
  const int steps = aa ? 4 : 1;
  for (int sy = 0; sy < steps; sy++) {
    for (int sx = 0; sx < steps; sx++) {
      const double qx = px + (aa ? (2 * sx + 1) / 8.0 : 0.5);
      const double qy = py + (aa ? (2 * sy + 1) / 8.0 : 0.5);
      const bool outer = inside(qx, x, x + w) && inside(qy, y, y + h);
      // The inner rectangle loses the width on both sides. When the width is more than half a
      // side, its low bound passes its high one, inside is false everywhere and the outline turns
      // solid.
      const bool inner =
          inside(qx, x + width, x + w - width) && inside(qy, y + width, y + h - width);
      n += outer && !inner;
    }
  }
  // Needed for the plain case, where k is 255 whatever n is: without it pixels outside the outline
  // would be painted.
  if (n == 0) return d;
  // n samples of 16 become a coverage from 0 to 255 with rounding; all 16 give (4080 + 8) / 16 =
  // 255, so full coverage leaves the colour exact.
  const int k = aa ? (n * 255 + 8) / 16 : 255;
  auto cov = [&](uint8_t v) { return uint8_t((v * k + 127) / 255); };
  return refOver(Color{cov(c.R), cov(c.G), cov(c.B), cov(c.A)}, d);
}

TEST(ImageTest, StrokeRectMatchesItsSamplesOnEveryPixel) {
  struct Case {
    double x, y, w, h, width;
    bool aa;
  };
  // Fractional and negative positions, clipping and nearly closed outlines. In {5, 5, 6, 30, 2.9}
  // the inner rectangle spans 7.9 to 8.1 in x, between the samples at 7.875 and 8.125, so every
  // sample across it belongs to the stroke.
  const std::vector<Case> cases = {
      {1, 1, 30, 20, 1, false},         {2.3, 1.6, 27.5, 18.2, 1, false},
      {2.3, 1.6, 27.5, 18.2, 1, true},  {0.4, 0.7, 35.1, 22.9, 2.6, true},
      {-3.5, -2.25, 20, 15, 1.5, true}, {20.2, 10.9, 40, 30, 3, false},
      {5, 5, 6, 30, 2.9, true},         {5.5, 4.5, 1.5, 1.5, 0.5, true},
  };
  const Color c = C(0xc0603090);
  for (const Case& k : cases) {
    Image img(36, 24);
    for (int y = 0; y < 24; y++) {
      for (int x = 0; x < 36; x++) img.Set(x, y, Color{uint8_t(x * 7), uint8_t(y * 10), 40, 255});
    }
    const Image before = img.Clone();
    img.StrokeRect(k.x, k.y, k.w, k.h, k.width, c, k.aa);
    for (int y = 0; y < 24; y++) {
      for (int x = 0; x < 36; x++) {
        ASSERT_EQ(img.At(x, y),
                  refStroke(x, y, k.x, k.y, k.w, k.h, k.width, c, k.aa, before.At(x, y)))
            << k.x << "," << k.y << " " << k.w << "x" << k.h << " width " << k.width << " aa "
            << k.aa << " at " << x << "," << y;
      }
    }
  }
}

TEST(ImageTest, StrokeLineCoversItsRectangleWithButtEnds) {
  Image h(7, 4);
  h.StrokeLine(1, 2.5, 5, 2.5, 1, C(0xffffffff));
  EXPECT_EQ(mask(h, Color{}),
            (std::vector<std::string>{".......", ".......", ".xxxx..", "......."}));
  Image reversed(7, 4);
  // Swapping the ends must not move the half-open edges to the other side.
  reversed.StrokeLine(5, 2.5, 1, 2.5, 1, C(0xffffffff));
  EXPECT_EQ(mask(reversed, Color{}), mask(h, Color{}));
  Image v(4, 5);
  v.StrokeLine(2, 1, 2, 4, 2, C(0xffffffff));
  EXPECT_EQ(mask(v, Color{}), (std::vector<std::string>{"....", ".xx.", ".xx.", ".xx.", "...."}));

  Image d(9, 9);
  d.StrokeLine(0, 0, 8, 8, 2, C(0xffffffff));
  for (int i = 0; i < 8; i++) EXPECT_NE(d.At(i, i), Color{}) << i;
  EXPECT_EQ(d.At(8, 8), Color{});  // past the butt end
  EXPECT_EQ(d.At(0, 7), Color{});
  EXPECT_EQ(d.At(7, 0), Color{});
  EXPECT_EQ(d.At(2, 4), Color{});  // centre 1.41 pixels from the line: outside
  EXPECT_NE(d.At(3, 4), Color{});  // 0.7 pixels from it
  Image none(4, 4);
  // A line without length has no direction, and one without width has no area; neither paints a
  // pixel.
  none.StrokeLine(1, 1, 1, 1, 3, C(0xffffffff));
  none.StrokeLine(0, 0, 3, 3, 0, C(0xffffffff));
  EXPECT_EQ(mask(none, Color{}), (std::vector<std::string>{"....", "....", "....", "...."}));

  // Anti-aliased diagonal: partial coverage at the sides, symmetric about the line.
  Image a(10, 10);
  a.StrokeLine(1, 1, 9, 9, 2, C(0xffffffff), true);
  // Pixel (5, 5) is centred on the line and its far corners are 0.71 away, inside the half width
  // of 1, so all its samples count. Pixel (5, 6) reaches from 0 to 1.41 and is cut.
  EXPECT_EQ(a.At(5, 5), C(0xffffffff));
  EXPECT_GT(a.At(5, 6).A, 0);
  EXPECT_LT(a.At(5, 6).A, 255);
  EXPECT_EQ(a.At(5, 6), a.At(6, 5));
}

TEST(ImageTest, CircleCoversCentresInsideTheOpenDisc) {
  Image img(10, 10);
  // The distance must be less than the radius: centre (4.5, 3.5) is 1.58 from (5, 5) and in, (3.5,
  // 3.5) is 2.12 away and out.
  img.FillCircle(5, 5, 2, C(0xffffffff));
  EXPECT_EQ(mask(img, Color{}),
            (std::vector<std::string>{"..........", "..........", "..........", "....xx....",
                                      "...xxxx...", "...xxxx...", "....xx....", "..........",
                                      "..........", ".........."}));
  Image edge(3, 1);
  edge.FillCircle(0, 0.5, 1.5, C(0xffffffff));  // pixel 1's centre at distance 1.5: outside
  EXPECT_EQ(mask(edge, Color{}), (std::vector<std::string>{"x.."}));
}

TEST(ImageTest, AntiAliasedCircleCoverage) {
  Image img(30, 30);
  const double r = 11;
  img.FillCircle(15, 15, r, C(0xffffffff), true);
  EXPECT_EQ(img.At(15, 15), C(0xffffffff));
  EXPECT_EQ(img.At(0, 0), Color{});
  double area = 0;
  for (int y = 0; y < 30; y++) {
    for (int x = 0; x < 30; x++) {
      const Color c = img.At(x, y);
      // Alpha is the covered share of a pixel, so the sum approximates the disc's area, pi * 121 =
      // 380.1, with 2 percent or 7.6 pixels allowed.
      area += c.A / 255.0;
      EXPECT_EQ(c, img.At(29 - x, y)) << x << "," << y;  // symmetric about the centre
      EXPECT_EQ(c, img.At(y, x)) << x << "," << y;
      EXPECT_TRUE(c.R == c.A && c.G == c.A && c.B == c.A);
    }
  }
  EXPECT_NEAR(area, M_PI * r * r, 0.02 * M_PI * r * r);
  // A pixel on the rim is partly covered: (7, 7) spans distances 9.9 .. 11.3 from the centre.
  EXPECT_GT(img.At(7, 7).A, 0);
  EXPECT_LT(img.At(7, 7).A, 255);
}

TEST(ImageTest, DrawImageTranslatesByPixelCentres) {
  Image src(2, 1);
  src.Set(0, 0, C(0xff0000ff));
  src.Set(1, 0, C(0x00ff00ff));
  struct Case {
    double tx;
    std::vector<Color> want;
  } cases[] = {
      {0, {C(0xff0000ff), C(0x00ff00ff), Color{}, Color{}}},
      {0.5, {C(0xff0000ff), C(0x00ff00ff), Color{}, Color{}}},  // centre 0.5 on the left edge: in
      {0.6, {Color{}, C(0xff0000ff), C(0x00ff00ff), Color{}}},
      {1.5, {Color{}, C(0xff0000ff), C(0x00ff00ff), Color{}}},
      {-1, {C(0x00ff00ff), Color{}, Color{}, Color{}}},
  };
  for (const Case& c : cases) {
    Image dst(4, 1);
    // Destination centre i + 0.5 reads source position i + 0.5 - tx, rounded down. With tx 0.6
    // pixel 0 maps to -0.1, outside the source, and pixel 1 to 0.9, source pixel 0.
    dst.DrawImage(src, Geo{1, 1, c.tx, 0});
    for (int x = 0; x < 4; x++) EXPECT_EQ(dst.At(x, 0), c.want[x]) << "tx " << c.tx << " x " << x;
  }
}

TEST(ImageTest, DrawImageMirrorsWithNegativeScale) {
  Image src(3, 1);
  src.Set(0, 0, C(0x010101ff));
  src.Set(1, 0, C(0x020202ff));
  src.Set(2, 0, C(0x030303ff));
  Image dst(3, 1);
  // Scale -1 turns the source span 0 to 3 into -3 to 0, and the offset 3 brings it back: centre
  // 0.5 reads (0.5 - 3) / -1 = 2.5, source pixel 2.
  dst.DrawImage(src, Geo{-1, 1, 3, 0});
  EXPECT_EQ(dst.At(0, 0), C(0x030303ff));
  EXPECT_EQ(dst.At(1, 0), C(0x020202ff));
  EXPECT_EQ(dst.At(2, 0), C(0x010101ff));
}

// The background case: 1312 x 816 drawn into 320 x 200. Each source pixel encodes its own
// coordinates, and every destination pixel must hold the one whose cell contains its centre.
TEST(ImageTest, NearestScalingByANonIntegerFactor) {
  Image src(1312, 816);
  for (int y = 0; y < 816; y++) {
    for (int x = 0; x < 1312; x++) {
      // A column up to 1311 needs two bytes, red for the low and green for the high one. Only the
      // low byte of the row fits in blue, so rows are compared modulo 256.
      src.Set(x, y, Color{uint8_t(x & 255), uint8_t(x >> 8), uint8_t(y & 255), 255});
    }
  }
  Image dst(320, 200);
  dst.DrawImage(src, Geo{320.0 / 1312, 200.0 / 816, 0, 0});
  for (int j = 0; j < 200; j++) {
    for (int i = 0; i < 320; i++) {
      // floor((i + 0.5) * 1312 / 320) in exact integer arithmetic; likewise for rows, where
      // j = 12 lands exactly on the boundary of source row 51.
      const int sx = (2 * i + 1) * 1312 / 640, sy = (2 * j + 1) * 816 / 400;
      const Color c = dst.At(i, j);
      ASSERT_EQ(c.R | c.G << 8, sx) << i << "," << j;
      ASSERT_EQ(c.B, sy & 255) << i << "," << j;
    }
  }
  EXPECT_EQ(dst.At(0, 12).B, 51);
}

// Sizes where a destination centre falls exactly on a source cell boundary and the plain
// floating-point quotient lands just below it.
TEST(ImageTest, NearestScalingKeepsExactBoundaries) {
  for (auto [n, m] : {std::pair{48, 200}, {44, 50}, {50, 7}, {68, 50}}) {
    Image src(n, 1);
    for (int x = 0; x < n; x++) src.Set(x, 0, Color{uint8_t(x), 0, 0, 255});
    Image dst(m, 1);
    dst.DrawImage(src, Geo{double(m) / n, 1, 0, 0});
    for (int i = 0; i < m; i++) {
      // Whole-number form of floor((i + 0.5) * n / m). For 48 -> 200, i = 12 gives 25 * 48 / 400 =
      // 3 exactly, where a rounding error downwards would pick source pixel 2.
      ASSERT_EQ(dst.At(i, 0).R, (2 * i + 1) * n / (2 * m)) << n << " -> " << m << " at " << i;
    }
  }
}

TEST(ImageTest, ColourScaledGlyphTakesTheColourExactly) {
  // A glyph-like image: white body, black shadow, transparent rest.
  Image glyph(3, 1);
  glyph.Set(0, 0, C(0xffffffff));
  glyph.Set(1, 0, C(0x000000ff));
  const Color bg = C(0x0a141eff);
  for (Color col : {C(0xe04020ff), C(0xe0402080), C(0x10203040)}) {
    Image dst = filled(3, 1, bg);
    // Each factor rounds back to the byte it came from, so the white pixel turns into col itself
    // and the black one takes only its alpha; the third pixel is never set and leaves the
    // background.
    const ColorScale k{col.R / 255.f, col.G / 255.f, col.B / 255.f, col.A / 255.f};
    dst.DrawImage(glyph, Geo{}, k);
    EXPECT_EQ(dst.At(0, 0), refOver(col, bg)) << col.Hex();
    EXPECT_EQ(dst.At(1, 0), refOver(Color{0, 0, 0, col.A}, bg)) << col.Hex();
    EXPECT_EQ(dst.At(2, 0), bg) << col.Hex();
  }
  // Factors above one brighten and saturate.
  Image dst(1, 1);
  Image grey = filled(1, 1, C(0x604020ff));
  dst.DrawImage(grey, Geo{}, ColorScale{2, 2, 8, 1});
  EXPECT_EQ(dst.At(0, 0), C(0xc080ffff));
}

TEST(ImageTest, SubImagesAreViewsSharingPixels) {
  Image img(4, 4);
  Image view = img.Sub(1, 1, 2, 2);
  EXPECT_EQ(view.PixelsId(), img.PixelsId());
  EXPECT_EQ(view.Width(), 2);
  view.FillRect(-5, -5, 50, 50, C(0xffffffff));  // clipped to the view
  view.FillCircle(0, 0, 10, C(0xffffffff));
  EXPECT_EQ(mask(img, Color{}), (std::vector<std::string>{"....", ".xx.", ".xx.", "...."}));
  img.Set(2, 2, C(0x12345678));
  EXPECT_EQ(view.At(1, 1), C(0x12345678));
  view.Fill(C(0x000000ff));
  EXPECT_EQ(img.At(0, 0), Color{});
  EXPECT_EQ(img.At(1, 1), C(0x000000ff));

  img.Set(3, 3, C(0x12345678));
  // The second Sub starts at (2, 2) of img and gets 2 of its 5 columns and rows, so its (1, 1) is
  // the pixel set at (3, 3).
  Image nested = img.Sub(1, 1, 3, 3).Sub(1, 1, 5, 5);  // clipped to the parent view
  EXPECT_EQ(nested.Width(), 2);
  EXPECT_EQ(nested.Height(), 2);
  EXPECT_EQ(nested.At(1, 1), C(0x12345678));
  EXPECT_TRUE(img.Sub(5, 0, 2, 2).Empty());
  EXPECT_TRUE(img.Sub(-3, -3, 2, 2).Empty());

  // Drawing from a view reads only the view (an atlas cell).
  Image atlas(4, 1);
  atlas.Set(1, 0, C(0xff0000ff));
  atlas.Set(2, 0, C(0x00ff00ff));
  Image dst(4, 1);
  // Atlas pixel 1 is stretched over three columns. Column 3 would sample 3.5 / 3 = 1.17, the green
  // neighbour, if the view's end were not respected.
  dst.DrawImage(atlas.Sub(1, 0, 1, 1), Geo{3, 1, 0, 0});
  EXPECT_EQ(mask(dst, Color{}), (std::vector<std::string>{"xxx."}));
  EXPECT_EQ(dst.At(2, 0), C(0xff0000ff));

  // Unlike Sub, Clone copies the pixels, so a write to copy does not reach img.
  Image copy = img.Clone();
  EXPECT_NE(copy.PixelsId(), img.PixelsId());
  copy.Set(0, 0, C(0xffffffff));
  EXPECT_EQ(img.At(0, 0), Color{});
  EXPECT_EQ(copy.At(1, 1), C(0x000000ff));
}

}  // namespace
}  // namespace tolvane
