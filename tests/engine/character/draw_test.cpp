/*
 * Draws characters into an empty 320 x 200 image and compares pixels with positions worked out by
 * hand from the character's box, which stands on its feet and is centred on them. Covered are the
 * built-in figures used when there is no usable sprite, sprite frames stretched over the box, the
 * drawing order in a scene, mirrored frames and scaling by depth. Pictures are put into the game's
 * cache beforehand, so no sprite has to be loaded except where a missing one is the point.
 * Animated cases need a tick before drawing, because the tick selects the clip and its mirroring.
 */
#include "engine/character/draw.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/asset/manager.h"
#include "engine/core/world.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"
#include "tests/support/internals.h"

using tolvane::testsupport::LoadedPictures;
using tolvane::testsupport::PutCharacter;
using tolvane::testsupport::PutPicture;
using tolvane::testsupport::SetCurrentScene;

namespace tolvane {
namespace {

using ::testing::ElementsAre;
using testsupport::MinimalGame;
using testsupport::Rgba;

// What an untouched pixel of a new image reads as, so it stands for nothing drawn here.
const Color kClear{0, 0, 0, 0};
const Color kTrousers = Rgba(40, 50, 90);
const Color kOutline = Rgba(20, 20, 30);
const Color kFace = Rgba(245, 200, 155);
// The body colour of a character that has no speech colour.
const Color kGrey = Rgba(200, 200, 200);

struct Px {
  int x, y;
  Color want;
  const char* what;
};

// Uses EXPECT and not ASSERT, so one run lists all wrong pixels of a figure and its misplaced part
// can be recognised.
void ExpectPixels(const Image& img, const std::vector<Px>& px) {
  for (const Px& p : px) {
    EXPECT_EQ(img.At(p.x, p.y), p.want)
        << p.what << " at (" << p.x << ", " << p.y << "): got " << img.At(p.x, p.y).Hex();
  }
}

// The position is that of the feet: the box is centred on it sideways and ends at it below.
runtimeChar At(Point pos, Character def = {}) {
  if (def.Name.empty()) def.Name = "hero";
  runtimeChar c;
  c.def = std::move(def);
  c.pos = pos;
  return c;
}

class CharacterDraw : public ::testing::Test {
 protected:
  Image Draw(const runtimeChar& c) {
    // A new clear image for every call, so repeated draws do not paint over each other and can be
    // compared.
    Image img(320, 200);
    drawCharacter(img, *g, c);
    return img;
  }
  // A sprite sheet w x h whose pixel (x, y) is SheetColor(x, y), already in the image cache.
  void AddSheet(const std::string& name, int w, int h) {
    Image sheet(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) sheet.Set(x, y, SheetColor(x, y));
    }
    PutPicture(*g, name, sheet);
  }
  // In a 4 x 2 sheet every pixel has its own colour, so a colour tells which cell was drawn. On
  // larger sheets the casts wrap (x = 7 gives 290, stored as 34) and colours repeat, but
  // neighbouring pixels still differ.
  static Color SheetColor(int x, int y) {
    return Rgba(static_cast<uint8_t>(10 + 40 * x), static_cast<uint8_t>(20 + 100 * y), 50);
  }

