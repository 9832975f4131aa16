/*
 * Measures a polygon straight from its vertices, but leaves the centroid and the point test to
 * GEOS. Those two go through Geos(), which rebuilds the cached form when the key of the parts no
 * longer fits it. Extent, area and perimeter never need that form.
 */
#include "platform/mo/Polygon.h"

#include <cmath>

#include "platform/mo/Geos.h"
#include "platform/mo/Rings.h"
#include "platform/mo/Shape.h"

namespace mo {

double Polygon::RingArea(const Points& ring) {
  const auto& v = ring.Vertices();
  const std::size_t n = std::size_t(CornerCount(v));
  if (n < 3) return 0;
  // Relative to the first vertex: projected coordinates run to millions of
  // metres, and the products would lose the small area otherwise.
  const double x0 = v[0].X(), y0 = v[0].Y();
  double twice = 0;
  // Sums cross products of a triangle fan from vertex 0. Clockwise (0,0), (0,2), (2,2), (2,0) adds
  // -4 twice, so the negated half is 4.
  for (std::size_t i = 1; i + 1 < n; ++i)
    twice += (v[i].X() - x0) * (v[i + 1].Y() - y0) - (v[i + 1].X() - x0) * (v[i].Y() - y0);
  return -twice / 2;  // clockwise positive
}

Rectangle Polygon::Extent() const {
  Rectangle r;
  for (int i = 0; i < mParts.Count(); ++i) r = r.Union(mParts.Item(i).Extent());
  return r;
}

double Polygon::Area() const {
  double a = 0;
  for (int i = 0; i < mParts.Count(); ++i) a += RingArea(mParts.Item(i));
  return a;
}

double Polygon::Perimeter() const {
  double total = 0;
  for (int i = 0; i < mParts.Count(); ++i) {
    const auto& v = mParts.Item(i).Vertices();
    const std::size_t n = std::size_t(CornerCount(v));
    if (n < 2) continue;
    for (std::size_t k = 0; k < n; ++k) {
      const Point& a = v[k];
      // The modulo adds the closing edge, so a two-vertex part counts there and back: (0,0), (3,4)
      // gives 10.
      const Point& b = v[(k + 1) % n];
      total += std::hypot(b.X() - a.X(), b.Y() - a.Y());
    }
  }
  return total;
}

Point Polygon::Centroid() const {
  const GEOSGeometry* g = Geos().Geometry();
  GEOSContextHandle_t h = geos::Handle();
  if (g && !GEOSisEmpty_r(h, g)) {
    geos::Geom c = geos::Own(GEOSGetCentroid_r(h, g));
    double x = 0, y = 0;
    if (c && !GEOSisEmpty_r(h, c.get()) && GEOSGeomGetX_r(h, c.get(), &x) == 1 &&
        GEOSGeomGetY_r(h, c.get(), &y) == 1)
      return Point(x, y);
  }
  // Nothing GEOS could use: the mean vertex.
  double sx = 0, sy = 0;
  long long n = 0;
  // Walks all stored vertices, so a repeated closing vertex weighs twice in this mean.
  for (int i = 0; i < mParts.Count(); ++i)
    for (const Point& p : mParts.Item(i).Vertices()) {
      sx += p.X();
      sy += p.Y();
      ++n;
    }
  return n ? Point(sx / n, sy / n) : Point();
}

bool Polygon::IsPointIn(const Point& p) const {
  const geos::Cache& c = Geos();
  // Points outside the envelope are turned away before a prepared geometry is asked for.
  if (!c.EnvelopeHas(p.X(), p.Y())) return false;
  const GEOSPreparedGeometry* prep = c.PreparedGeometry();
  if (!prep) return false;
  geos::Geom pt = geos::Own(GEOSGeom_createPointFromXY_r(geos::Handle(), p.X(), p.Y()));
  // Intersects, unlike contains, accepts the boundary; GEOS returns 2 on an exception, which == 1
  // turns into false.
  return pt && GEOSPreparedIntersects_r(geos::Handle(), prep, pt.get()) == 1;
}

void Polygon::Offset(double dx, double dy) {
  for (int i = 0; i < mParts.Count(); ++i) mParts.Item(i).Offset(dx, dy);
}

const geos::Cache& Polygon::Geos() const {
  const std::uint64_t key = mParts.Key();
  // A new cache object replaces the pointer, so copies of this polygon sharing the old one keep
  // it.
  if (!mCache || !mCache->Fits(key))
    mCache = std::make_shared<geos::Cache>(geos::ThisThread(), key,
                                           geos::ToGeos(*this).release());
  return *mCache;
}

}  // namespace mo
