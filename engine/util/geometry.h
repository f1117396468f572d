// Logical-pixel geometry: origin top-left, Y down, 64-bit floats, nothing rounded.
#pragma once

#include <memory>
#include <vector>

namespace tolvane {

struct Point {
  double X = 0, Y = 0;
  Point Add(Point q) const { return {X + q.X, Y + q.Y}; }
  double Dist(Point q) const;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rectangle;

// Anything that can be hit-tested.
class Shape {
 public:
  virtual ~Shape() = default;
  virtual Rectangle Bounds() const = 0;
  virtual bool Contains(Point p) const = 0;
};

struct Rectangle {
  double X = 0, Y = 0, W = 0, H = 0;
  // Left and top edges inside, right and bottom edges outside.
  bool Contains(Point p) const { return X <= p.X && p.X < X + W && Y <= p.Y && p.Y < Y + H; }
  Rectangle Bounds() const { return *this; }
  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

struct Polygon {
  std::vector<Point> Points;  // implicitly closed; even-odd rule
  bool Contains(Point p) const;
  Rectangle Bounds() const;
  friend bool operator==(const Polygon&, const Polygon&) = default;
};

Polygon PolyRect(double x, double y, double w, double h);

// An optional shape held by a record (a hotspot's or an exit's area). Copies share the same
// immutable shape.
class OptionalShape {
 public:
  OptionalShape() = default;
  OptionalShape(Rectangle r);  // NOLINT(google-explicit-constructor)
  OptionalShape(Polygon p);    // NOLINT(google-explicit-constructor)
  OptionalShape(std::shared_ptr<const Shape> s) : s_(std::move(s)) {}  // NOLINT

  explicit operator bool() const { return s_ != nullptr; }
  const Shape* operator->() const { return s_.get(); }
  const Shape& operator*() const { return *s_; }
  const std::shared_ptr<const Shape>& get() const { return s_; }

 private:
  std::shared_ptr<const Shape> s_;
};

}  // namespace tolvane
