#pragma once
// Any shape of the map control, or Nothing: the value of a "shape" field and
// the result of the set operations. Including this header brings in the whole
// shape family.
//
// Shape owns a copy of its shape (value semantics, as every shape here).
// ShapeRef borrows one for the length of a call: every operation that takes
// "another shape" takes a ShapeRef, which any shape or Shape converts to
// without copying, so a polygon passed in keeps its cached GEOS form.

#include <variant>

#include "platform/mo/Ellipse.h"
#include "platform/mo/Line.h"
#include "platform/mo/Point.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Rectangle.h"

namespace mo {

class Shape {
 public:
  Shape() = default;  // Nothing
  Shape(const Point& s) : mValue(s) {}
  Shape(const Points& s) : mValue(s) {}
  Shape(const Line& s) : mValue(s) {}
  Shape(const Polygon& s) : mValue(s) {}
  Shape(const Rectangle& s) : mValue(s) {}
  Shape(const Ellipse& s) : mValue(s) {}
  Shape(Points&& s) : mValue(std::move(s)) {}
  Shape(Line&& s) : mValue(std::move(s)) {}
  Shape(Polygon&& s) : mValue(std::move(s)) {}

  bool IsNothing() const { return mValue.index() == 0; }
  // 21 point, 22 line, 23 polygon, 24 point set, 25 rectangle, 26 ellipse;
  // 0 for Nothing.
  int ShapeType() const;

  // The shape as its kind, or null when it is another kind.
  const Point* AsPoint() const { return std::get_if<Point>(&mValue); }
  const Points* AsPoints() const { return std::get_if<Points>(&mValue); }
  const Line* AsLine() const { return std::get_if<Line>(&mValue); }
  const Polygon* AsPolygon() const { return std::get_if<Polygon>(&mValue); }
  const Rectangle* AsRectangle() const { return std::get_if<Rectangle>(&mValue); }
  const Ellipse* AsEllipse() const { return std::get_if<Ellipse>(&mValue); }
  Point* AsPoint() { return std::get_if<Point>(&mValue); }
  Points* AsPoints() { return std::get_if<Points>(&mValue); }
  Line* AsLine() { return std::get_if<Line>(&mValue); }
  Polygon* AsPolygon() { return std::get_if<Polygon>(&mValue); }
  Rectangle* AsRectangle() { return std::get_if<Rectangle>(&mValue); }
  Ellipse* AsEllipse() { return std::get_if<Ellipse>(&mValue); }

  Rectangle Extent() const;  // empty for Nothing
  // Area of a polygon (signed), rectangle or ellipse; 0 otherwise.
  double Area() const;
  // Length of a line, perimeter of a polygon, rectangle or ellipse; 0 otherwise.
  double Length() const;

  double DistanceTo(const ShapeRef& other) const;
  bool Intersects(const ShapeRef& other) const;
  Shape Union(const ShapeRef& other) const;
  Shape Intersect(const ShapeRef& other) const;
  Shape Difference(const ShapeRef& other) const;
  Shape Xor(const ShapeRef& other) const;
  Shape Buffer(double distance) const;

 private:
  friend class ShapeRef;
  std::variant<std::monostate, Point, Points, Line, Polygon, Rectangle, Ellipse> mValue;
};

class ShapeRef {
 public:
  ShapeRef() = default;  // Nothing
  ShapeRef(const Point& s) : mRef(&s) {}
  ShapeRef(const Points& s) : mRef(&s) {}
  ShapeRef(const Line& s) : mRef(&s) {}
  ShapeRef(const Polygon& s) : mRef(&s) {}
  ShapeRef(const Rectangle& s) : mRef(&s) {}
  ShapeRef(const Ellipse& s) : mRef(&s) {}
  ShapeRef(const Shape& s);

  bool IsNothing() const { return mRef.index() == 0; }
  int ShapeType() const;
  template <class T>
  const T* As() const {
    auto p = std::get_if<const T*>(&mRef);
    return p ? *p : nullptr;
  }

 private:
  std::variant<std::monostate, const Point*, const Points*, const Line*, const Polygon*,
               const Rectangle*, const Ellipse*>
      mRef;
};

// The operations behind every shape's members, for any two shapes.
Shape Union(const ShapeRef& a, const ShapeRef& b);
Shape Intersect(const ShapeRef& a, const ShapeRef& b);
Shape Difference(const ShapeRef& a, const ShapeRef& b);
Shape Xor(const ShapeRef& a, const ShapeRef& b);
Shape Buffer(const ShapeRef& a, double distance);
bool Intersects(const ShapeRef& a, const ShapeRef& b);
double DistanceTo(const ShapeRef& a, const ShapeRef& b);

}  // namespace mo
