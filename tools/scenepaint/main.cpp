// Paints Bögrevár's two rooms, the props that change in them, its player figure, its cat with a
// portrait and its item pictures as pixel art.
//
// Each picture is painted on the grid it is shown at (320 x 200 for the rooms, 28 x 62 for the
// player's box) and then blown up to its file size so that the engine's nearest-neighbour scaling
// back to that grid gives exactly the painted pixels. Usage: bogrevar_paint <demo/assets dir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/gfx/color.h"
#include "platform/gfx/image.h"
#include "platform/gfx/picture.h"

using tolvane::Color;
using tolvane::Image;

namespace {

Color rgb(int r, int g, int b) {
  return Color{uint8_t(r), uint8_t(g), uint8_t(b), 255};
}
Color shade(Color c, double f) {
  auto ch = [&](uint8_t v) { return uint8_t(std::clamp(int(std::lround(v * f)), 0, 255)); };
  return Color{ch(c.R), ch(c.G), ch(c.B), c.A};
}

// A small raster with the few strokes pixel art needs; every colour is opaque or fully clear.
struct Canvas {
  Image img;
  Canvas(int w, int h) : img(w, h) {}
  void px(int x, int y, Color c) { img.Set(x, y, c); }
  void rect(int x, int y, int w, int h, Color c) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) px(i, j, c);
  }
  void frame(int x, int y, int w, int h, Color c) {
    for (int i = x; i < x + w; ++i) px(i, y, c), px(i, y + h - 1, c);
    for (int j = y; j < y + h; ++j) px(x, j, c), px(x + w - 1, j, c);
  }
  // A box with a dark outline, a lit top-left edge and a shaded bottom-right edge.
  void box(int x, int y, int w, int h, Color c, Color outline) {
    rect(x, y, w, h, c);
    for (int i = x + 1; i < x + w - 1; ++i)
      px(i, y + 1, shade(c, 1.18)), px(i, y + h - 2, shade(c, 0.75));
    for (int j = y + 1; j < y + h - 1; ++j)
      px(x + 1, j, shade(c, 1.12)), px(x + w - 2, j, shade(c, 0.8));
    frame(x, y, w, h, outline);
  }
  void disc(double cx, double cy, double r, Color c) {
    for (int j = int(cy - r - 1); j <= int(cy + r + 1); ++j)
      for (int i = int(cx - r - 1); i <= int(cx + r + 1); ++i)
        if ((i + 0.5 - cx) * (i + 0.5 - cx) + (j + 0.5 - cy) * (j + 0.5 - cy) <= r * r) px(i, j, c);
  }
  void ring(double cx, double cy, double r, Color c) {
    for (int j = int(cy - r - 1); j <= int(cy + r + 1); ++j)
      for (int i = int(cx - r - 1); i <= int(cx + r + 1); ++i) {
        double d = std::sqrt((i + 0.5 - cx) * (i + 0.5 - cx) + (j + 0.5 - cy) * (j + 0.5 - cy));
        if (d <= r && d > r - 1.2) px(i, j, c);
      }
  }
  void line(int x0, int y0, int x1, int y1, Color c) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1,
        sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
      px(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  // Ordered two-colour dither, for soft gradients.
  void dither(int x, int y, int w, int h, Color a, Color b, double t) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) px(i, j, (bayer[j & 3][i & 3] + 0.5) / 16.0 < t ? b : a);
  }
  // Vertical gradient from top colour a to bottom colour b, dithered between bands.
  void vgrad(int x, int y, int w, int h, Color a, Color b) {
    for (int j = 0; j < h; ++j) {
      double t = h > 1 ? double(j) / (h - 1) : 0;
      Color lo = a, hi = b;
      for (int i = 0; i < w; ++i) {
        static const int bayer[4][4] = {
            {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        px(x + i, y + j, (bayer[(y + j) & 3][(x + i) & 3] + 0.5) / 16.0 < t ? hi : lo);
      }
    }
  }
};

// Blows a painted grid up to the file size: pixel (sx, sy) takes the grid cell floor(s * n / N),
// which nearest sampling maps back onto exactly that cell.
Image blowUp(const Image& src, int w, int h) {
  Image out(w, h);
  for (int y = 0; y < h; ++y) {
    int gy = int(int64_t(y) * src.Height() / h);
    for (int x = 0; x < w; ++x) out.Set(x, y, src.At(int(int64_t(x) * src.Width() / w), gy));
  }
  return out;
}

// Palette: warm wood, cream walls, morning light.
const Color ink = rgb(34, 22, 18);
const Color wood = rgb(132, 82, 46);
const Color woodDark = rgb(96, 58, 34);
const Color woodLight = rgb(170, 112, 64);
const Color wallTop = rgb(222, 196, 156);
const Color wallBottom = rgb(196, 164, 122);
const Color skirting = rgb(110, 70, 42);
const Color floorA = rgb(150, 96, 56);
const Color floorB = rgb(126, 78, 44);
const Color skyA = rgb(170, 206, 232);
const Color skyB = rgb(246, 216, 168);
const Color brass = rgb(212, 170, 72);
const Color cream = rgb(246, 236, 214);

void paintFloor(Canvas& c, int top) {
  c.rect(0, top, 320, 200 - top, floorA);
  for (int y = top; y < 200; y += 6) {
    for (int x = 0; x < 320; ++x) c.px(x, y, floorB);
    int off = ((y - top) / 6) % 2 ? 0 : 23;
    for (int x = off; x < 320; x += 46)
      for (int j = 1; j < 6 && y + j < 200; ++j) c.px(x, y + j, floorB);
  }
  for (int x = 0; x < 320; ++x) c.px(x, top, shade(floorB, 0.8));
}

void paintWall(Canvas& c, int top, int bottom) {
  c.vgrad(0, top, 320, bottom - top, wallTop, wallBottom);
  // Faint wallpaper stripes.
  for (int x = 6; x < 320; x += 16)
    for (int y = top; y < bottom; y += 2) c.px(x, y, shade(wallTop, 0.93));
  c.rect(0, bottom - 6, 320, 6, skirting);
  for (int x = 0; x < 320; ++x) c.px(x, bottom - 6, shade(skirting, 1.3)), c.px(x, bottom - 1, ink);
}

void paintBedroom(Canvas& c) {
  paintWall(c, 0, 132);
  paintFloor(c, 132);
  // Ceiling shadow.
  c.dither(0, 0, 320, 14, shade(wallTop, 0.8), wallTop, 0.5);

  // Window with curtains (between the nightstand and the door).
  int wx = 168, wy = 30, ww = 70, wh = 62;
  c.box(wx - 3, wy - 3, ww + 6, wh + 6, woodLight, ink);
  c.vgrad(wx, wy, ww, wh, skyA, skyB);
  c.disc(wx + 50, wy + 44, 7, rgb(255, 232, 170));  // the low morning sun
  c.rect(wx + ww / 2 - 1, wy, 2, wh, woodLight);
  c.rect(wx, wy + wh / 2 - 1, ww, 2, woodLight);
  c.rect(wx - 6, wy + wh + 3, ww + 12, 4, woodLight);
  c.frame(wx - 6, wy + wh + 3, ww + 12, 4, ink);
  Color curtain = rgb(176, 62, 52), curtainDark = rgb(130, 40, 36);
  for (int side = 0; side < 2; ++side) {
    int cx = side == 0 ? wx - 10 : wx + ww - 8;
    c.rect(cx, wy - 6, 18, wh + 16, curtain);
    for (int x = cx + 3; x < cx + 18; x += 5) c.rect(x, wy - 6, 2, wh + 16, curtainDark);
    c.frame(cx, wy - 6, 18, wh + 16, ink);
  }
  c.rect(wx - 14, wy - 9, ww + 28, 3, brass);
  c.frame(wx - 14, wy - 9, ww + 28, 3, ink);

  // A small picture above the bed.
  c.box(48, 30, 34, 24, woodDark, ink);
  c.vgrad(51, 33, 28, 18, rgb(120, 170, 120), rgb(80, 120, 90));
  c.line(52, 48, 60, 38, rgb(60, 90, 70));
  c.line(60, 38, 70, 48, rgb(60, 90, 70));

  // Bed (20, 70, 90, 60): headboard at the left, quilt, pillow.
  c.box(20, 70, 12, 60, wood, ink);                 // headboard
  c.box(104, 96, 6, 34, wood, ink);                 // footboard
  c.box(30, 100, 76, 18, rgb(236, 232, 220), ink);  // mattress side
  Color quilt = rgb(70, 104, 160), quiltDark = rgb(50, 76, 124);
  c.box(46, 92, 62, 22, quilt, ink);  // quilt
  for (int x = 52; x < 104; x += 10) c.rect(x, 94, 1, 18, quiltDark);
  for (int y = 98; y < 112; y += 7) c.rect(47, y, 60, 1, quiltDark);
  c.box(32, 88, 20, 12, cream, ink);  // pillow
  c.rect(34, 96, 16, 2, shade(cream, 0.85));
  c.rect(26, 118, 4, 12, woodDark), c.rect(100, 118, 4, 12, woodDark);  // legs

  // Nightstand (115, 80, 35, 50) with an alarm clock on top.
  c.box(116, 100, 33, 30, wood, ink);
  c.box(114, 97, 37, 5, woodLight, ink);
  c.box(119, 104, 27, 10, woodDark, ink);
  c.box(119, 116, 27, 10, woodDark, ink);
  c.rect(131, 108, 3, 2, brass), c.rect(131, 120, 3, 2, brass);
  // Alarm clock with two bells.
  c.disc(125, 84, 3, brass), c.disc(140, 84, 3, brass);
  c.disc(132.5, 89.5, 8, rgb(190, 48, 40));
  c.disc(132.5, 89.5, 6, cream);
  c.line(132, 90, 132, 85, ink), c.line(132, 90, 136, 90, ink);
  c.ring(132.5, 89.5, 8, ink);
  c.rect(126, 96, 2, 2, ink), c.rect(138, 96, 2, 2, ink);
  // The rusty key beside the clock is a prop (paintKeyOnNightstand), gone once taken.

  // Wooden door at the right (260, 50, 40, 90).
  c.box(256, 46, 48, 88, woodDark, ink);  // frame
  c.box(260, 50, 40, 84, wood, ink);
  c.box(264, 56, 32, 30, woodLight, woodDark);
  c.box(264, 92, 32, 36, woodLight, woodDark);
  c.disc(293, 98, 2.2, brass);
  c.px(292, 97, rgb(255, 230, 150));

  // Rug in front of the bed.
  c.box(40, 150, 80, 12, rgb(150, 60, 56), ink);
  for (int x = 44; x < 116; x += 6) c.rect(x, 152, 3, 8, rgb(196, 140, 80));
  // Slippers by the bed.
  c.box(70, 138, 8, 4, rgb(90, 120, 90), ink);
  c.box(80, 139, 8, 4, rgb(90, 120, 90), ink);
}

void paintKitchen(Canvas& c) {
  paintWall(c, 0, 132);
  // Tiles behind the counter.
  for (int y = 62; y < 110; y += 8)
    for (int x = 24; x < 240; x += 8) c.frame(x, y, 8, 8, shade(wallBottom, 0.92));
  paintFloor(c, 132);
  for (int y = 132; y < 200; y += 8)
    for (int x = ((y / 8) % 2) * 8; x < 320; x += 16) c.rect(x, y + 1, 8, 7, shade(floorA, 1.08));
  c.dither(0, 0, 320, 14, shade(wallTop, 0.8), wallTop, 0.5);

  // Open doorway at the left (0, 40, 22, 90): a dim hallway beyond.
  c.rect(0, 36, 26, 96, woodDark);
  c.vgrad(0, 40, 22, 70, rgb(96, 78, 66), rgb(132, 106, 84));
  c.rect(0, 110, 22, 22, rgb(92, 62, 40));  // the hallway's floor
  for (int y = 114; y < 132; y += 5) c.rect(0, y, 22, 1, rgb(72, 48, 32));
  c.rect(0, 40, 22, 2, rgb(50, 40, 36));
  c.frame(-1, 36, 27, 96, ink);
  c.rect(22, 40, 4, 92, woodLight);
  c.frame(22, 40, 4, 92, ink);

  // Counter from the doorway to the cat's corner.
  Color counterTop = rgb(204, 190, 170);
  c.box(28, 110, 210, 6, counterTop, ink);
  c.box(30, 115, 206, 17, wood, ink);
  for (int x = 30; x + 41 <= 236; x += 41) c.box(x + 2, 117, 37, 13, woodLight, woodDark);

  // Wall cupboard (30, 40, 80, 80) above the counter.
  c.box(30, 40, 80, 56, wood, ink);
  c.box(34, 44, 34, 48, woodLight, woodDark);
  c.box(72, 44, 34, 48, woodLight, woodDark);
  c.rect(65, 64, 2, 6, brass), c.rect(73, 64, 2, 6, brass);
  c.rect(68, 66, 4, 3, rgb(60, 50, 40));  // keyhole plate
  c.px(69, 67, ink), c.px(70, 67, ink);
  c.rect(30, 96, 80, 3, woodDark);

  // Open shelf of mugs (115, 45, 35, 50).
  c.box(115, 45, 35, 4, woodLight, ink);
  c.box(115, 68, 35, 4, woodLight, ink);
  c.box(115, 91, 35, 4, woodLight, ink);
  c.rect(116, 49, 2, 42, woodDark), c.rect(147, 49, 2, 42, woodDark);
  Color mugs[] = {rgb(200, 70, 60),  rgb(240, 230, 210), rgb(80, 130, 190),
                  rgb(230, 180, 70), rgb(120, 170, 110), rgb(200, 70, 60)};
  // The sixth mug is a prop (paintMugOnShelf): the one the player takes.
  for (int i = 0; i < 5; ++i) {
    int mx = 120 + (i % 3) * 9, my = i < 3 ? 58 : 81;
    c.box(mx, my, 7, 10, mugs[i], ink);
    c.frame(mx + 6, my + 2, 3, 5, ink);
  }

  // Coffee machine (160, 75, 50, 55) on the counter.
  Color steel = rgb(120, 124, 132), steelDark = rgb(80, 82, 90);
  c.box(166, 76, 38, 34, steel, ink);  // body
  c.box(166, 76, 38, 8, steelDark, ink);
  c.box(170, 86, 20, 12, rgb(40, 36, 40), ink);  // brewing bay
  c.rect(178, 86, 4, 3, steelDark);
  c.rect(173, 97, 12, 1, steelDark);            // the drip tray; the mug is a prop
  c.box(192, 86, 9, 20, rgb(70, 60, 60), ink);  // water tank
  c.rect(193, 92, 7, 12, rgb(120, 170, 200));
  c.disc(172, 80, 1.5, rgb(90, 220, 110));  // power light
  c.rect(164, 108, 42, 3, steelDark);
  // The bean hopper on top, empty glass until the beans go in (paintBeansInMachine).
  c.box(184, 68, 12, 9, rgb(170, 190, 200), ink);
  c.rect(186, 70, 8, 5, rgb(200, 214, 222));

  // Clock and calendar on the right-hand wall, below the cat's panel.
  const double cx = 262, cy = 80;
  c.disc(cx, cy, 11, woodDark);
  c.disc(cx, cy, 9, cream);
  c.ring(cx, cy, 11, ink);
  for (int k = 0; k < 12; ++k) {
    double a = k * M_PI / 6;
    c.px(int(cx + 7.2 * std::cos(a)), int(cy + 7.2 * std::sin(a)), ink);
  }
  c.line(int(cx), int(cy), int(cx), int(cy) - 6, ink),
      c.line(int(cx), int(cy), int(cx) + 4, int(cy) + 2, ink);
  const int kx = 284, ky = 68;
  c.box(kx, ky, 26, 34, cream, ink);
  c.rect(kx + 1, ky + 1, 24, 7, rgb(190, 60, 50));
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 5; ++k) c.rect(kx + 3 + k * 4, ky + 11 + r * 5, 2, 2, shade(cream, 0.6));
  c.frame(kx + 14, ky + 21, 5, 5, rgb(190, 60, 50));  // today is circled
  c.px(kx + 13, ky - 2, ink);

  // The cat's bowl in the corner.
  c.box(244, 146, 14, 5, rgb(90, 130, 190), ink);
  c.rect(246, 146, 10, 1, rgb(150, 100, 60));
}

