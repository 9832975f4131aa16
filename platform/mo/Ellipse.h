#pragma once
// An ellipse (type 26) given by its bounding rectangle, axes parallel to X
// and Y. Area and IsPointIn are exact; GEOS operations see it as a polygon of
// EllipseSegments() vertices.

#include "platform/mo/Rectangle.h"

namespace mo {

class Ellipse {
 public:
  Ellipse() = default;
  explicit Ellipse(const Rectangle& bounds) : mBounds(bounds) {}
  Ellipse(double left, double top, double right, double bottom)
      : mBounds(left, top, right, bottom) {}

  double Left() const { return mBounds.Left(); }
  double Top() const { return mBounds.Top(); }
  double Right() const { return mBounds.Right(); }
  double Bottom() const { return mBounds.Bottom(); }
  void SetLeft(double v) { mBounds.SetLeft(v); }
  void SetTop(double v) { mBounds.SetTop(v); }
  void SetRight(double v) { mBounds.SetRight(v); }
  void SetBottom(double v) { mBounds.SetBottom(v); }

  int ShapeType() const { return moShapeTypeEllipse; }
  Rectangle Extent() const { return mBounds; }
  Point Center() const { return mBounds.Center(); }
  double Area() const;
  double Perimeter() const;  // Ramanujan's approximation
  bool IsPointIn(const Point& p) const;  // the boundary counts as in
  void Offset(double dx, double dy) { mBounds.Offset(dx, dy); }

  // The vertices of its polygon form, counter-clockwise from the east.
  Points Outline() const;
  static int EllipseSegments() { return 128; }

  double DistanceTo(const ShapeRef& other) const;
  bool Intersects(const ShapeRef& other) const;
  Shape Union(const ShapeRef& other) const;
  Shape Intersect(const ShapeRef& other) const;
  Shape Difference(const ShapeRef& other) const;
  Shape Xor(const ShapeRef& other) const;
  Shape Buffer(double distance) const;

 private:
  Rectangle mBounds;
};

}  // namespace mo
