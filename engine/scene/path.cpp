#include "engine/scene/path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tolvane {

namespace {

// Vertices closer than this in both axes count as the same corner of two neighbours.
constexpr double matchTolerance = 0.5;

bool matches(const Point& a, const Point& b) {
  return std::fabs(a.X - b.X) <= matchTolerance && std::fabs(a.Y - b.Y) <= matchTolerance;
}

bool edgesShared(const Point& a0, const Point& a1, const Point& b0, const Point& b1) {
  return (matches(a0, b1) && matches(a1, b0)) || (matches(a0, b0) && matches(a1, b1));
}

// Corners are filed in unit cells. Two matching coordinates lie less than one cell apart, so a
// corner's matches are in its own cell or the one next to it on the side of its nearer half.
struct Cell {
  int64_t x, y;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CellHash {
  size_t operator()(const Cell& c) const {
    uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<uint64_t>(c.y) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

// Far beyond any screen; coordinates out there all share the outermost cell, which only costs
// comparisons, never a missed match.
constexpr double cellLimit = 4e18;

int64_t cellOf(double v) {
  return static_cast<int64_t>(std::clamp(std::floor(v), -cellLimit, cellLimit));
}

// The one to three cells along one axis that may hold a coordinate matching v.
int cellRange(double v, int64_t out[3]) {
  const double f = std::floor(v);
  const int64_t c = cellOf(v);
  if (std::fabs(f) >= cellLimit) {
    out[0] = c;
    return 1;
  }
  // The margin absorbs the rounding of the difference the match test computes.
  constexpr double margin = 1e-9;
  const double frac = v - f;
  int n = 0;
  if (frac <= matchTolerance + margin) out[n++] = c - 1;
  out[n++] = c;
  if (frac >= matchTolerance - margin) out[n++] = c + 1;
  return n;
}

bool finite(const Point& p) {
  return std::isfinite(p.X) && std::isfinite(p.Y);
}

}  // namespace

namespace {

struct FiledEdge {
  Point a, b;
  int poly;
};

// Neighbour lists (ascending, no duplicates) in compressed rows: the neighbours of i are
// list[offsets[i]] .. list[offsets[i + 1]].
void hashedAdjacency(const std::vector<Polygon>& boxes, std::vector<int>& offsets,
                     std::vector<int>& list) {
  const int n = static_cast<int>(boxes.size());
  // Every edge is filed once, under the cell of its first vertex.
  std::unordered_map<Cell, int, CellHash> cellIds;
  std::vector<int> cellOfEdge;
  std::vector<FiledEdge> edges;
  size_t total = 0;
  for (const Polygon& p : boxes) total += p.Points.size() >= 2 ? p.Points.size() : 0;
  cellIds.reserve(total);
  cellOfEdge.reserve(total);
  edges.reserve(total);
  for (int i = 0; i < n; ++i) {
    const auto& v = boxes[i].Points;
    if (v.size() < 2) continue;
    for (size_t k = 0; k < v.size(); ++k) {
      const Point& a = v[k];
      const Point& b = v[(k + 1) % v.size()];
      if (!finite(a) || !finite(b)) continue;  // never within tolerance of anything
      auto [it, fresh] =
          cellIds.try_emplace(Cell{cellOf(a.X), cellOf(a.Y)}, static_cast<int>(cellIds.size()));
      cellOfEdge.push_back(it->second);
      edges.push_back({a, b, i});
    }
  }
  // Group the edges by cell.
  std::vector<int> start(cellIds.size() + 1, 0);
  for (int c : cellOfEdge) ++start[c + 1];
  for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  std::vector<FiledEdge> byCell(edges.size());
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t e = 0; e < edges.size(); ++e) byCell[fill[cellOfEdge[e]]++] = edges[e];
  }

  offsets.assign(n + 1, 0);
  list.clear();
  std::vector<int> found;
  auto probe = [&](const Point& near, const Point& a0, const Point& a1, int self) {
    int64_t xs[3], ys[3];
    const int nx = cellRange(near.X, xs);
    const int ny = cellRange(near.Y, ys);
    for (int ix = 0; ix < nx; ++ix) {
      for (int iy = 0; iy < ny; ++iy) {
        auto it = cellIds.find(Cell{xs[ix], ys[iy]});
        if (it == cellIds.end()) continue;
        for (int e = start[it->second]; e < start[it->second + 1]; ++e) {
          const FiledEdge& f = byCell[e];
          if (f.poly != self && edgesShared(a0, a1, f.a, f.b)) found.push_back(f.poly);
        }
      }
    }
  };
  for (int i = 0; i < n; ++i) {
    found.clear();
    const auto& v = boxes[i].Points;
    if (v.size() >= 2) {
      for (size_t k = 0; k < v.size(); ++k) {
        const Point& a0 = v[k];
        const Point& a1 = v[(k + 1) % v.size()];
        if (!finite(a0) || !finite(a1)) continue;
        // A neighbour's edge starts near a0 when it runs the same way, near a1 when it runs back.
        probe(a0, a0, a1, i);
        probe(a1, a0, a1, i);
      }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    list.insert(list.end(), found.begin(), found.end());
    offsets[i + 1] = static_cast<int>(list.size());
  }
}

}  // namespace

namespace {

// Fewest polygons from src to dst, breadth first; ties go to the neighbours listed first.
// eachNeighbour(cur, visit) calls visit(next) for every neighbour of cur, in order.
template <class EachNeighbour>
std::optional<std::vector<int>> bfsRoute(int src, int dst, int n, EachNeighbour eachNeighbour) {
  if (src == dst) return std::vector<int>{src};
  std::vector<int> prev(n, -1);
  prev[src] = src;
  std::vector<int> queue{src};
  for (size_t head = 0; head < queue.size(); ++head) {
    const int cur = queue[head];
    if (cur == dst) break;
    eachNeighbour(cur, [&](int nxt) {
      if (nxt < 0 || nxt >= n || prev[nxt] != -1) return;
      prev[nxt] = cur;
      queue.push_back(nxt);
    });
  }
  if (prev[dst] == -1) return std::nullopt;
  std::vector<int> route;
  for (int at = dst; at != src; at = prev[at]) route.push_back(at);
  route.push_back(src);
  std::reverse(route.begin(), route.end());
  return route;
}

// Over compressed neighbour rows: ascending rows make the lower indices win ties.
std::optional<std::vector<int>> bfsRows(int src, int dst, int n, const std::vector<int>& offsets,
                                        const std::vector<int>& list) {
  return bfsRoute(src, dst, n, [&](int cur, auto visit) {
    for (int k = offsets[cur]; k < offsets[cur + 1]; ++k) visit(list[k]);
  });
}

// The neighbour rows are asked for only when the route leaves the start polygon.
template <class Rows>
std::vector<Point> route(const std::vector<Polygon>& boxes, Point start, Point end, Rows rows) {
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
  auto [offsets, list] = rows();
  auto path = bfsRows(startIdx, endIdx, n, offsets, list);
  if (!path) return {end};
  std::vector<Point> out;
  out.reserve(path->size());
  for (size_t k = 0; k + 1 < path->size(); ++k) {
    auto [mid, found] = sharedEdgeMidpoint(boxes[(*path)[k]], boxes[(*path)[k + 1]]);
    if (found) out.push_back(mid);
  }
  out.push_back(end);
  return out;
}

}  // namespace

WalkGraph::WalkGraph(std::vector<Polygon> boxes) : boxes_(std::move(boxes)) {
  hashedAdjacency(boxes_, offsets_, list_);
}

const WalkGraph& WalkGraphCache::For(const std::vector<Polygon>& boxes) {
  if (!graph_ || graph_->Boxes() != boxes) {
    graph_.emplace(boxes);
    ++builds_;
  }
  return *graph_;
}

std::vector<Point> pathfind(const std::vector<Polygon>& boxes, Point start, Point end) {
  return route(boxes, start, end, [&] {
    std::pair<std::vector<int>, std::vector<int>> rows;
    hashedAdjacency(boxes, rows.first, rows.second);
    return rows;
  });
}

std::vector<Point> pathfind(const WalkGraph& graph, Point start, Point end) {
  return route(graph.Boxes(), start, end, [&] {
    return std::pair<const std::vector<int>&, const std::vector<int>&>(graph.Offsets(),
                                                                       graph.Rows());
  });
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
      if (edgesShared(a0, a1, b0, b1)) {
        return {{(a0.X + a1.X) / 2, (a0.Y + a1.Y) / 2}, true};
      }
    }
  }
  return {{}, false};
}

std::unordered_map<int, std::vector<int>> buildAdjacency(const std::vector<Polygon>& boxes) {
  std::vector<int> offsets, list;
  hashedAdjacency(boxes, offsets, list);
  std::unordered_map<int, std::vector<int>> adj;
  for (size_t i = 0; i + 1 < offsets.size(); ++i) {
    if (offsets[i] == offsets[i + 1]) continue;
    adj.emplace(static_cast<int>(i),
                std::vector<int>(list.begin() + offsets[i], list.begin() + offsets[i + 1]));
  }
  return adj;
}

std::optional<std::vector<int>> bfsPolygons(int src, int dst,
                                            const std::unordered_map<int, std::vector<int>>& adj,
                                            int n) {
  if (src == dst) return std::vector<int>{src};
  // Indices outside the polygon list cannot be on a route.
  if (src < 0 || dst < 0 || src >= n || dst >= n) return std::nullopt;
  return bfsRoute(src, dst, n, [&](int cur, auto visit) {
    if (auto it = adj.find(cur); it != adj.end()) {
      for (int nxt : it->second) visit(nxt);
    }
  });
}

}  // namespace tolvane