// The player: barefoot, tousled hair, striped pyjamas, on a clear ground. One 28 x 62 frame per
// pose; the sheet holds the front (standing, blinking, talking, stepping), the back and the
// right side (the left is the right one mirrored by the engine).
const Color skin = rgb(240, 196, 156), skinDark = rgb(204, 150, 114);
const Color hair = rgb(92, 60, 36), hairLight = rgb(130, 88, 52);
const Color pj = rgb(92, 132, 196), pjStripe = rgb(236, 236, 244), pjDark = rgb(62, 96, 150);
const Color lips = rgb(170, 90, 80), mouthDark = rgb(110, 40, 40);

enum Mouth { MouthYawn, MouthOpen, MouthShut };

struct FrontPose {
  bool back = false;  // seen from behind
  bool blink = false;
  Mouth mouth = MouthYawn;
  int lift = 0;  // -1 the left leg lifted, 1 the right one
};

void outlineRect(Canvas& c, int x, int y, int w, int h) {
  c.rect(x, y, w, h, ink);
}

// The untidy, slept-on mop with tufts sticking out every way, as both views show it.
void paintMop(Canvas& c) {
  outlineRect(c, 8, 2, 12, 7);
  c.rect(9, 3, 10, 5, hair);
  const int tufts[][2] = {{7, 2},  {8, 1},  {10, 0}, {11, 1}, {13, 1}, {15, 0}, {16, 1},
                          {18, 1}, {19, 2}, {20, 3}, {21, 5}, {6, 5},  {7, 4}};
  for (const auto& t : tufts) c.px(t[0], t[1], ink);
  c.rect(9, 2, 2, 1, hair), c.rect(12, 2, 2, 1, hair), c.rect(15, 1, 1, 2, hair);
  c.rect(17, 2, 2, 1, hair), c.px(19, 3, hair), c.px(20, 4, hair), c.px(7, 5, hair);
  c.px(11, 3, hairLight), c.px(14, 3, hairLight), c.px(16, 4, hairLight), c.px(10, 5, hairLight),
      c.px(18, 5, hairLight);
}

