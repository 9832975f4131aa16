#pragma once
// A rectangle (type 25): map extents, drag frames and search frames. Top is
// the larger Y and Bottom the smaller; the edges are kept as set, and Width,
// Height and every test read them as min/max, so a rectangle set upside down
// still measures right.
//
// A default-constructed rectangle is empty (an extent of nothing): Union with
// it gives the other rectangle, and it contains and intersects nothing.
// Setting any edge makes it a real rectangle.

#include "platform/mo/Point.h"

namespace mo {

class Rectangle {
 public:
  Rectangle() = default;
  Rectangle(double left, double top, double right, double bottom)
      : mLeft(left), mTop(top), mRight(right), mBottom(bottom), mEmpty(false) {}

  double Left() const { return mLeft; }
  double Top() const { return mTop; }
  double Right() const { return mRight; }
  double Bottom() const { return mBottom; }
  void SetLeft(double v) { mLeft = v; mEmpty = false; }
  void SetTop(double v) { mTop = v; mEmpty = false; }
  void SetRight(double v) { mRight = v; mEmpty = false; }
  void SetBottom(double v) { mBottom = v; mEmpty = false; }

  bool IsEmpty() const { return mEmpty; }
  int ShapeType() const { return moShapeTypeRectangle; }
  double Width() const;
  double Height() const;
  double Area() const { return Width() * Height(); }
  Point Center() const;
  Rectangle Extent() const { return *this; }

  // Scales in place about the centre: 2 doubles width and height.
  void ScaleRectangle(double factor);
  void Offset(double dx, double dy);

  // Containment includes the edges.
  bool IsPointIn(const Point& p) const;
  bool Contains(const Rectangle& other) const;
  bool Intersects(const Rectangle& other) const;  // touching edges intersect
  // The smallest rectangle holding both (the union of two extents).
  Rectangle Union(const Rectangle& other) const;

  double DistanceTo(const ShapeRef& other) const;
  bool Intersects(const ShapeRef& other) const;
  Shape Union(const ShapeRef& other) const;
  Shape Intersect(const ShapeRef& other) const;
  Shape Difference(const ShapeRef& other) const;
  Shape Xor(const ShapeRef& other) const;
  Shape Buffer(double distance) const;

  double MinX() const { return mLeft < mRight ? mLeft : mRight; }
  double MaxX() const { return mLeft < mRight ? mRight : mLeft; }
  double MinY() const { return mBottom < mTop ? mBottom : mTop; }
  double MaxY() const { return mBottom < mTop ? mTop : mBottom; }

 private:
  double mLeft = 0;
  double mTop = 0;
  double mRight = 0;
  double mBottom = 0;
  bool mEmpty = true;
};

}  // namespace mo
