/*
 * Implements point distance, hit tests and bounding boxes for polygons, and the wrappers that let
 * a rectangle or polygon be held as a Shape. Building an OptionalShape copies or moves the plain
 * value into a private wrapper on the heap, and calls through the Shape interface are forwarded to
 * that held value.
 */
#include "engine/util/geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tolvane {

namespace {

// Rectangle and Polygon stay plain aggregates; a held area wraps a copy behind Shape.
class rectShape final : public Shape {
 public:
  explicit rectShape(Rectangle r) : r_(r) {}
  Rectangle Bounds() const override { return r_.Bounds(); }
  bool Contains(Point p) const override { return r_.Contains(p); }

 private:
  Rectangle r_;
};

class polyShape final : public Shape {
 public:
  explicit polyShape(Polygon p) : p_(std::move(p)) {}
  Rectangle Bounds() const override { return p_.Bounds(); }
  bool Contains(Point p) const override { return p_.Contains(p); }

 private:
  Polygon p_;
};

}  // namespace

double Point::Dist(Point q) const {
  double dx = X - q.X;
  double dy = Y - q.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// Casts a ray from p towards greater X and flips the answer at each edge crossed. For the square
// PolyRect(0, 0, 10, 10) and p = (4, 5), only the right edge satisfies 4 < 10, so one flip gives
// true.
bool Polygon::Contains(Point p) const {
  const size_t n = Points.size();
  if (n < 3) return false;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point& a = Points[i];
    const Point& b = Points[j];
    // The first test guarantees b.Y != a.Y before the division.
    if ((a.Y > p.Y) != (b.Y > p.Y) && p.X < (b.X - a.X) * (p.Y - a.Y) / (b.Y - a.Y) + a.X) {
      inside = !inside;
    }
  }
  return inside;
}

Rectangle Polygon::Bounds() const {
  // Without this return, Points[0] below would read past an empty vector.
  if (Points.empty()) return {};
  double minX = Points[0].X, maxX = Points[0].X;
  double minY = Points[0].Y, maxY = Points[0].Y;
  for (const Point& q : Points) {
    minX = std::min(minX, q.X);
    maxX = std::max(maxX, q.X);
    minY = std::min(minY, q.Y);
    maxY = std::max(maxY, q.Y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

Polygon PolyRect(double x, double y, double w, double h) {
  return Polygon{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
}

OptionalShape::OptionalShape(Rectangle r) : s_(std::make_shared<rectShape>(r)) {}
OptionalShape::OptionalShape(Polygon p) : s_(std::make_shared<polyShape>(std::move(p))) {}

}  // namespace tolvane