  std::unique_ptr<Game> g = MinimalGame();
};

// The default 24 x 56 box at feet (100, 150) spans (88, 94) to (112, 150).
TEST_F(CharacterDraw, HumanoidFigureInTheDefaultBox) {
  Image img = Draw(At({100, 150}));
  ExpectPixels(img, {
                        {100, 102, kFace, "head centre"},
                        {100, 94, kClear, "above the head"},
                        {100, 120, kGrey, "torso"},
                        {89, 115, kGrey, "torso's left column"},
                        {110, 115, kGrey, "torso's right column"},
                        {86, 115, kClear, "left of the outline"},
                        {112, 115, kClear, "right of the outline"},
                        {92, 129, kTrousers, "left leg"},
                        {105, 135, kTrousers, "right leg"},
                        {100, 135, kClear, "between the legs"},
                        {92, 147, kTrousers, "left leg's foot end"},
                        {92, 149, kOutline, "left foot"},
                        {99, 149, kOutline, "left foot's right end"},
                        {107, 148, kOutline, "right foot"},
                        {92, 150, kClear, "below the box"},
                    });
  // The one-pixel outline of the torso (88, 110.68) 24 x 18.04 lies either centred on its edges
  // or just inside them; both are one-pixel bands in the outline colour around a body interior.
  struct Edge {
    // The first pixel is the outline's if it is centred on the edge, the second if it lies inside.
    // At the right and the bottom both placements colour the same pixel: the edge at x = 112 gives
    // column 111 either way.
    int outX, outY, inX, inY;
    const char* what;
  };
  for (const Edge& e : {Edge{87, 115, 88, 115, "left"}, Edge{111, 115, 111, 115, "right"},
                        Edge{92, 110, 92, 111, "top"}, Edge{92, 128, 92, 128, "bottom"}}) {
    const bool centred = img.At(e.outX, e.outY) == kOutline;
    const bool inside = img.At(e.inX, e.inY) == kOutline;
    EXPECT_TRUE(centred || inside) << e.what << " outline";
  }
  // The left edge tells which placement was used, and the pixels next to it and at the corner must
  // agree with it. An outline two pixels wide would pass the loop above but fails here.
  const bool centred = img.At(87, 115) == kOutline;
  EXPECT_EQ(img.At(88, 115), centred ? kGrey : kOutline);
  EXPECT_EQ(img.At(87, 115), centred ? kOutline : kClear);
  EXPECT_EQ(img.At(87, 110), centred ? kOutline : kClear) << "top-left corner";
  EXPECT_EQ(img.At(88, 111), centred ? kGrey : kOutline) << "top-left corner";
}

TEST_F(CharacterDraw, SpeechColourIsTheBodyAlphaIncluded) {
  Character def{.Name = "hero", .SpeechColor = Rgba(255, 230, 160)};
  EXPECT_EQ(Draw(At({100, 150}, def)).At(100, 120), Rgba(255, 230, 160));
  // Painted on a clear image, a half-transparent colour has to arrive unchanged, with its alpha
  // still 128.
  def.SpeechColor = Color{100, 50, 0, 128};
  EXPECT_EQ(Draw(At({100, 150}, def)).At(100, 120), (Color{100, 50, 0, 128}));
}

// W 34, H 20 at feet (100, 150): box (83, 130) to (117, 150), head centre (111, 140) radius 6.
TEST_F(CharacterDraw, QuadrupedFigureForWideBoxes) {
  Character def{.Name = "cat", .SpeechColor = Rgba(255, 230, 160), .W = 34, .H = 20};
  const Color body = Rgba(255, 230, 160);
  // The body colour halved in whole numbers: 255, 230, 160 become 127, 115, 80.
  const Color dark = Rgba(127, 115, 80);
  ExpectPixels(Draw(At({100, 150}, def)), {
                                              {90, 140, body, "body"},
                                              {111, 144, body, "head"},
                                              {116, 140, body, "head's right edge"},
                                              {117, 140, kClear, "right of the box"},
                                              {112, 138, kOutline, "eye"},
                                              {107, 131, body, "left ear"},
                                              {114, 131, body, "right ear"},
                                              {111, 131, kClear, "between the ears"},
                                              {82, 137, dark, "tail outside the box"},
                                              {83, 138, dark, "tail over the body"},
                                              {81, 137, kClear, "left of the tail"},
                                              {82, 139, kClear, "below the tail"},
                                              {87, 148, dark, "back leg"},
                                              {102, 147, dark, "front leg"},
                                              {102, 146, body, "body above the front leg"},
                                              {95, 148, body, "belly between the legs"},
                                              {95, 149, kClear, "under the belly"},
                                          });
  // Without a speech colour the legs are still derived from the body: 200 halved is 100.
  def.SpeechColor.reset();
  ExpectPixels(Draw(At({100, 150}, def)),
               {{90, 140, kGrey, "default body"}, {87, 148, Rgba(100, 100, 100), "halved grey"}});
}

// Only a box wider than it is high gets the four-legged figure, so equal sides are the limit case.
// The trousers start at 0.62 of the height: 120 + 0.62 * 30 = 138.6.
TEST_F(CharacterDraw, SquareBoxIsHumanoid) {
  // 30 x 30 box at (85, 120): trousers start at y 138.6.
  Image img = Draw(At({100, 150}, Character{.Name = "box", .W = 30, .H = 30}));
  EXPECT_EQ(img.At(90, 142), kTrousers);
}

// A frame reaching over the sheet is cut to the part inside, and that part is stretched over the
// full box. {2, 0, 4, 2} on a 4 x 2 sheet keeps columns 2 and 3, so each fills 12 of the 24 pixels
// and each row 28 of the 56: the cells meet at (100, 122). {-2, -1, 4, 2} keeps columns 0 and 1 of
// row 0.
TEST_F(CharacterDraw, FrameClippedToTheSheetFillsTheBox) {
  AddSheet("spr/hero", 4, 2);
  struct Case {
    const char* what;
    std::vector<Rectangle> frames;
    std::vector<Px> px;
  };
  // The whole sheet in the box, four columns of 6 pixels each. It is expected both without a clip
  // and for a frame that misses the sheet altogether.
  const std::vector<Px> whole = {
      {88, 94, SheetColor(0, 0), "top-left"},       {94, 94, SheetColor(1, 0), "second column"},
      {111, 149, SheetColor(3, 1), "bottom-right"}, {112, 149, kClear, "right of the box"},
      {87, 100, kClear, "left of the box"},         {100, 93, kClear, "above the box"},
  };
  for (const Case& c : {
           Case{"right half outside",
                {{2, 0, 4, 2}},
                {{88, 94, SheetColor(2, 0), "first cell"},
                 {99, 121, SheetColor(2, 0), "first cell's far corner"},
                 {100, 122, SheetColor(3, 1), "last cell"},
                 {111, 149, SheetColor(3, 1), "bottom-right"},
                 {112, 149, kClear, "right of the box"}}},
           Case{"above and left outside",
                {{-2, -1, 4, 2}},
                {{88, 94, SheetColor(0, 0), "first cell"}, {100, 149, SheetColor(1, 0), "second"}}},
           Case{"entirely outside", {{10, 10, 2, 2}}, whole},
           Case{"no clip", {}, whole},
       }) {
    SCOPED_TRACE(c.what);
    Character def{.Name = "hero", .Sprite = "spr/hero"};
    if (!c.frames.empty()) {
      def.Animations["idle"] = AnimationClip{.Frames = c.frames, .FrameTime = 1};
    }
    runtimeChar rc = At({100, 150}, def);
    // Without this tick no clip would be current and the whole sheet would be drawn in every case.
    // A frame time of 1 s keeps the clip on its first frame.
    tickAnimation(rc, 1.0 / 60);
    ExpectPixels(Draw(rc), c.px);
  }
}

// An image without pixels has nothing to stretch over the box, so the character must be drawn as
// the figure and not vanish.
TEST_F(CharacterDraw, EmptySpriteImageDrawsTheFigure) {
  PutPicture(*g, "spr/empty", Image());
  Image img = Draw(At({100, 150}, Character{.Name = "hero", .Sprite = "spr/empty"}));
  EXPECT_EQ(img.At(100, 120), kGrey);
  EXPECT_EQ(img.At(100, 135), kClear);
}

TEST_F(CharacterDraw, MissingSpriteShowsThePlaceholderOnceThenTheFigure) {
  const runtimeChar rc = At({100, 150}, Character{.Name = "hero", .Sprite = "spr/missing"});
  // The expected colour is asked of the placeholder code under the same name, so the test does not
  // depend on which colour that is.
  const Color solid = placeholderImage("spr/missing", 1, 1).At(0, 0);
  Image first = Draw(rc);
  ExpectPixels(first, {{100, 120, solid, "placeholder"},
                       {88, 94, solid, "box corner"},
                       {100, 135, solid, "between the legs"}});
  // The first draw leaves a placeholder under the sprite's name, marked as one. From then on the
  // character is drawn as the figure, whose gap between the legs is clear where the placeholder
  // was solid.
  EXPECT_TRUE(LoadedPictures(*g).isPlaceholder("spr/missing"));
  ExpectPixels(Draw(rc), {{100, 120, kGrey, "torso"}, {100, 135, kClear, "between the legs"}});
}

TEST_F(CharacterDraw, SceneCharactersInDepthOrder) {
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  room.Actors = std::vector<SceneActor>{{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}};
  // The scene was fetched into a local copy, so the actors take effect once it is stored back.
  g->SceneManager->Set(room);
  SetCurrentScene(*g, room.Name);
  // A picture of one pixel stretches to a box of one colour, which makes it plain whose box covers
  // a spot.
  Image red(1, 1);
  red.Set(0, 0, Rgba(255, 0, 0));
  PutPicture(*g, "red", red);
  Image blue(1, 1);
  blue.Set(0, 0, Rgba(0, 0, 255));
  PutPicture(*g, "blue", blue);

  // Put in neither by name nor by depth, so the expected order has to come from sorting.
  PutCharacter(*g, "c", At({100, 110}, Character{.Name = "c", .Sprite = "blue"}));
  PutCharacter(*g, "a", At({100, 100}, Character{.Name = "a", .Sprite = "red"}));
  PutCharacter(*g, "d", At({100, 130}, Character{.Name = "d", .Sprite = "red", .W = 2, .H = 2}));
  PutCharacter(*g, "b", At({200, 100}, Character{.Name = "b", .Sprite = "red"}));
  PutCharacter(*g, "gone", At({100, 50}, Character{.Name = "gone", .Sprite = "blue"}));

  std::vector<std::string> order;
  for (const runtimeChar* c : sceneCharactersInDrawOrder(*g)) order.push_back(c->def.Name);
  ASSERT_EQ(order.size(), 4u);
  // The order goes by the feet: c at 110, then d at 130. Characters a and b both stand at 100, and
  // which of them comes first is left open.
  EXPECT_THAT((std::vector<std::string>{order[2], order[3]}), ElementsAre("c", "d"));
  EXPECT_THAT(order, ::testing::IsSupersetOf({"a", "b"}));

  Image img(320, 200);
  drawSceneCharacters(img, *g);
  // The boxes of a (y 44 to 100) and c (y 54 to 110) both contain this pixel, so its colour shows
  // who was drawn last.
  EXPECT_EQ(img.At(100, 80), Rgba(0, 0, 255));   // c, lower on the screen, covers a
  EXPECT_EQ(img.At(100, 129), Rgba(255, 0, 0));  // d in front of c
  // The box of gone would span y -6 to 50, while a's starts at 44, so at y 30 no other character
  // could hide it.
  EXPECT_EQ(img.At(100, 30), kClear);            // not in this scene: not drawn
}

// A character walking left whose sheet faces only right, drawn mirrored, and the same character
// drawn from a sheet painted facing left: the same pixels, wherever the box falls and however
// often it is drawn (the picture cache keeps a small copy of a frame drawn alike twice).
TEST_F(CharacterDraw, MirroredFrameIsExactlyAFlippedSheet) {
  const int fw = 96, fh = 224;
  // The frame takes up just the left half of the sheet. Mirroring about the middle of the whole
  // sheet instead of the frame would fetch columns of the other half and show up as a difference.
  AddSheet("spr/right", 2 * fw, fh);
  Image flipped(2 * fw, fh);
  for (int y = 0; y < fh; ++y) {
    // Column x takes the colour of column 95 - x, the mirroring done in advance.
    for (int x = 0; x < fw; ++x) flipped.Set(x, y, SheetColor(fw - 1 - x, y));
  }
  PutPicture(*g, "spr/left", flipped);
  struct Case {
    Point feet;
    double w, h;
  };
  // Besides whole pixels, the feet lie on fractions, where rounding could differ between the two
  // ways of drawing, and at x = 5, where the box starts at -7 and is cut off by the image's edge.
  for (const Case& c : {Case{{100, 150}, 24, 56}, Case{{100.3, 150.7}, 24, 56},
                        Case{{37.5, 99.25}, 23, 51}, Case{{5, 150}, 24, 56}}) {
    SCOPED_TRACE(testing::Message() << c.feet.X << "," << c.feet.Y << " " << c.w << "x" << c.h);
    Character mirror{.Name = "hero", .Sprite = "spr/right", .W = c.w, .H = c.h, .MirrorLeft = true};
    mirror.Animations["walk_right"] =
        AnimationClip{.Frames = {{0, 0, double(fw), double(fh)}}, .FrameTime = 1};
    Character painted{.Name = "hero", .Sprite = "spr/left", .W = c.w, .H = c.h};
    painted.Animations["walk_left"] =
        AnimationClip{.Frames = {{0, 0, double(fw), double(fh)}}, .FrameTime = 1};
    runtimeChar a = At(c.feet, mirror), b = At(c.feet, painted);
    for (runtimeChar* rc : {&a, &b}) {
      rc->moving = true;
      // A target 50 to the left turns both characters left. The first has just walk_right and must
      // mirror it; the second has walk_left and uses it as it is.
      rc->path = {{c.feet.X - 50, c.feet.Y}};
      tickAnimation(*rc, 1.0 / 60);
    }
    ASSERT_TRUE(a.clipMirrored);
    ASSERT_FALSE(b.clipMirrored);
    for (int n = 0; n < 3; ++n) {
      const Image got = Draw(a), want = Draw(b);
      // Differences are counted over all 64000 pixels, so a mismatch gives one message per draw
      // instead of thousands.
      int diff = 0;
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) diff += got.At(x, y) != want.At(x, y);
      }
      EXPECT_EQ(diff, 0) << "draw " << n;
    }
  }
  // On whole pixels with whole cells the mirrored figure is the right-facing one turned round.
  Character def{.Name = "hero", .Sprite = "spr/right", .MirrorLeft = true};
  // A 4 x 8 frame in the 24 x 56 box makes cells of exactly 6 x 7 pixels, so no rounding blurs the
  // comparison of the two sides.
  def.Animations["idle_right"] = AnimationClip{.Frames = {{0, 0, 4, 8}}, .FrameTime = 1};
  runtimeChar rc = At({100, 150}, def);
  rc.facing = FacingRight;
  tickAnimation(rc, 1.0 / 60);
  const Image right = Draw(rc);
  rc.facing = FacingLeft;
  tickAnimation(rc, 1.0 / 60);
  ASSERT_TRUE(rc.clipMirrored);
  const Image left = Draw(rc);
  for (int y = 94; y < 150; ++y) {
    // The box covers columns 88 to 111, so column 88 + k mirrors 111 - k: 88 pairs with 111 and 99
    // with 100.
    for (int k = 0; k < 24; ++k)
      ASSERT_EQ(left.At(88 + k, y), right.At(111 - k, y)) << k << "," << y;
  }
  // The columns just outside the box stay clear, which rules out a mirrored figure shifted by a
  // pixel.
  EXPECT_EQ(left.At(87, 120), kClear);
  EXPECT_EQ(left.At(112, 120), kClear);
}

