#pragma once
// A line shape (type 22): one or more paths, each a part of two or more
// vertices. Value type: `Line l; l.Parts().Add(pts);` builds one, copies are
// independent. Building one costs no GEOS work; its GEOS form is made on the
// first operation that needs it and kept until the line changes (copies
// share it until either changes).
//
// A part of fewer than two vertices is kept but has no length and is left
// out of GEOS operations.

#include <memory>

#include "platform/mo/Parts.h"

namespace mo {

namespace geos {
class Cache;
}

class Line {
 public:
  Line() = default;
  explicit Line(const Points& part) { mParts.Add(part); }

  int ShapeType() const { return moShapeTypeLine; }
  mo::Parts& Parts() { return mParts; }
  const mo::Parts& Parts() const { return mParts; }

  Rectangle Extent() const;  // empty when there are no vertices
  double Length() const;     // sum of the parts' lengths, never below 0
  // The length-weighted centre of the segments; the mean vertex when every
  // part has no length; (0, 0) with no vertices.
  Point Centroid() const;
  void Offset(double dx, double dy);

  double DistanceTo(const ShapeRef& other) const;
  bool Intersects(const ShapeRef& other) const;
  Shape Union(const ShapeRef& other) const;
  Shape Intersect(const ShapeRef& other) const;
  Shape Difference(const ShapeRef& other) const;
  Shape Xor(const ShapeRef& other) const;
  Shape Buffer(double distance) const;

  // The cached GEOS form (made on first use); for the geometry code.
  const geos::Cache& Geos() const;

 private:
  mo::Parts mParts;
  mutable std::shared_ptr<geos::Cache> mCache;
};

}  // namespace mo
