#pragma once
// A polygon shape (type 23): parts that are rings.
//
// Rings are kept open, as the map control keeps them: a part holds each
// vertex once and the closing edge from the last vertex back to the first is
// implied (a part whose last vertex repeats the first is accepted and that
// repeat is ignored by GEOS operations, but it is kept as given). Rings made
// by the set operations and Buffer never repeat the first vertex.
//
// Orientation follows the shapefile: an outer ring runs clockwise and has
// positive area, a hole runs counter-clockwise and has negative area. Area()
// is the signed sum over the parts, so an outer ring with its hole gives the
// area that remains. Rings made by the set operations and Buffer follow this
// (outer rings first, each followed by its holes).
//
// What is inside is decided by nesting, not by orientation: a ring inside an
// odd number of other rings is a hole, the rest are outer rings (as an
// alternate-fill drawing shows it). So a polygon drawn counter-clockwise is
// still filled, and each part on its own is a filled ring.
//
// Value type with a lazily made GEOS form, as Line. IsPointIn and Intersects
// use a prepared geometry, so testing one polygon against many points is
// cheap after the first call. Rings of fewer than three vertices, or whose
// vertices all lie on one line, cover nothing and are left out of GEOS
// operations (a polygon of only such rings is empty there). A
// self-intersecting ring is kept as drawn for IsPointIn, Intersects and
// DistanceTo, and repaired (GEOSMakeValid) before set operations and Buffer.

#include <memory>

#include "platform/mo/Parts.h"

namespace mo {

namespace geos {
class Cache;
}

class Polygon {
 public:
  Polygon() = default;
  explicit Polygon(const Points& ring) { mParts.Add(ring); }

  int ShapeType() const { return moShapeTypePolygon; }
  mo::Parts& Parts() { return mParts; }
  const mo::Parts& Parts() const { return mParts; }

  Rectangle Extent() const;  // empty when there are no vertices
  // Signed: clockwise rings count positive, counter-clockwise negative.
  double Area() const;
  // Sum of the rings' lengths, closing edges included.
  double Perimeter() const;
  // Centre of the covered area; for a polygon of no area the centre of its
  // outline or vertices; (0, 0) with no vertices.
  Point Centroid() const;
  // Inside or on the boundary. False for a polygon of no area.
  bool IsPointIn(const Point& p) const;
  void Offset(double dx, double dy);

  double DistanceTo(const ShapeRef& other) const;
  bool Intersects(const ShapeRef& other) const;
  Shape Union(const ShapeRef& other) const;
  Shape Intersect(const ShapeRef& other) const;
  Shape Difference(const ShapeRef& other) const;
  Shape Xor(const ShapeRef& other) const;
  Shape Buffer(double distance) const;

  // Signed area of one ring by the same rule as Area().
  static double RingArea(const Points& ring);

  const geos::Cache& Geos() const;

 private:
  mo::Parts mParts;
  mutable std::shared_ptr<geos::Cache> mCache;
};

}  // namespace mo