void paintFront(Canvas& c, const FrontPose& pose) {
  auto o = [&](int x, int y, int w, int h) { outlineRect(c, x, y, w, h); };
  paintMop(c);
  // Face, or the back of the head.
  o(8, 6, 12, 11);
  c.rect(9, 7, 10, 9, skin);
  if (pose.back) {
    c.rect(9, 6, 10, 8, hair);
    for (int x = 10; x < 18; x += 3) c.px(x, 9, hairLight), c.px(x + 1, 12, hairLight);
    c.rect(9, 14, 10, 2, skinDark);  // the nape
    c.px(8, 10, skin), c.px(19, 10, skin);
  } else {
    c.rect(9, 6, 10, 2, hair), c.px(12, 8, hair), c.px(17, 8, hair);
    if (pose.blink) {
      c.rect(10, 10, 2, 1, skinDark), c.rect(16, 10, 2, 1, skinDark);
    } else {
      c.px(11, 10, ink), c.px(16, 10, ink);  // sleepy eyes
    }
    c.rect(11, 11, 2, 1, skinDark), c.rect(15, 11, 2, 1, skinDark);
    c.px(14, 12, skinDark);  // nose
    switch (pose.mouth) {
      case MouthYawn:
        c.rect(13, 14, 3, 1, lips);
        break;
      case MouthOpen:
        c.rect(13, 13, 3, 3, lips), c.px(14, 14, mouthDark), c.px(14, 13, mouthDark);
        break;
      case MouthShut:
        c.rect(13, 14, 3, 1, skinDark);
        break;
    }
    c.px(8, 10, skin), c.px(19, 10, skin);  // ears
  }
  // Neck.
  c.rect(12, 17, 4, 2, skinDark);
  // Pyjama top with horizontal stripes and a collar (buttons in front).
  o(5, 19, 18, 18);
  c.rect(6, 20, 16, 16, pj);
  for (int y = 22; y < 36; y += 3) c.rect(6, y, 16, 1, pjStripe);
  if (pose.back) {
    c.rect(10, 19, 8, 2, pjDark);
  } else {
    c.rect(12, 19, 4, 3, pjDark), c.px(13, 20, skinDark), c.px(14, 20, skinDark);
    for (int y = 23; y < 35; y += 4) c.px(14, y, ink);  // buttons
  }
  // Arms at the sides, hands; a stepping leg swings the other side's arm up a little.
  const int swingL = pose.lift > 0 ? -1 : 0, swingR = pose.lift < 0 ? -1 : 0;
  o(2, 20, 5, 17 + swingL), o(21, 20, 5, 17 + swingR);
  c.rect(3, 21, 3, 14 + swingL, pj), c.rect(22, 21, 3, 14 + swingR, pj);
  for (int y = 22; y < 35; y += 3) {
    if (y < 35 + swingL) c.rect(3, y, 3, 1, pjStripe);
    if (y < 35 + swingR) c.rect(22, y, 3, 1, pjStripe);
  }
  c.rect(3, 35 + swingL, 3, 3, skin), c.rect(22, 35 + swingR, 3, 3, skin);
  c.px(2, 37 + swingL, ink), c.px(6, 37 + swingL, ink), c.px(21, 37 + swingR, ink),
      c.px(25, 37 + swingR, ink);
  c.rect(3, 38 + swingL, 3, 1, ink), c.rect(22, 38 + swingR, 3, 1, ink);
  // Pyjama trousers, striped the other way, two legs; a lifted leg ends two pixels higher.
  const int upL = pose.lift < 0 ? 2 : 0, upR = pose.lift > 0 ? 2 : 0;
  o(6, 36, 8, 22 - upL), o(14, 36, 8, 22 - upR);
  c.rect(7, 37, 6, 20 - upL, pj), c.rect(15, 37, 6, 20 - upR, pj);
  c.rect(13, 40, 2, 17 - std::max(upL, upR), ink);
  for (int x = 8; x < 21; x += 3) {
    if (x == 13 || x == 14) continue;
    c.rect(x, 37, 1, 20 - (x < 13 ? upL : upR), pjStripe);
  }
  c.rect(7, 37, 14, 1, pjDark);
  // Bare feet (heels from behind).
  o(5, 57 - upL, 8, 5), o(15, 57 - upR, 8, 5);
  c.rect(6, 58 - upL, 6, 3, skin), c.rect(16, 58 - upR, 6, 3, skin);
  if (pose.back) {
    c.rect(6, 58 - upL, 6, 1, skinDark), c.rect(16, 58 - upR, 6, 1, skinDark);
  } else {
    c.px(6, 58 - upL, skinDark), c.px(21, 58 - upR, skinDark);
    c.rect(6, 60 - upL, 6, 1, skinDark), c.rect(16, 60 - upR, 6, 1, skinDark);
  }
}

