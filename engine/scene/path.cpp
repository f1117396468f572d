#include "engine/scene/path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvane {

namespace {

// Vertices closer than this in both axes count as the same corner of two neighbours.
constexpr double matchTolerance = 0.5;

bool matches(const Point& a, const Point& b) {
  return std::fabs(a.X - b.X) <= matchTolerance && std::fabs(a.Y - b.Y) <= matchTolerance;
}

}  // namespace

std::vector<Point> pathfind(const std::vector<Polygon>& boxes, Point start, Point end) {
  if (boxes.empty()) return {end};
  int startIdx = containingPolygon(start, boxes);
  if (startIdx == -1) {
    // Only the polygon is taken; the walk begins from the real start.
    startIdx = nearestPolygonPoint(boxes, start).first;
    if (startIdx == -1) return {end};
  }
  int endIdx = containingPolygon(end, boxes);
  if (endIdx == -1) {
    auto [idx, q] = nearestPolygonPoint(boxes, end);
    endIdx = idx;
    end = q;
    if (endIdx == -1) return {end};
  }
  if (startIdx == endIdx) return {end};
  const int n = static_cast<int>(boxes.size());
  auto route = bfsPolygons(startIdx, endIdx, buildAdjacency(boxes), n);
  if (!route) return {end};
  std::vector<Point> out;
  out.reserve(route->size());
  for (size_t k = 0; k + 1 < route->size(); ++k) {
    auto [mid, found] = sharedEdgeMidpoint(boxes[(*route)[k]], boxes[(*route)[k + 1]]);
    if (found) out.push_back(mid);
  }
  out.push_back(end);
  return out;
}

int containingPolygon(Point p, const std::vector<Polygon>& boxes) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i].Contains(p)) return static_cast<int>(i);
  }
  return -1;
}

std::pair<int, Point> nearestPolygonPoint(const std::vector<Polygon>& boxes, Point p) {
  int bestIdx = -1;
  Point best = p;
  double bestD = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < boxes.size(); ++i) {
    auto [q, d] = closestOnPolygonBoundary(boxes[i], p);
    if (d < bestD) {
      best = q;
      bestD = d;
      bestIdx = static_cast<int>(i);
    }
  }
  return {bestIdx, best};
}

std::pair<Point, double> closestOnPolygonBoundary(const Polygon& b, Point p) {
  const auto& v = b.Points;
  if (v.size() < 2) return {p, std::numeric_limits<double>::infinity()};
  Point best = v[0];
  double bestD = p.Dist(v[0]);
  for (size_t i = 0; i < v.size(); ++i) {
    Point q = closestOnSegment(p, v[i], v[(i + 1) % v.size()]);
    double d = p.Dist(q);
    if (d < bestD) {
      best = q;
      bestD = d;
    }
  }
  return {best, bestD};
}

Point closestOnSegment(Point p, Point a, Point b) {
  const double dx = b.X - a.X;
  const double dy = b.Y - a.Y;
  const double denom = dx * dx + dy * dy;
  if (denom == 0) return a;
  double t = ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / denom;
  t = std::clamp(t, 0.0, 1.0);
  return {a.X + dx * t, a.Y + dy * t};
}

std::pair<Point, bool> sharedEdgeMidpoint(const Polygon& a, const Polygon& b) {
  const auto& av = a.Points;
  const auto& bv = b.Points;
  if (av.size() < 2 || bv.size() < 2) return {{}, false};
  const size_t n = av.size();
  const size_t m = bv.size();
  for (size_t i = 0; i < n; ++i) {
    const Point& a0 = av[i];
    const Point& a1 = av[(i + 1) % n];
    for (size_t j = 0; j < m; ++j) {
      const Point& b0 = bv[j];
      const Point& b1 = bv[(j + 1) % m];
      if ((matches(a0, b1) && matches(a1, b0)) || (matches(a0, b0) && matches(a1, b1))) {
        return {{(a0.X + a1.X) / 2, (a0.Y + a1.Y) / 2}, true};
      }
    }
  }
  return {{}, false};
}

std::unordered_map<int, std::vector<int>> buildAdjacency(const std::vector<Polygon>& boxes) {
  std::unordered_map<int, std::vector<int>> adj;
  const int n = static_cast<int>(boxes.size());
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (sharedEdgeMidpoint(boxes[i], boxes[j]).second) {
        adj[i].push_back(j);
        adj[j].push_back(i);
      }
    }
  }
  return adj;
}

std::optional<std::vector<int>> bfsPolygons(int src, int dst,
                                            const std::unordered_map<int, std::vector<int>>& adj,
                                            int n) {
  if (src == dst) return std::vector<int>{src};
  // Indices outside the polygon list cannot be on a route.
  if (src < 0 || dst < 0 || src >= n || dst >= n) return std::nullopt;
  std::vector<int> prev(n, -1);
  prev[src] = src;
  std::vector<int> queue{src};
  for (size_t head = 0; head < queue.size(); ++head) {
    const int cur = queue[head];
    if (cur == dst) break;
    auto it = adj.find(cur);
    if (it == adj.end()) continue;
    for (int nxt : it->second) {
      if (nxt < 0 || nxt >= n || prev[nxt] != -1) continue;
      prev[nxt] = cur;
      queue.push_back(nxt);
    }
  }
  if (prev[dst] == -1) return std::nullopt;
  std::vector<int> route;
  for (int at = dst; at != src; at = prev[at]) route.push_back(at);
  route.push_back(src);
  std::reverse(route.begin(), route.end());
  return route;
}

}  // namespace tolvane
