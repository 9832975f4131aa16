#pragma once
// An ordered list of vertices: a part of a line or polygon, or a point-set
// shape of its own (type 24). Value type: copying copies the vertices.
//
// Every change takes a new stamp from one process-wide counter, so that the
// line or polygon holding this list sees that its cached GEOS form is stale
// without comparing vertices. Changes through a reference returned by the
// non-const Item(i) are counted when Item is called: do not keep such a
// reference across a geometry operation of the owning shape.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/mo/Point.h"
#include "platform/mo/Rectangle.h"

namespace mo {

namespace detail {
std::uint64_t NextStamp();
}

class Points {
 public:
  Points() : mStamp(detail::NextStamp()) {}
  Points(std::initializer_list<Point> points) : mPoints(points), mStamp(detail::NextStamp()) {}
  explicit Points(std::vector<Point> points)
      : mPoints(std::move(points)), mStamp(detail::NextStamp()) {}
  // A copy is the same data, so it keeps the stamp; assigning over an
  // existing list is a change and takes a new one.
  Points(const Points&) = default;
  Points(Points&&) noexcept = default;
  Points& operator=(const Points& other);
  Points& operator=(Points&& other) noexcept;

  int ShapeType() const { return moShapeTypeMultipoint; }
  int Count() const { return static_cast<int>(mPoints.size()); }

  // Item by 0-based index. Out of range: a point (0, 0) that belongs to no
  // list (writes to it are lost).
  const Point& Item(int index) const;
  Point& Item(int index);

  void Add(const Point& p) {
    mPoints.push_back(p);
    Touch();
  }
  // Inserts before index (index == Count appends). False when out of range.
  bool Insert(int index, const Point& p);
  // Replaces the vertex at index. False when out of range.
  bool Set(int index, const Point& p);
  // Removes the vertex at index. False when out of range.
  bool Remove(int index);
  void Clear();
  // Reverses the vertex order (a part's direction; a ring's orientation).
  void Reverse();
  void Offset(double dx, double dy);
  void Reserve(int count) { mPoints.reserve(count > 0 ? count : 0); }

  // The bounding rectangle; empty for an empty list.
  Rectangle Extent() const;

  double DistanceTo(const ShapeRef& other) const;
  bool Intersects(const ShapeRef& other) const;
  Shape Union(const ShapeRef& other) const;
  Shape Intersect(const ShapeRef& other) const;
  Shape Difference(const ShapeRef& other) const;
  Shape Xor(const ShapeRef& other) const;
  Shape Buffer(double distance) const;

  // The vertices in order, for code that walks them fast (drawing, transforms).
  const std::vector<Point>& Vertices() const { return mPoints; }
  std::uint64_t Stamp() const { return mStamp; }

 private:
  void Touch() { mStamp = detail::NextStamp(); }

  std::vector<Point> mPoints;
  std::uint64_t mStamp;
};

}  // namespace mo
