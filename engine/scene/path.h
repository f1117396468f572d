// Waypoints over walkable polygons.
#pragma once

#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/util/geometry.h"

namespace tolvane {

// The neighbour graph of one set of walkboxes, kept with a copy of the boxes it was built from.
class WalkGraph {
 public:
  WalkGraph() = default;
  explicit WalkGraph(std::vector<Polygon> boxes);

  const std::vector<Polygon>& Boxes() const { return boxes_; }
  int Size() const { return static_cast<int>(boxes_.size()); }
  // Ascending polygon indices; empty for a polygon without neighbours.
  std::span<const int> Neighbours(int i) const {
    return {list_.data() + offsets_[i], list_.data() + offsets_[i + 1]};
  }
  // Every row in one list: row i runs from Offsets()[i] to Offsets()[i + 1].
  const std::vector<int>& Offsets() const { return offsets_; }
  const std::vector<int>& Rows() const { return list_; }

 private:
  std::vector<Polygon> boxes_;
  std::vector<int> offsets_{0};
  std::vector<int> list_;
};

// The graph of the walkboxes last walked on, built again only when they differ from those.
class WalkGraphCache {
 public:
  const WalkGraph& For(const std::vector<Polygon>& boxes);
  int Builds() const { return builds_; }

 private:
  std::optional<WalkGraph> graph_;
  int builds_ = 0;
};

std::vector<Point> pathfind(const std::vector<Polygon>& boxes, Point start, Point end);
std::vector<Point> pathfind(const WalkGraph& graph, Point start, Point end);
int containingPolygon(Point p, const std::vector<Polygon>& boxes);
std::pair<int, Point> nearestPolygonPoint(const std::vector<Polygon>& boxes, Point p);
std::pair<Point, double> closestOnPolygonBoundary(const Polygon& b, Point p);
Point closestOnSegment(Point p, Point a, Point b);
std::pair<Point, bool> sharedEdgeMidpoint(const Polygon& a, const Polygon& b);
std::unordered_map<int, std::vector<int>> buildAdjacency(const std::vector<Polygon>& boxes);
std::optional<std::vector<int>> bfsPolygons(int src, int dst,
                                            const std::unordered_map<int, std::vector<int>>& adj,
                                            int n);

}  // namespace tolvane
