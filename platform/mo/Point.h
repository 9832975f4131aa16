#pragma once
// A point shape (type 21), also the vertex type of every Points collection.
// Z is not an elevation: callers keep a per-vertex mark in it (a "labelled"
// flag), and geometry operations ignore it.
//
// Value type, like every shape here: copies are independent. The set
// operations and DistanceTo take any shape (see Shape.h, which includes the
// whole family).

#include "platform/mo/ShapeTypes.h"

namespace mo {

class Point {
 public:
  Point() = default;
  Point(double x, double y, double z = 0) : mX(x), mY(y), mZ(z) {}

  double X() const { return mX; }
  double Y() const { return mY; }
  double Z() const { return mZ; }
  void SetX(double x) { mX = x; }
  void SetY(double y) { mY = y; }
  void SetZ(double z) { mZ = z; }

  int ShapeType() const { return moShapeTypePoint; }
  void Offset(double dx, double dy) {
    mX += dx;
    mY += dy;
  }
  Rectangle Extent() const;  // a rectangle of no size at the point

  // Distance to the segment p1–p2 (to p1 when the two coincide).
  double DistanceToSegment(const Point& p1, const Point& p2) const;

  // Distance to another shape: 0 when they touch or overlap; -1 when the
  // other is Nothing or empty.
  double DistanceTo(const ShapeRef& other) const;
  bool Intersects(const ShapeRef& other) const;
  // Set operations: a point, line, polygon or point set, or Nothing when the
  // result is empty or cannot be computed.
  Shape Union(const ShapeRef& other) const;
  Shape Intersect(const ShapeRef& other) const;
  Shape Difference(const ShapeRef& other) const;
  Shape Xor(const ShapeRef& other) const;
  Shape Buffer(double distance) const;

  // Same coordinates (Z, the mark, is not compared).
  friend bool operator==(const Point& a, const Point& b) { return a.mX == b.mX && a.mY == b.mY; }

 private:
  double mX = 0;
  double mY = 0;
  double mZ = 0;
};

}  // namespace mo
