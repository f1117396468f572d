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

const Color kClear{0, 0, 0, 0};
const Color kTrousers = Rgba(40, 50, 90);
const Color kOutline = Rgba(20, 20, 30);
const Color kFace = Rgba(245, 200, 155);
const Color kGrey = Rgba(200, 200, 200);

struct Px {
  int x, y;
  Color want;
  const char* what;
};

void ExpectPixels(const Image& img, const std::vector<Px>& px) {
  for (const Px& p : px) {
    EXPECT_EQ(img.At(p.x, p.y), p.want)
        << p.what << " at (" << p.x << ", " << p.y << "): got " << img.At(p.x, p.y).Hex();
  }
}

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
    int outX, outY, inX, inY;
    const char* what;
  };
  for (const Edge& e : {Edge{87, 115, 88, 115, "left"}, Edge{111, 115, 111, 115, "right"},
                        Edge{92, 110, 92, 111, "top"}, Edge{92, 128, 92, 128, "bottom"}}) {
    const bool centred = img.At(e.outX, e.outY) == kOutline;
    const bool inside = img.At(e.inX, e.inY) == kOutline;
    EXPECT_TRUE(centred || inside) << e.what << " outline";
  }
  const bool centred = img.At(87, 115) == kOutline;
  EXPECT_EQ(img.At(88, 115), centred ? kGrey : kOutline);
  EXPECT_EQ(img.At(87, 115), centred ? kOutline : kClear);
  EXPECT_EQ(img.At(87, 110), centred ? kOutline : kClear) << "top-left corner";
  EXPECT_EQ(img.At(88, 111), centred ? kGrey : kOutline) << "top-left corner";
}

TEST_F(CharacterDraw, SpeechColourIsTheBodyAlphaIncluded) {
  Character def{.Name = "hero", .SpeechColor = Rgba(255, 230, 160)};
  EXPECT_EQ(Draw(At({100, 150}, def)).At(100, 120), Rgba(255, 230, 160));
  def.SpeechColor = Color{100, 50, 0, 128};
  EXPECT_EQ(Draw(At({100, 150}, def)).At(100, 120), (Color{100, 50, 0, 128}));
}

// W 34, H 20 at feet (100, 150): box (83, 130) to (117, 150), head centre (111, 140) radius 6.
TEST_F(CharacterDraw, QuadrupedFigureForWideBoxes) {
  Character def{.Name = "cat", .SpeechColor = Rgba(255, 230, 160), .W = 34, .H = 20};
  const Color body = Rgba(255, 230, 160);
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
  def.SpeechColor.reset();
  ExpectPixels(Draw(At({100, 150}, def)),
               {{90, 140, kGrey, "default body"}, {87, 148, Rgba(100, 100, 100), "halved grey"}});
}

TEST_F(CharacterDraw, SquareBoxIsHumanoid) {
  // 30 x 30 box at (85, 120): trousers start at y 138.6.
  Image img = Draw(At({100, 150}, Character{.Name = "box", .W = 30, .H = 30}));
  EXPECT_EQ(img.At(90, 142), kTrousers);
}

TEST_F(CharacterDraw, FrameClippedToTheSheetFillsTheBox) {
  AddSheet("spr/hero", 4, 2);
  struct Case {
    const char* what;
    std::vector<Rectangle> frames;
    std::vector<Px> px;
  };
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
    tickAnimation(rc, 1.0 / 60);
    ExpectPixels(Draw(rc), c.px);
  }
}

TEST_F(CharacterDraw, EmptySpriteImageDrawsTheFigure) {
  PutPicture(*g, "spr/empty", Image());
  Image img = Draw(At({100, 150}, Character{.Name = "hero", .Sprite = "spr/empty"}));
  EXPECT_EQ(img.At(100, 120), kGrey);
  EXPECT_EQ(img.At(100, 135), kClear);
}

TEST_F(CharacterDraw, MissingSpriteShowsThePlaceholderOnceThenTheFigure) {
  const runtimeChar rc = At({100, 150}, Character{.Name = "hero", .Sprite = "spr/missing"});
  const Color solid = placeholderImage("spr/missing", 1, 1).At(0, 0);
  Image first = Draw(rc);
  ExpectPixels(first, {{100, 120, solid, "placeholder"},
                       {88, 94, solid, "box corner"},
                       {100, 135, solid, "between the legs"}});
  EXPECT_TRUE(LoadedPictures(*g).isPlaceholder("spr/missing"));
  ExpectPixels(Draw(rc), {{100, 120, kGrey, "torso"}, {100, 135, kClear, "between the legs"}});
}

TEST_F(CharacterDraw, SceneCharactersInDepthOrder) {
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  room.Actors = std::vector<SceneActor>{{"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}};
  g->SceneManager->Set(room);
  SetCurrentScene(*g, room.Name);
  Image red(1, 1);
  red.Set(0, 0, Rgba(255, 0, 0));
  PutPicture(*g, "red", red);
  Image blue(1, 1);
  blue.Set(0, 0, Rgba(0, 0, 255));
  PutPicture(*g, "blue", blue);

  PutCharacter(*g, "c", At({100, 110}, Character{.Name = "c", .Sprite = "blue"}));
  PutCharacter(*g, "a", At({100, 100}, Character{.Name = "a", .Sprite = "red"}));
  PutCharacter(*g, "d", At({100, 130}, Character{.Name = "d", .Sprite = "red", .W = 2, .H = 2}));
  PutCharacter(*g, "b", At({200, 100}, Character{.Name = "b", .Sprite = "red"}));
  PutCharacter(*g, "gone", At({100, 50}, Character{.Name = "gone", .Sprite = "blue"}));

  std::vector<std::string> order;
  for (const runtimeChar* c : sceneCharactersInDrawOrder(*g)) order.push_back(c->def.Name);
  ASSERT_EQ(order.size(), 4u);
  EXPECT_THAT((std::vector<std::string>{order[2], order[3]}), ElementsAre("c", "d"));
  EXPECT_THAT(order, ::testing::IsSupersetOf({"a", "b"}));

  Image img(320, 200);
  drawSceneCharacters(img, *g);
  EXPECT_EQ(img.At(100, 80), Rgba(0, 0, 255));   // c, lower on the screen, covers a
  EXPECT_EQ(img.At(100, 129), Rgba(255, 0, 0));  // d in front of c
  EXPECT_EQ(img.At(100, 30), kClear);            // not in this scene: not drawn
}

}  // namespace
}  // namespace tolvane