// A leg seen from the side, from the hip (x at the top row) to the ankle, five pixels wide with
// an outline, its stripes running down it; then the foot pointing right.
void paintSideLeg(Canvas& c, int hipX, int ankleX, int top, int bottom, Color cloth, Color stripe) {
  const int n = bottom - top;
  for (int j = 0; j <= n; ++j) {
    const int x = hipX + (ankleX - hipX) * j / std::max(n, 1);
    c.rect(x - 1, top + j, 7, 1, ink);
    c.rect(x, top + j, 5, 1, cloth);
    c.px(x + 2, top + j, stripe);
  }
  c.rect(ankleX - 1, bottom + 1, 9, 4, ink);
  c.rect(ankleX, bottom + 1, 7, 2, skin);
  c.rect(ankleX, bottom + 3, 7, 1, skinDark);
}

// The right side: the mop over the back of the head, an eye and the nose to the right, one arm
// swinging (-1 back, 0 hanging, 1 forward), the legs in a stride (the far leg darker), the mouth
// open to talk or not.
void paintSide(Canvas& c, int stride, int arm, bool talking = false) {
  // Head in profile.
  outlineRect(c, 9, 2, 11, 7);
  c.rect(10, 3, 9, 5, hair);
  const int tufts[][2] = {{9, 1}, {11, 0}, {13, 1}, {15, 0}, {17, 1}, {8, 3}, {7, 5}, {8, 7}};
  for (const auto& t : tufts) c.px(t[0], t[1], ink);
  c.px(12, 3, hairLight), c.px(15, 4, hairLight), c.px(11, 6, hairLight);
  outlineRect(c, 9, 6, 11, 11);
  c.rect(10, 7, 9, 9, skin);
  c.rect(10, 6, 5, 6, hair), c.rect(10, 12, 3, 3, hair);  // hair over the back and the ear
  c.px(13, 10, skinDark), c.px(13, 11, skinDark);         // the ear
  c.px(17, 10, ink);                                      // the eye
  c.px(20, 12, skin), c.px(20, 11, ink), c.px(21, 12, ink), c.px(20, 13, ink);  // the nose
  if (talking) {
    c.rect(17, 13, 3, 2, lips), c.px(18, 14, mouthDark), c.px(19, 13, skin);
  } else {
    c.rect(17, 14, 2, 1, lips);
  }
  c.rect(12, 17, 4, 2, skinDark);  // neck
  // Legs: the far one first, darker.
  const Color farCloth = pjDark, farStripe = shade(pjStripe, 0.75);
  const int reach = 5 * stride;  // ankle offset of the near leg from the hip
  if (stride == 0) {
    paintSideLeg(c, 11, 11, 36, 56, farCloth, farStripe);
    paintSideLeg(c, 12, 12, 36, 56, pj, pjStripe);
  } else {
    paintSideLeg(c, 11, 11 - reach, 36, 56, farCloth, farStripe);
    paintSideLeg(c, 11, 11 + reach, 36, 56, pj, pjStripe);
  }
  // Body: a narrower striped top.
  outlineRect(c, 8, 19, 12, 18);
  c.rect(9, 20, 10, 16, pj);
  for (int y = 22; y < 36; y += 3) c.rect(9, y, 10, 1, pjStripe);
  c.rect(15, 19, 4, 2, pjDark);  // collar
  // The near arm, from the shoulder.
  const int handX = 12 + 4 * arm, handY = arm == 0 ? 35 : 33;
  for (int j = 0; j <= handY - 21; ++j) {
    const int x = 12 + (handX - 12) * j / (handY - 21);
    c.rect(x - 1, 21 + j, 5, 1, ink);
    c.rect(x, 21 + j, 3, 1, pj);
    if (j % 3 == 1) c.rect(x, 21 + j, 3, 1, pjStripe);
  }
  outlineRect(c, handX - 1, handY, 5, 4);
  c.rect(handX, handY, 3, 3, skin);
}

