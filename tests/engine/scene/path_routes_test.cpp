// Routes over generated layouts checked against a recorded table, so a faster graph cannot drift
// from the pairwise edge comparison the routes were first recorded with.
//
// To record the table again (only after a deliberate change of routes):
//   TOLVANE_RECORD_ROUTES=tests/data/scene/path_routes.txt
//   build/tests/engine_scene_tests --gtest_filter='PathRoutesTest.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/path.h"

namespace tolvane {
namespace {

// A fixed generator, so the layouts are the same on every standard library.
struct Lcg {
  uint64_t s;
  double next() {  // in [0, 1)
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(s >> 11) / 9007199254740992.0;
  }
  double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

struct Layout {
  std::string name;
  std::vector<Polygon> boxes;
  Rectangle area;  // start and goal points are drawn from here
};

Polygon quad(Point a, Point b, Point c, Point d) {
  return Polygon{{a, b, c, d}};
}

std::vector<Polygon> gridBoxes(int cols, int rows, double cell, double ox, double oy) {
  std::vector<Polygon> boxes;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      boxes.push_back(PolyRect(ox + c * cell, oy + r * cell, cell, cell));
  return boxes;
}

// Every vertex of every box moved on its own, so neighbours' corners differ by up to twice the
// jitter: some shared edges stay within the matching tolerance and some fall outside it.
std::vector<Polygon> jittered(std::vector<Polygon> boxes, double amount, uint64_t seed) {
  Lcg r{seed};
  for (auto& b : boxes)
    for (auto& p : b.Points) {
      p.X += r.in(-amount, amount);
      p.Y += r.in(-amount, amount);
    }
  return boxes;
}

// Splits rectangles at random until there are n, so edges are often shared only in part.
std::vector<Polygon> guillotine(int n, uint64_t seed) {
  Lcg r{seed};
  std::vector<Rectangle> rects{{0, 0, 320, 200}};
  while (static_cast<int>(rects.size()) < n) {
    const size_t i = static_cast<size_t>(r.next() * static_cast<double>(rects.size()));
    Rectangle q = rects[i];
    if (q.W < 4 && q.H < 4) continue;
    const double f = std::round(r.in(0.25, 0.75) * 4) / 4;
    if (q.W >= q.H) {
      const double w = std::floor(q.W * f);
      rects[i] = {q.X, q.Y, w, q.H};
      rects.push_back({q.X + w, q.Y, q.W - w, q.H});
    } else {
      const double h = std::floor(q.H * f);
      rects[i] = {q.X, q.Y, q.W, h};
      rects.push_back({q.X, q.Y + h, q.W, q.H - h});
    }
  }
  std::vector<Polygon> boxes;
  for (const auto& q : rects) boxes.push_back(PolyRect(q.X, q.Y, q.W, q.H));
  return boxes;
}

// A strip of triangles; every other one is wound the other way round, so shared edges run both
// in opposite and in the same direction.
std::vector<Polygon> triangleStrip(int n) {
  std::vector<Polygon> boxes;
  for (int i = 0; i < n; ++i) {
    const double x = i * 8.0;
    Polygon lower{{{x, 20}, {x + 8, 20}, {x, 0}}};
    Polygon upper{{{x + 8, 20}, {x + 8, 0}, {x, 0}}};
    if (i % 2) std::swap(lower.Points[0], lower.Points[1]);
    boxes.push_back(lower);
    boxes.push_back(upper);
  }
  return boxes;
}

std::vector<Layout> layouts() {
  std::vector<Layout> out;
  out.push_back({"strip40", gridBoxes(40, 1, 10, 0, 0), {-20, -10, 440, 30}});
  out.push_back({"grid10", gridBoxes(10, 10, 10, 0, 0), {-15, -15, 130, 130}});
  {
    // A ring round a hole: many routes of equal length.
    std::vector<Polygon> ring;
    for (const auto& b : gridBoxes(6, 6, 12, 0, 0)) {
      const Rectangle r = b.Bounds();
      if (r.X >= 24 && r.X < 48 && r.Y >= 24 && r.Y < 48) continue;
      ring.push_back(b);
    }
    out.push_back({"ring6", ring, {-10, -10, 92, 92}});
  }
  // Corners near the halves between whole numbers, where a hashed neighbour lookup has to look
  // into the next cell.
  out.push_back(
      {"jitter8", jittered(gridBoxes(8, 8, 10, -0.5, 0.5), 0.3, 7), {-20, -20, 120, 120}});
  out.push_back(
      {"jitterNeg", jittered(gridBoxes(7, 5, 7.5, -40.25, -17.75), 0.26, 99), {-60, -30, 90, 70}});
  out.push_back({"guillotine", guillotine(60, 3), {-10, -10, 340, 220}});
  out.push_back({"triangles", triangleStrip(12), {-10, -10, 116, 40}});
  {
    // Two islands, overlapping boxes, a two-vertex polygon on a shared edge, and boxes too small
    // to have edges at all.
    std::vector<Polygon> m = gridBoxes(3, 1, 10, 0, 0);
    m.push_back(PolyRect(5, 0, 10, 10));
    m.push_back(Polygon{{{30, 0}, {30, 10}}});
    m.push_back(PolyRect(30, 0, 10, 10));
    m.push_back(Polygon{{{41, 41}}});
    m.push_back(Polygon{});
    for (const auto& b : gridBoxes(2, 2, 10, 60, 30)) m.push_back(b);
    m.push_back(quad({80, 30}, {90, 30.5}, {90, 40}, {80, 40}));
    out.push_back({"mixed", m, {-10, -10, 120, 70}});
  }
  return out;
}

struct Query {
  Point start, goal;
};

std::vector<Query> queries(const Layout& l, uint64_t seed) {
  Lcg r{seed};
  std::vector<Query> q;
  const Rectangle& a = l.area;
  q.push_back({{a.X + 10, a.Y + 10}, {a.X + a.W - 10, a.Y + a.H - 10}});
  for (int i = 0; i < 48; ++i) {
    q.push_back({{r.in(a.X, a.X + a.W), r.in(a.Y, a.Y + a.H)},
                 {r.in(a.X, a.X + a.W), r.in(a.Y, a.Y + a.H)}});
  }
  return q;
}

std::string hex(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

std::string line(const std::string& layout, int i, const Query& q, const std::vector<Point>& path) {
  std::ostringstream s;
  s << layout << ' ' << i << ' ' << hex(q.start.X) << ' ' << hex(q.start.Y) << ' ' << hex(q.goal.X)
    << ' ' << hex(q.goal.Y) << " :";
  for (const Point& p : path) s << ' ' << hex(p.X) << ' ' << hex(p.Y);
  return s.str();
}

std::vector<std::string> currentTable() {
  std::vector<std::string> rows;
  uint64_t seed = 1;
  for (const Layout& l : layouts()) {
    const auto qs = queries(l, seed++);
    for (size_t i = 0; i < qs.size(); ++i)
      rows.push_back(
          line(l.name, static_cast<int>(i), qs[i], pathfind(l.boxes, qs[i].start, qs[i].goal)));
  }
  return rows;
}

TEST(PathRoutesTest, RoutesMatchTheRecordedTable) {
  const std::vector<std::string> rows = currentTable();
  if (const char* out = std::getenv("TOLVANE_RECORD_ROUTES")) {
    std::ofstream f(out);
    for (const auto& r : rows) f << r << '\n';
    ASSERT_TRUE(f.good()) << out;
    GTEST_SKIP() << "recorded " << out;
  }
  std::ifstream f(std::string(TOLVANE_TEST_DATA) + "/scene/path_routes.txt");
  ASSERT_TRUE(f.is_open());
  std::vector<std::string> want;
  for (std::string s; std::getline(f, s);) want.push_back(s);
  ASSERT_EQ(rows.size(), want.size());
  int routed = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i], want[i]);
    // A waypoint beyond the goal means the route went through at least one shared edge.
    if (std::count(want[i].begin(), want[i].end(), ' ') > 8) ++routed;
  }
  // The table is only worth something if most of its queries cross polygons.
  EXPECT_GT(routed, static_cast<int>(rows.size()) / 2);
}

}  // namespace
}  // namespace tolvane