TEST_F(CharacterDraw, DepthScalesTheBoxBetweenTheLines) {
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  room.Depth = DepthScaling{.FarY = 60, .FarScale = 0.5, .NearY = 140, .NearScale = 1};
  g->SceneManager->Set(room);
  SetCurrentScene(*g, room.Name);
  Image red(1, 1);
  red.Set(0, 0, Rgba(255, 0, 0));
  PutPicture(*g, "red", red);
  const Character def{.Name = "hero", .Sprite = "red"};
  struct Case {
    double feetY;
    Rectangle box;
  };
  // Between the lines the scale grows evenly: at 100 it is 0.5 + 0.5 * 40 / 80 = 0.75, so the box
  // is 18 x 42. The feet stay in place, giving x = 100 - 9 = 91 and y = 100 - 42 = 58.
  for (const Case& c : {
           Case{40, {94, 12, 12, 28}},     // beyond the far line: the far scale
           Case{60, {94, 32, 12, 28}},     // on it
           Case{100, {91, 58, 18, 42}},    // halfway: 0.75
           Case{120, {89.5, 71, 21, 49}},  // three quarters: 0.875
           Case{140, {88, 84, 24, 56}},    // on the near line: its own size
           Case{180, {88, 124, 24, 56}},   // nearer still
       }) {
    SCOPED_TRACE(c.feetY);
    const runtimeChar rc = At({100, c.feetY}, def);
    const Rectangle box = characterBox(*g, rc);
    EXPECT_DOUBLE_EQ(box.X, c.box.X);
    EXPECT_DOUBLE_EQ(box.Y, c.box.Y);
    EXPECT_DOUBLE_EQ(box.W, c.box.W);
    EXPECT_DOUBLE_EQ(box.H, c.box.H);
    // Painted exactly over the pixels whose centres lie in the box.
    const Image img = Draw(rc);
    for (int y = 0; y < 200; ++y) {
      for (int x = 60; x < 140; ++x) {
        // The left and top edges count as inside, the right and bottom ones do not. For the box
        // from 89.5 to 110.5 that means columns 89 to 109, exactly its width of 21.
        const bool inside = x + 0.5 >= box.X && x + 0.5 < box.X + box.W && y + 0.5 >= box.Y &&
                            y + 0.5 < box.Y + box.H;
        ASSERT_EQ(img.At(x, y), inside ? Rgba(255, 0, 0) : kClear) << x << "," << y;
      }
    }
  }
  // Without depth, or in another scene, the box is the character's own.
  room.Depth.reset();
  g->SceneManager->Set(room);
  // At y = 100 the scale was 0.75 above; with the depth removed the full 24 x 56 returns.
  const Rectangle plainBox = characterBox(*g, At({100, 100}, def));
  EXPECT_DOUBLE_EQ(plainBox.W, 24);
  EXPECT_DOUBLE_EQ(plainBox.H, 56);
}