// Talking from behind: the head dips a pixel, a nod, as the mouth cannot be seen.
void paintBackNod(Canvas& c) {
  paintFront(c, {.back = true});
  for (int y = 17; y >= 1; --y)
    for (int x = 5; x < 23; ++x) c.px(x, y, c.img.At(x, y - 1));
  for (int x = 5; x < 23; ++x) c.px(x, 0, Color{0, 0, 0, 0});
}

// The poses painted into the sheet, by column and row of 28 x 62 cells.
struct Pose {
  int col, row;
  void (*paint)(Canvas&);
};
const Pose kPoses[] = {
    {0, 0, [](Canvas& c) { paintFront(c, {}); }},
    {1, 0, [](Canvas& c) { paintFront(c, {.blink = true}); }},
    {2, 0, [](Canvas& c) { paintFront(c, {.mouth = MouthOpen}); }},
    {3, 0, [](Canvas& c) { paintFront(c, {.mouth = MouthShut}); }},
    {4, 0, [](Canvas& c) { paintFront(c, {.lift = -1}); }},
    {5, 0, [](Canvas& c) { paintFront(c, {.lift = 1}); }},
    {0, 1, [](Canvas& c) { paintFront(c, {.back = true}); }},
    {1, 1, [](Canvas& c) { paintFront(c, {.back = true, .lift = -1}); }},
    {2, 1, [](Canvas& c) { paintFront(c, {.back = true, .lift = 1}); }},
    {3, 1, paintBackNod},
    {0, 2, [](Canvas& c) { paintSide(c, 0, 0); }},
    {1, 2, [](Canvas& c) { paintSide(c, 1, -1); }},
    {2, 2, [](Canvas& c) { paintSide(c, 0, 0); }},
    {3, 2, [](Canvas& c) { paintSide(c, -1, 1); }},
    {4, 2, [](Canvas& c) { paintSide(c, 0, 0, true); }},
};

void paintPlayer(Canvas& sheet) {
  for (const Pose& p : kPoses) {
    Canvas cell(28, 62);
    p.paint(cell);
    for (int y = 0; y < 62; ++y)
      for (int x = 0; x < 28; ++x) sheet.px(p.col * 28 + x, p.row * 62 + y, cell.img.At(x, y));
  }
}

// --- Props: parts of the rooms that change with the story, painted on the grid they are shown
// at and placed by the scenes at the logical position named beside each painter.

