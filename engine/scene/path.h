// Waypoints over walkable polygons.
#pragma once

#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/util/geometry.h"

namespace tolvane {

std::vector<Point> pathfind(const std::vector<Polygon>& boxes, Point start, Point end);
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