// At 80 the scale is 0.5 + 0.5 * 20 / 80 = 0.625, whichever line is given first. Two lines at the
// same height leave no distance to divide by, so the scale jumps there: 0.5 up to and on the line,
// 1 below it. A height that is not a number gives 1.
TEST(DepthScaling, ScaleAtAndBetweenTheLines) {
  struct Case {
    DepthScaling d;
    double y, want;
  };
  for (const Case& c : {
           Case{{60, 0.5, 140, 1}, 0, 0.5},
           Case{{60, 0.5, 140, 1}, 80, 0.625},
           Case{{60, 0.5, 140, 1}, 1000, 1},
           Case{{140, 1, 60, 0.5}, 80, 0.625},  // the lines given the other way round
           Case{{100, 0.5, 100, 1}, 100, 0.5},  // one line: far above and on it
           Case{{100, 0.5, 100, 1}, 100.5, 1},
           Case{{60, -2, 140, 1}, 60, 1},  // a scale that is no scale counts as 1
           Case{{60, 0.5, 140, std::nan("")}, 140, 1},
           Case{{60, 0.5, 140, 1}, std::nan(""), 1},
       }) {
    EXPECT_DOUBLE_EQ(c.d.At(c.y), c.want) << c.d.FarY << " " << c.d.NearY << " at " << c.y;
  }
}

}  // namespace
}  // namespace tolvane