const Color rust = rgb(150, 96, 60), rustDark = rgb(104, 64, 40);

// At (141, 94): the key lying on the nightstand, by the clock.
void paintKeyOnNightstand(Canvas& c) {
  c.frame(0, 0, 3, 3, rust);
  c.rect(3, 1, 5, 1, rust);
  c.px(5, 2, rustDark), c.px(7, 2, rustDark);
}

// At (30, 40), over the whole wall cupboard: both doors swung open, the shelves inside, and the
// pale ring on the lower shelf where the tin of beans stood.
void paintCupboardOpen(Canvas& c) {
  const Color inside = rgb(58, 36, 24), insideLight = rgb(78, 50, 32);
  c.box(0, 0, 80, 56, wood, ink);
  c.rect(5, 4, 70, 48, inside);
  c.dither(5, 4, 70, 10, insideLight, inside, 0.6);  // light falls in from the top
  c.frame(4, 3, 72, 50, ink);
  for (int y : {21, 37}) c.box(5, y, 70, 3, woodLight, ink);
  // Top shelf: a stack of plates and two spice jars.
  for (int k = 0; k < 4; ++k) c.box(10, 17 - 2 * k, 18, 2, cream, shade(cream, 0.7));
  c.box(40, 12, 6, 9, rgb(190, 60, 50), ink), c.rect(40, 11, 6, 2, brass);
  c.box(49, 13, 6, 8, rgb(90, 140, 80), ink), c.rect(49, 12, 6, 2, brass);
  // Middle shelf: the sugar jar; bottom shelf: the empty place of the beans and a tea box.
  c.box(14, 28, 10, 9, rgb(236, 232, 220), ink), c.rect(15, 27, 8, 2, rgb(200, 200, 210));
  c.box(56, 29, 14, 8, rgb(200, 160, 70), ink);
  c.ring(24, 47.5, 5, shade(insideLight, 1.3));
  c.box(50, 42, 16, 11, rgb(60, 110, 90), ink);
  // The open doors, seen edge on at both sides, with their handles.
  c.box(0, 0, 5, 56, woodLight, ink), c.box(75, 0, 5, 56, woodLight, ink);
  c.rect(2, 24, 1, 6, brass), c.rect(77, 24, 1, 6, brass);
}

// At (138, 81): the mug the player takes from the shelf.
void paintMugOnShelf(Canvas& c) {
  c.box(0, 0, 7, 10, rgb(80, 130, 190), ink);
  c.frame(6, 2, 3, 5, ink);
}

// At (175, 89): the same mug under the coffee machine's spout.
void paintMugInMachine(Canvas& c) {
  c.box(0, 0, 7, 8, rgb(80, 130, 190), ink);
  c.frame(6, 2, 3, 4, ink);
}

// At (186, 70): ground beans filling the hopper's glass.
void paintBeansInMachine(Canvas& c) {
  c.rect(0, 0, 8, 5, rgb(112, 68, 38));
  for (int y = 0; y < 5; ++y)
    for (int x = (y % 2); x < 8; x += 2) c.px(x, y, rgb(76, 44, 24));
  c.rect(0, 0, 8, 1, rgb(150, 100, 60));
}

// At (170, 43): steam curling up from the mug in the brewing bay to above the machine, in
// kSteamFrames frames of 16 x 46 side by side. Each frame moves the puffs a third of their spacing
// up, so the looping clip rises; they thin out towards the top.
constexpr int kSteamFrames = 3, kSteamW = 16, kSteamH = 46;
void paintSteam(Canvas& c) {
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The grey edge keeps the steam apart from the cream wall above the machine.
  const Color white = rgb(252, 250, 244), grey = rgb(184, 182, 180);
  for (int f = 0; f < kSteamFrames; ++f) {
    const double rise = f * 12.0 / kSteamFrames;  // puffs are 12 pixels apart
    for (int y = 0; y < kSteamH; ++y) {
      const double up = kSteamH - 1 - y;  // height above the mug
      const double cx = 7.5 + 2.6 * std::sin((up - rise) * 2 * M_PI / 26);
      const double r = 1.4 + 2.4 * up / kSteamH;
      const double puff = 0.5 + 0.5 * std::cos((up - rise) * 2 * M_PI / 12);
      const double density = (1.0 - 0.75 * up / kSteamH) * (0.45 + 0.55 * puff);
      for (int x = 0; x < kSteamW; ++x) {
        const double d = std::fabs(x + 0.5 - cx);
        if (d > r + 0.5) continue;
        if ((bayer[y & 3][x & 3] + 0.5) / 16.0 >= density) continue;
        c.px(f * kSteamW + x, y, d > r - 0.8 ? grey : white);
      }
    }
  }
}

// --- The cat, Cirmos: a grey tabby, on a 34 x 20 grid per frame (its box in the kitchen). The
// poses face left, towards the player, who walks up to its left; the sheet's second row is the
// first mirrored, for walking right.

const Color fur = rgb(150, 146, 140), furDark = rgb(98, 94, 92), furLight = rgb(214, 208, 198);
const Color catEye = rgb(140, 206, 92), catNose = rgb(230, 140, 150);

struct CatPose {
  int step = 0;  // walking: -1 or 1 moves the near legs forward or back, 0 standing
  int tail = 0;  // 0 raised and curled, 1 the tip flicked
  bool blink = false;
  bool mouth = false;  // open, talking
};

// Every clear pixel beside a painted one becomes ink: the figure's outline.
void outlineShape(Canvas& c, int w, int h) {
  const Image before = c.img.Clone();
  auto solid = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && before.At(x, y).A != 0;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!solid(x, y) &&
          (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)))
        c.px(x, y, ink);
}

