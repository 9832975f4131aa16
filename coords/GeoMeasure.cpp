/*
 * Measures rings and point lists on the ellipsoid of the given system when it yields a usable
 * spheroid, and in the plane otherwise. Area and Length walk a shape's parts and add up RingArea
 * and PathLength, which each set up the ellipsoid anew, so no state outlives a call.
 */
#include "coords/GeoMeasure.h"

#include <geodesic.h>

#include <cmath>

#include "platform/mo/Line.h"
#include "platform/mo/Polygon.h"

namespace GeoMeasure {
namespace {

// The ellipsoid of a geographic system; false when it has none.
bool Ellipsoid(const mo::CoordSys& cs, geod_geodesic* g) {
  if (!cs.IsGeoCoordSys()) return false;
  const mo::Spheroid s = cs.AsGeoCoordSys().Datum().Spheroid();
  const double a = s.SemiMajorAxis();
  if (!(a > 0)) return false;
  const double rf = s.InverseFlattening();
  // An inverse flattening of 0 or less is taken as a sphere, which also avoids dividing by zero.
  geod_init(g, a, rf > 0 ? 1 / rf : 0);
  return true;
}

}  // namespace

bool OnEllipsoid(const mo::CoordSys& cs) {
  geod_geodesic g;
  return Ellipsoid(cs, &g);
}

double RingArea(const mo::Points& ring, const mo::CoordSys& cs) {
  const int n = ring.Count();
  if (n < 3) return 0;
  geod_geodesic g;
  if (Ellipsoid(cs, &g)) {
    geod_polygon p;
    geod_polygon_init(&p, 0);
    // The geodesic routines take latitude first, hence Y before X.
    for (int i = 0; i < n; ++i) geod_polygon_addpoint(&g, &p, ring.Item(i).Y(), ring.Item(i).X());
    double area = 0;
    // The flags 0 and 1 make counter-clockwise positive and give a clockwise ring a negative area,
    // not the rest of the globe.
    geod_polygon_compute(&g, &p, 0, 1, &area, nullptr);
    return area;
  }
  // The shoelace formula about the first point, for precision far from the
  // origin.
  const double x0 = ring.Item(0).X(), y0 = ring.Item(0).Y();
  double twice = 0;
  for (int i = 1; i + 1 < n; ++i) {
    const mo::Point& a = ring.Item(i);
    const mo::Point& b = ring.Item(i + 1);
    twice += (a.X() - x0) * (b.Y() - y0) - (b.X() - x0) * (a.Y() - y0);
  }
  return twice / 2;
}

double PathLength(const mo::Points& points, const mo::CoordSys& cs, bool closed) {
  const int n = points.Count();
  if (n < 2) return 0;
  geod_geodesic g;
  const bool geodesic = Ellipsoid(cs, &g);
  double total = 0;
  // Two points have a single edge even when closed; going back would count it twice.
  const int edges = closed && n > 2 ? n : n - 1;
  for (int i = 0; i < edges; ++i) {
    const mo::Point& a = points.Item(i);
    const mo::Point& b = points.Item((i + 1) % n);
    if (geodesic) {
      double s = 0;
      geod_inverse(&g, a.Y(), a.X(), b.Y(), b.X(), &s, nullptr, nullptr);
      total += s;
    } else {
      total += std::hypot(b.X() - a.X(), b.Y() - a.Y());
    }
  }
  return total;
}

double Area(const mo::Shape& shape, const mo::CoordSys& cs) {
  const mo::Polygon* polygon = shape.AsPolygon();
  if (!polygon) return 0;
  double sum = 0;
  for (int i = 0; i < polygon->Parts().Count(); ++i) sum += RingArea(polygon->Parts().Item(i), cs);
  // Rings wound the opposite way subtract: 100 and -20 give 80, as do -100 and 20.
  return std::abs(sum);
}

double Length(const mo::Shape& shape, const mo::CoordSys& cs) {
  double total = 0;
  if (const mo::Line* line = shape.AsLine()) {
    for (int i = 0; i < line->Parts().Count(); ++i)
      total += PathLength(line->Parts().Item(i), cs, false);
  } else if (const mo::Polygon* polygon = shape.AsPolygon()) {
    for (int i = 0; i < polygon->Parts().Count(); ++i)
      total += PathLength(polygon->Parts().Item(i), cs, true);
  }
  return total;
}

}  // namespace GeoMeasure
