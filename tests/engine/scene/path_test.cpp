#include "engine/scene/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tolvane {
namespace {

const Polygon A = PolyRect(0, 0, 10, 10);
const Polygon B = PolyRect(10, 0, 10, 10);
const Polygon C = PolyRect(20, 0, 10, 10);

// B with its top-left corner moved right by dx.
Polygon shiftedB(double dx) {
  return Polygon{{{10 + dx, 0}, {20, 0}, {20, 10}, {10, 10}}};
}

struct PathCase {
  std::string name;
  std::vector<Polygon> boxes;
  Point start, end;
  std::vector<Point> want;
};

TEST(PathfindTest, Cases) {
  // An L-shaped concave room made of one polygon.
  const Polygon ell{{{0, 0}, {10, 0}, {10, 20}, {30, 20}, {30, 30}, {0, 30}}};
  const std::vector<PathCase> cases = {
      {"no polygons", {}, {5, 5}, {500, -3}, {{500, -3}}},
      {"same polygon", {A, B}, {2, 2}, {8, 8}, {{8, 8}}},
      {"same concave polygon, straight line leaves it", {ell}, {5, 5}, {25, 25}, {{25, 25}}},
      {"overlap resolves to the lower index",
       {PolyRect(0, 0, 20, 10), B},
       {5, 5},
       {15, 5},
       {{15, 5}}},
      {"two squares", {A, B}, {5, 5}, {15, 5}, {{10, 5}, {15, 5}}},
      {"two squares backwards", {A, B}, {15, 5}, {5, 5}, {{10, 5}, {5, 5}}},
      {"corner off by 0.4 still matches", {A, shiftedB(0.4)}, {5, 5}, {15, 5}, {{10, 5}, {15, 5}}},
      {"corner off by 0.6 does not match", {A, shiftedB(0.6)}, {5, 5}, {15, 5}, {{15, 5}}},
      {"corner off by exactly 0.5 matches",
       {A, shiftedB(0.5)},
       {5, 5},
       {15, 5},
       {{10, 5}, {15, 5}}},
      {"three squares in a row", {A, B, C}, {5, 5}, {25, 5}, {{10, 5}, {20, 5}, {25, 5}}},
      {"three squares listed out of order",
       {C, A, B},
       {5, 5},
       {25, 5},
       {{10, 5}, {20, 5}, {25, 5}}},
      {"goal outside pulled onto the boundary", {A}, {5, 5}, {25, 5}, {{10, 5}}},
      {"goal outside pulled to a corner", {A}, {5, 5}, {13, 14}, {{10, 10}}},
      {"goal outside routed through a neighbour", {A, B}, {5, 5}, {25, 5}, {{10, 5}, {20, 5}}},
      {"goal equally far from two polygons goes to the lower index",
       {PolyRect(0, 0, 10, 10), PolyRect(20, 0, 10, 10)},
       {25, 5},
       {15, 5},
       {{10, 5}}},
      {"start outside routes from the nearest polygon",
       {A, B},
       {-4, 5},
       {15, 5},
       {{10, 5}, {15, 5}}},
      {"start outside next to the goal's polygon", {A, B}, {25, 5}, {15, 5}, {{15, 5}}},
      {"corner contact is not a neighbour",
       {A, PolyRect(10, 10, 10, 10)},
       {5, 5},
       {15, 15},
       {{15, 15}}},
      {"partial edge is not a neighbour",
       {A, PolyRect(10, 5, 10, 10)},
       {5, 7},
       {15, 12},
       {{15, 12}}},
      {"same-direction shared edge",
       {A, Polygon{{{10, 0}, {10, 10}, {20, 10}, {20, 0}}}},
       {5, 5},
       {15, 5},
       {{10, 5}, {15, 5}}},
      {"polygons without enough vertices",
       {Polygon{{{0, 0}}}, Polygon{}},
       {5, 5},
       {7, 7},
       {{7, 7}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pathfind(c.boxes, c.start, c.end), c.want) << c.name;
  }
}

TEST(PathfindTest, FewestPolygonsWinAndTiesFavourLowerIndices) {
  // A 2x2 block: 0 1 / 2 3. From 0 to 3 both 0-1-3 and 0-2-3 are two steps; 1 is found first.
  const std::vector<Polygon> grid = {PolyRect(0, 0, 10, 10), PolyRect(10, 0, 10, 10),
                                     PolyRect(0, 10, 10, 10), PolyRect(10, 10, 10, 10)};
  EXPECT_EQ(pathfind(grid, {5, 5}, {15, 15}), (std::vector<Point>{{10, 5}, {15, 10}, {15, 15}}));
  // 4 spans rows 0 and 1 but shares only part of its left edge with each, so it joins 3 alone
  // and the route has to go round through 1 and 2.
  const std::vector<Polygon> ring = {PolyRect(0, 0, 10, 10), PolyRect(0, 10, 10, 10),
                                     PolyRect(0, 20, 10, 10), PolyRect(10, 20, 10, 10),
                                     PolyRect(10, 0, 10, 20)};
  EXPECT_EQ(pathfind(ring, {5, 5}, {15, 25}),
            (std::vector<Point>{{5, 10}, {5, 20}, {10, 25}, {15, 25}}));
}

TEST(ContainingPolygonTest, FirstContainingIndexOrMinusOne) {
  const std::vector<Polygon> boxes = {A, PolyRect(5, 0, 10, 10), C};
  EXPECT_EQ(containingPolygon({7, 5}, boxes), 0);
  EXPECT_EQ(containingPolygon({12, 5}, boxes), 1);
  EXPECT_EQ(containingPolygon({25, 5}, boxes), 2);
  EXPECT_EQ(containingPolygon({50, 5}, boxes), -1);
  EXPECT_EQ(containingPolygon({5, 5}, {}), -1);
}

TEST(NearestPolygonPointTest, ClosestBoundaryAndTies) {
  EXPECT_EQ(nearestPolygonPoint({A, C}, {17, 5}), (std::pair<int, Point>{1, {20, 5}}));
  EXPECT_EQ(nearestPolygonPoint({A, C}, {15, 5}), (std::pair<int, Point>{0, {10, 5}}));
  // An inside point is measured to its own boundary too.
  EXPECT_EQ(nearestPolygonPoint({A}, {5, 1}), (std::pair<int, Point>{0, {5, 0}}));
  const Point p{3, 4};
  EXPECT_EQ(nearestPolygonPoint({}, p), (std::pair<int, Point>{-1, p}));
  EXPECT_EQ(nearestPolygonPoint({Polygon{{{1, 1}}}, Polygon{}}, p), (std::pair<int, Point>{-1, p}));
  // A two-vertex polygon has a boundary (its segment, walked both ways).
  EXPECT_EQ(nearestPolygonPoint({Polygon{{{0, 0}, {10, 0}}}}, p),
            (std::pair<int, Point>{0, {3, 0}}));
}

TEST(ClosestOnPolygonBoundaryTest, ClosingEdgeAndDegenerateInput) {
  // The closest point lies on the closing edge from the last vertex back to the first.
  const Polygon tri{{{0, 0}, {10, 0}, {0, 10}}};
  auto [q, d] = closestOnPolygonBoundary(tri, {-3, 5});
  EXPECT_EQ(q, (Point{0, 5}));
  EXPECT_DOUBLE_EQ(d, 3);

  auto [q1, d1] = closestOnPolygonBoundary(Polygon{{{4, 4}}}, {1, 1});
  EXPECT_EQ(q1, (Point{1, 1}));
  EXPECT_EQ(d1, std::numeric_limits<double>::infinity());

  // Equal distances keep the earliest candidate, the first vertex.
  auto [q2, d2] = closestOnPolygonBoundary(A, {-1, -1});
  EXPECT_EQ(q2, (Point{0, 0}));
  EXPECT_DOUBLE_EQ(d2, std::sqrt(2.0));
}

TEST(ClosestOnSegmentTest, ProjectsAndClamps) {
  struct Case {
    Point p, a, b, want;
  };
  const std::vector<Case> cases = {
      {{5, 5}, {0, 0}, {10, 0}, {5, 0}},     // projection inside
      {{-5, 5}, {0, 0}, {10, 0}, {0, 0}},    // clamped to a
      {{15, -2}, {0, 0}, {10, 0}, {10, 0}},  // clamped to b
      {{7, 7}, {3, 3}, {3, 3}, {3, 3}},      // a and b coincide
      {{0, 10}, {0, 0}, {10, 10}, {5, 5}},   // diagonal
  };
  for (const auto& c : cases) EXPECT_EQ(closestOnSegment(c.p, c.a, c.b), c.want);
}

TEST(SharedEdgeMidpointTest, ReturnsTheMidpointOfTheFirstPolygonsEdge) {
  auto [m, found] = sharedEdgeMidpoint(A, shiftedB(0.4));
  ASSERT_TRUE(found);
  EXPECT_EQ(m, (Point{10, 5}));  // A's edge, not B's shifted one
  auto [m2, found2] = sharedEdgeMidpoint(shiftedB(0.4), A);
  ASSERT_TRUE(found2);
  EXPECT_EQ(m2, (Point{10.2, 5}));

  EXPECT_FALSE(sharedEdgeMidpoint(A, C).second);
  EXPECT_FALSE(sharedEdgeMidpoint(A, Polygon{{{10, 0}}}).second);
  EXPECT_FALSE(sharedEdgeMidpoint(Polygon{}, A).second);
  // Vertical tolerance counts too.
  Polygon lowered{{{10, 0.5}, {20, 0}, {20, 10}, {10, 10.5}}};
  EXPECT_TRUE(sharedEdgeMidpoint(A, lowered).second);
  Polygon tooLow{{{10, 0.51}, {20, 0}, {20, 10}, {10, 10}}};
  EXPECT_FALSE(sharedEdgeMidpoint(A, tooLow).second);
}

TEST(BuildAdjacencyTest, AscendingNeighbourListsAndNoEntryForLoners) {
  const std::vector<Polygon> boxes = {B, A, C, PolyRect(100, 100, 5, 5)};
  auto adj = buildAdjacency(boxes);
  EXPECT_EQ(adj[0], (std::vector<int>{1, 2}));
  EXPECT_EQ(adj[1], (std::vector<int>{0}));
  EXPECT_EQ(adj[2], (std::vector<int>{0}));
  EXPECT_EQ(adj.count(3), 0u);
}

TEST(BfsPolygonsTest, RoutesAndMisses) {
  const std::unordered_map<int, std::vector<int>> adj = {
      {0, {1, 2}}, {1, {0, 3}}, {2, {0, 3}}, {3, {1, 2}}};
  EXPECT_EQ(bfsPolygons(0, 3, adj, 5), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(bfsPolygons(3, 0, adj, 5), (std::vector<int>{3, 1, 0}));
  EXPECT_EQ(bfsPolygons(2, 2, adj, 5), (std::vector<int>{2}));
  EXPECT_EQ(bfsPolygons(0, 4, adj, 5), std::nullopt);
  EXPECT_EQ(bfsPolygons(0, 7, adj, 5), std::nullopt);  // outside the polygon list
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// Every pair compared edge by edge: the neighbour rule itself, as slow as it is plain.
std::unordered_map<int, std::vector<int>> pairwiseAdjacency(const std::vector<Polygon>& boxes) {
  std::unordered_map<int, std::vector<int>> adj;
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    for (int j = i + 1; j < static_cast<int>(boxes.size()); ++j) {
      if (sharedEdgeMidpoint(boxes[i], boxes[j]).second) {
        adj[i].push_back(j);
        adj[j].push_back(i);
      }
    }
  }
  return adj;
}

TEST(BuildAdjacencyTest, HashedEdgesFindExactlyThePairwiseNeighbours) {
  // Corners scattered round the cell borders a hashed lookup uses (whole and half numbers), moved
  // by up to 0.3 each so that neighbours' corners are anywhere from 0 to 0.6 apart.
  uint64_t s = 12345;
  auto rnd = [&s](double lo, double hi) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * static_cast<double>(s >> 11) / 9007199254740992.0;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double origin : {0.0, -0.5, 0.5, -3.25, 1e6 + 0.5, -7e12, 5e15}) {
    for (double cell : {1.0, 2.5, 10.0}) {
      std::vector<Polygon> boxes;
      for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
          Polygon p = PolyRect(origin + c * cell, origin + r * cell, cell, cell);
          for (auto& v : p.Points) {
            v.X += rnd(-0.3, 0.3);
            v.Y += rnd(-0.3, 0.3);
          }
          // Some wound the other way, so shared edges also run in the same direction.
          if (rnd(0, 1) < 0.3) std::reverse(p.Points.begin(), p.Points.end());
          boxes.push_back(p);
        }
      }
      boxes.push_back(Polygon{{boxes[7].Points[1], boxes[7].Points[2]}});  // a bare segment
      boxes.push_back(Polygon{{{origin, origin}}});
      boxes.push_back(Polygon{{{inf, 0}, {inf, 1}, {0, 1}}});
      boxes.push_back(Polygon{{{nan, nan}, boxes[3].Points[1], boxes[3].Points[0]}});
      boxes.push_back(boxes[20]);  // a duplicate matches its original on every edge
      const auto want = pairwiseAdjacency(boxes);
      EXPECT_EQ(buildAdjacency(boxes), want) << "origin " << origin << " cell " << cell;
      const WalkGraph graph(boxes);
      for (int i = 0; i < graph.Size(); ++i) {
        auto it = want.find(i);
        const std::vector<int> row(graph.Neighbours(i).begin(), graph.Neighbours(i).end());
        EXPECT_EQ(row, it == want.end() ? std::vector<int>{} : it->second);
      }
    }
  }
}

TEST(WalkGraphCacheTest, BuildsOncePerSetOfBoxesAndRoutesAsTheFreeFunction) {
  WalkGraphCache cache;
  std::vector<Polygon> row = {A, B, C};
  const WalkGraph& g = cache.For(row);
  EXPECT_EQ(pathfind(g, {5, 5}, {25, 5}), pathfind(row, {5, 5}, {25, 5}));
  cache.For(std::vector<Polygon>{A, B, C});  // equal boxes from elsewhere
  EXPECT_EQ(cache.Builds(), 1);
  // B moved away: the walk goes straight to the goal.
  row[1] = PolyRect(10, 50, 10, 10);
  EXPECT_EQ(pathfind(cache.For(row), {5, 5}, {25, 5}), (std::vector<Point>{{25, 5}}));
  EXPECT_EQ(cache.Builds(), 2);
  EXPECT_EQ(pathfind(cache.For({}), {5, 5}, {25, 5}), (std::vector<Point>{{25, 5}}));
}

}  // namespace
}  // namespace tolvane