void paintCat(Canvas& c, const CatPose& p) {
  const int bob = p.step != 0 ? 1 : 0;  // the body dips between strides
  // Legs first, under the body: the far pair darker. A leg is two pixels wide from the belly to
  // the paw, its paw shifted by the stride.
  auto leg = [&](int x, int shift, Color col) {
    for (int y = 13 + bob; y <= 17; ++y) {
      const int dx = shift * (y - 13) / 4;
      c.rect(x + dx, y, 2, 1, col);
    }
    c.rect(x + shift - (shift < 0 ? 1 : 0), 18, 3, 1, col);
  };
  leg(12, -p.step, furDark), leg(25, p.step, furDark);  // far front, far back
  leg(9, p.step, fur), leg(22, -p.step, fur);           // near front, near back
  // Body, chest and head.
  for (int y = 7 + bob; y <= 14 + bob; ++y) {
    const int inset = (y == 7 + bob || y == 14 + bob) ? 1 : 0;
    c.rect(9 + inset, y, 19 - 2 * inset, 1, fur);
  }
  c.rect(10, 12 + bob, 16, 2, furLight);  // the pale belly
  c.disc(7, 8.5 + bob, 5.2, fur);
  // Ears: two small triangles.
  for (int k = 0; k < 3; ++k) {
    c.rect(4 - k / 2, 2 + k + bob, 1 + k, 1, fur);
    c.rect(9 - k / 2, 2 + k + bob, 1 + k, 1, fur);
  }
  c.px(4, 4 + bob, catNose), c.px(9, 4 + bob, catNose);  // inside the ears
  // Tail from the rump, curling up; flicked, its tip bends the other way.
  const int tailPts[][2] = {{28, 9}, {29, 8}, {30, 7}, {30, 6}, {31, 5}, {31, 4}, {31, 3}};
  for (const auto& t : tailPts) c.rect(t[0], t[1] + bob, 2, 1, fur);
  if (p.tail == 0) {
    c.px(30, 2 + bob, fur), c.px(29, 2 + bob, fur), c.px(29, 1 + bob, furDark);
  } else {
    c.px(32, 2 + bob, fur), c.px(32, 1 + bob, furDark);
  }
  outlineShape(c, 34, 20);
  // Tabby stripes over the back, the head's "M" and rings on the tail.
  for (int x : {13, 17, 21, 25}) c.rect(x, 8 + bob, 1, 3, furDark), c.px(x + 1, 10 + bob, furDark);
  c.px(5, 5 + bob, furDark), c.px(7, 4 + bob, furDark), c.px(9, 5 + bob, furDark);
  c.px(31, 5 + bob, furDark), c.px(30, 7 + bob, furDark);
  // Face: muzzle, the near eye, nose, mouth.
  c.rect(2, 10 + bob, 5, 3, furLight);
  if (p.blink) {
    c.rect(4, 8 + bob, 2, 1, furDark), c.rect(8, 8 + bob, 2, 1, furDark);
  } else {
    c.rect(4, 7 + bob, 2, 2, catEye), c.px(4, 8 + bob, ink);
    c.rect(8, 7 + bob, 2, 2, catEye), c.px(8, 8 + bob, ink);
  }
  c.px(2, 10 + bob, catNose), c.px(3, 10 + bob, catNose);
  if (p.mouth) {
    c.rect(2, 12 + bob, 3, 2, rgb(120, 40, 50)), c.px(3, 12 + bob, catNose);
  } else {
    c.rect(3, 12 + bob, 2, 1, furDark);
  }
  // Whiskers.
  c.px(0, 11 + bob, furLight), c.px(1, 12 + bob, furLight);
}

// The cat's sheet cells by column, in the first row (left) and, mirrored, the second (right).
const CatPose kCatPoses[] = {
    {},                      // 0 standing
    {.tail = 1},             // 1 the tail flicks
    {.blink = true},         // 2 blinking
    {.step = 1},             // 3, 4, 5, 6: a stride
    {.step = 0, .tail = 1},  //
    {.step = -1},            //
    {.step = 0},             //
    {.mouth = true},         // 7 talking
};

void paintCatSheet(Canvas& sheet) {
  const int n = int(std::size(kCatPoses));
  for (int i = 0; i < n; ++i) {
    Canvas cell(34, 20);
    paintCat(cell, kCatPoses[i]);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 34; ++x) {
        sheet.px(i * 34 + x, y, cell.img.At(x, y));
        sheet.px(i * 34 + 33 - x, 20 + y, cell.img.At(x, y));
      }
  }
}

// The cat's portrait for its panel, 22 x 42: sitting, seen from the front, looking at the player.
void paintCatPortrait(Canvas& c) {
  // Body: a rounded bell from the neck to the paws.
  for (int y = 17; y <= 39; ++y) {
    const double half = 4.5 + 5.5 * std::min(1.0, (y - 17) / 14.0);
    c.rect(int(std::lround(11 - half)), y, int(std::lround(2 * half)), 1, fur);
  }
  // The tail round the paws, from the right.
  c.rect(3, 38, 17, 2, fur), c.rect(18, 33, 2, 6, fur);
  // Head and ears.
  c.disc(11, 11, 8.2, fur);
  for (int k = 0; k < 5; ++k) {
    c.rect(5 - k / 2, 1 + k, 1 + k, 1, fur);
    c.rect(16 - k + k / 2, 1 + k, 1 + k, 1, fur);
  }
  outlineShape(c, 22, 42);
  c.rect(5, 3, 1, 2, catNose), c.rect(16, 3, 1, 2, catNose);
  // Tabby marks: the "M" on the forehead, stripes on the cheeks, the chest and the tail.
  c.px(8, 5, furDark), c.px(9, 6, furDark), c.px(10, 7, furDark), c.px(11, 6, furDark),
      c.px(12, 7, furDark), c.px(13, 6, furDark), c.px(14, 5, furDark);
  c.rect(11, 3, 1, 3, furDark);
  for (int y : {11, 13}) c.rect(3, y, 3, 1, furDark), c.rect(17, y, 3, 1, furDark);
  for (int y : {24, 29, 34}) c.rect(4, y, 3, 1, furDark), c.rect(15, y, 3, 1, furDark);
  for (int x : {6, 10, 14}) c.rect(x, 38, 1, 2, furDark);
  // The pale chest and muzzle, the paws.
  for (int y = 19; y <= 33; ++y) {
    const int half = 2 + (y - 19) / 5;
    c.rect(11 - half, y, 2 * half, 1, furLight);
  }
  c.rect(7, 13, 8, 4, furLight);
  c.rect(6, 36, 4, 3, furLight), c.rect(12, 36, 4, 3, furLight);
  c.px(8, 38, ink), c.px(14, 38, ink);
  // Eyes, nose, mouth, whiskers.
  c.rect(6, 9, 3, 3, catEye), c.rect(13, 9, 3, 3, catEye);
  c.rect(7, 9, 1, 3, ink), c.rect(14, 9, 1, 3, ink);
  c.px(6, 9, rgb(230, 250, 210)), c.px(13, 9, rgb(230, 250, 210));
  c.rect(10, 13, 2, 1, catNose), c.px(10, 14, catNose), c.px(11, 14, catNose);
  c.px(10, 15, furDark), c.px(11, 15, furDark), c.px(9, 16, furDark), c.px(12, 16, furDark);
  for (int k = 0; k < 4; ++k) {
    c.px(2 + k, 14 + (k < 2 ? 0 : 1), cream), c.px(19 - k, 14 + (k < 2 ? 0 : 1), cream);
  }
}

