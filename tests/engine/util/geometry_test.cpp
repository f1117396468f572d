/*
 * Pins down which points count as inside a shape, above all on edges and for odd outlines, and how
 * bounding boxes and distances come out. Rectangles and polygons share one edge rule, left and top
 * in, right and bottom out, so neighbouring shapes do not both claim a border point. The last test
 * puts both behind the optional holder and checks that calls reach the shape it holds.
 */
#include "engine/util/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tolvane {
namespace {

struct ContainsCase {
  std::string name;
  Point p;
  bool in;
};

// The rectangle spans x from 10 up to but not including 40, and y from 20 up to but not including
// 60.
TEST(RectangleTest, ContainsLeftTopEdgesButNotRightBottom) {
  const Rectangle r{10, 20, 30, 40};
  const std::vector<ContainsCase> cases = {
      {"top-left corner", {10, 20}, true},      {"just inside bottom-right", {39.9, 59.9}, true},
      {"right edge", {40, 30}, false},          {"bottom edge", {15, 60}, false},
      {"left of it", {9.999, 30}, false},       {"above it", {15, 19.999}, false},
      {"bottom-right corner", {40, 60}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(r.Contains(c.p), c.in) << c.name;
}

TEST(RectangleTest, EmptyOrNegativeSizeContainsNothing) {
  EXPECT_FALSE((Rectangle{5, 5, 0, 10}).Contains({5, 5}));
  EXPECT_FALSE((Rectangle{5, 5, 10, 0}).Contains({5, 5}));
  // A negative width is not turned round: the right edge would be 5 - 10 = -5, and no x is both at
  // least 5 and below -5. The probe at x 0 would be inside if the sides were swapped.
  EXPECT_FALSE((Rectangle{5, 5, -10, 10}).Contains({0, 6}));
  EXPECT_EQ((Rectangle{1, 2, 3, 4}).Bounds(), (Rectangle{1, 2, 3, 4}));
}

TEST(PolygonTest, SquareContainmentFollowsStrictComparisons) {
  const Polygon sq{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  const std::vector<ContainsCase> cases = {
      {"centre", {5, 5}, true},
      {"left edge", {0, 5}, true},
      {"top edge", {5, 0}, true},
      {"top-left corner", {0, 0}, true},
      {"right edge", {10, 5}, false},
      {"bottom edge", {5, 10}, false},
      {"bottom-right corner", {10, 10}, false},
      {"outside left", {-0.001, 5}, false},
      {"outside far right", {50, 5}, false},
      {"just inside right", {9.999, 9.999}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(sq.Contains(c.p), c.in) << c.name;
}

// The probes include points on all four sides, where a result that depended on an edge's direction
// would show first.
TEST(PolygonTest, WindingOrderDoesNotMatter) {
  const Polygon cw{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  const Polygon ccw{{{0, 10}, {10, 10}, {10, 0}, {0, 0}}};
  for (Point p :
       {Point{5, 5}, Point{0, 5}, Point{10, 5}, Point{5, 0}, Point{5, 10}, Point{-1, 5}}) {
    EXPECT_EQ(cw.Contains(p), ccw.Contains(p)) << p.X << "," << p.Y;
  }
}

TEST(PolygonTest, CrossedOutlineFollowsEvenOddRule) {
  // Two triangles meeting at (5, 5).
  const Polygon bow{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}};
  const std::vector<ContainsCase> cases = {
      {"left lobe", {2, 5}, true},
      {"right lobe", {8, 5}, true},
      {"between lobes above", {5, 2}, false},
      {"between lobes below", {5, 8}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(bow.Contains(c.p), c.in) << c.name;
}

TEST(PolygonTest, SelfOverlappingOutlineCancelsTwiceCoveredArea) {
  // A square walked twice: every inner point is crossed an even number of times.
  const Polygon twice{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  EXPECT_FALSE(twice.Contains({5, 5}));
}

// Several probes lie exactly on these outlines, and still none is inside, because the shapes
// enclose no area.
TEST(PolygonTest, DegeneratePolygonsContainNothing) {
  const std::vector<std::pair<std::string, Polygon>> cases = {
      {"no vertices", Polygon{}},
      {"one vertex", Polygon{{{5, 5}}}},
      {"two vertices", Polygon{{{0, 0}, {10, 10}}}},
      {"collinear", Polygon{{{0, 0}, {5, 5}, {10, 10}}}},
      {"horizontal sliver", Polygon{{{0, 5}, {10, 5}, {5, 5}}}},
  };
  for (const auto& [name, poly] : cases) {
    for (Point p : {Point{5, 5}, Point{0, 0}, Point{2, 2}, Point{7, 5}}) {
      EXPECT_FALSE(poly.Contains(p)) << name << " at " << p.X << "," << p.Y;
    }
  }
}

TEST(PolygonTest, Bounds) {
  // An empty polygon gives a zero rectangle at the origin. For the triangle, x runs from -3 to 12
  // and y from -2 to 7, hence width 15 and height 9.
  const std::vector<std::pair<Polygon, Rectangle>> cases = {
      {Polygon{}, Rectangle{0, 0, 0, 0}},
      {Polygon{{{3, 4}}}, Rectangle{3, 4, 0, 0}},
      {Polygon{{{0, 0}, {10, 10}}}, Rectangle{0, 0, 10, 10}},
      {Polygon{{{5, -2}, {-3, 7}, {12, 1}}}, Rectangle{-3, -2, 15, 9}},
      {Polygon{{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, Rectangle{0, 0, 10, 10}},
  };
  for (const auto& [poly, want] : cases) EXPECT_EQ(poly.Bounds(), want);
}

TEST(PolygonTest, PolyRectListsCornersClockwiseFromTopLeft) {
  const Polygon p = PolyRect(1, 2, 30, 40);
  const std::vector<Point> want = {{1, 2}, {31, 2}, {31, 42}, {1, 42}};
  EXPECT_EQ(p.Points, want);
  EXPECT_EQ(p.Bounds(), (Rectangle{1, 2, 30, 40}));
}

TEST(PointTest, AddAndDist) {
  EXPECT_EQ((Point{1, 2}).Add({3, -5}), (Point{4, -3}));
  EXPECT_DOUBLE_EQ((Point{0, 0}).Dist({3, 4}), 5);
  EXPECT_DOUBLE_EQ((Point{-1, -1}).Dist({-1, -1}), 0);
  // The comparison allows a few units in the last place, as a square root is rounded.
  EXPECT_DOUBLE_EQ((Point{1, 1}).Dist({2, 2}), std::sqrt(2.0));
}

TEST(OptionalShapeTest, HoldsACopyOfItsShapeOrNothing) {
  OptionalShape none;
  EXPECT_FALSE(none);

  Polygon tri{{{0, 0}, {10, 0}, {0, 10}}};
  OptionalShape poly = tri;
  tri.Points.clear();  // the holder keeps its own copy
  ASSERT_TRUE(poly);
  EXPECT_TRUE(poly->Contains({2, 2}));
  // (8, 8) is within the bounding box but beyond the slanted side, so this shows the polygon's own
  // test being used.
  EXPECT_FALSE(poly->Contains({8, 8}));
  EXPECT_EQ(poly->Bounds(), (Rectangle{0, 0, 10, 10}));

  OptionalShape rect = Rectangle{10, 20, 30, 40};
  ASSERT_TRUE(rect);
  EXPECT_TRUE(rect->Contains({10, 20}));
  EXPECT_FALSE(rect->Contains({40, 30}));
  EXPECT_EQ(rect->Bounds(), (Rectangle{10, 20, 30, 40}));

  OptionalShape copy = rect;
  // Copying the holder shares the shape: both copies return the same pointer.
  EXPECT_EQ(copy.get(), rect.get());
}

}  // namespace
}  // namespace tolvane