// --- Item pictures: 8 x 8, the size of an inventory slot's picture; the pointer shows them at
// twice that.

void paintKeyItem(Canvas& c) {
  const Color light = rgb(210, 150, 96);
  c.frame(0, 0, 4, 4, light), c.px(1, 1, rust), c.px(2, 2, rust);
  for (int k = 0; k < 4; ++k) c.px(3 + k, 3 + k, light), c.px(4 + k, 3 + k, rust);
  c.px(5, 7, light), c.px(7, 5, light);
}

void paintBeansItem(Canvas& c) {
  const Color bag = rgb(196, 160, 112), bagDark = rgb(150, 116, 76), bean = rgb(92, 52, 28);
  c.rect(1, 2, 6, 6, bag), c.rect(2, 1, 4, 1, bagDark), c.rect(1, 7, 6, 1, bagDark);
  c.px(0, 3, bagDark), c.px(7, 3, bagDark);
  c.rect(3, 3, 2, 3, bean), c.px(4, 4, bag);  // a bean printed on the bag
}

void paintMugItem(Canvas& c) {
  const Color mug = rgb(96, 150, 214), mugDark = rgb(60, 100, 160);
  c.rect(0, 1, 6, 7, mug), c.rect(0, 7, 6, 1, mugDark), c.rect(1, 1, 4, 1, rgb(150, 190, 235));
  c.frame(5, 3, 3, 4, mugDark);
  c.px(2, 0, cream), c.px(3, 0, cream);  // a wisp of steam
}

bool save(const Image& img, const std::string& path) {
  if (auto err = tolvane::WritePng(img, path)) {
    std::fprintf(stderr, "bogrevar_paint: %s: %s\n", path.c_str(), err->Text().c_str());
    return false;
  }
  std::printf("wrote %s (%dx%d)\n", path.c_str(), img.Width(), img.Height());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bogrevar_paint <demo/assets dir>\n");
    return 2;
  }
  std::string dir = argv[1];
  // Six columns and three rows of 28 x 62 frames, blown up four times (the player's clips in
  // demo/content/setup.cpp name the same cells).
  Canvas bedroom(320, 200), kitchen(320, 200), player(6 * 28, 3 * 62);
  paintBedroom(bedroom);
  paintKitchen(kitchen);
  paintPlayer(player);
  // The cat's eight columns in two rows of 34 x 20 and its portrait, blown up four times too.
  Canvas cat(int(std::size(kCatPoses)) * 34, 2 * 20), catPortrait(22, 42);
  paintCatSheet(cat);
  paintCatPortrait(catPortrait);
  bool ok =
      save(blowUp(bedroom.img, 1312, 816), dir + "/bg/bedroom.png") &&
      save(blowUp(kitchen.img, 1312, 816), dir + "/bg/kitchen.png") &&
      save(blowUp(player.img, 4 * 6 * 28, 4 * 3 * 62), dir + "/spr/player.png") &&
      save(blowUp(cat.img, 4 * cat.img.Width(), 4 * cat.img.Height()), dir + "/spr/cat.png") &&
      save(blowUp(catPortrait.img, 4 * 22, 4 * 42), dir + "/spr/cat_portrait.png");
  // Props at their size on screen; item pictures blown up eight times, so the pointer's 16 x 16
  // and the slot's 8 x 8 both sample whole painted pixels.
  struct Small {
    const char* path;
    int w, h, scale;
    void (*paint)(Canvas&);
  };
  const Small smalls[] = {
      {"/prop/key_on_nightstand.png", 8, 3, 1, paintKeyOnNightstand},
      {"/prop/cupboard_open.png", 80, 56, 1, paintCupboardOpen},
      {"/prop/mug_on_shelf.png", 9, 10, 1, paintMugOnShelf},
      {"/prop/mug_in_machine.png", 9, 8, 1, paintMugInMachine},
      {"/prop/beans_in_machine.png", 8, 5, 1, paintBeansInMachine},
      {"/prop/steam.png", kSteamFrames * kSteamW, kSteamH, 1, paintSteam},
      {"/spr/key.png", 8, 8, 8, paintKeyItem},
      {"/spr/beans.png", 8, 8, 8, paintBeansItem},
      {"/spr/mug.png", 8, 8, 8, paintMugItem},
  };
  for (const Small& sm : smalls) {
    if (!ok) break;
    Canvas c(sm.w, sm.h);
    sm.paint(c);
    ok = save(sm.scale == 1 ? c.img : blowUp(c.img, sm.w * sm.scale, sm.h * sm.scale),
              dir + sm.path);
  }
  return ok ? 0 : 1;
}
