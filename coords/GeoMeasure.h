#pragma once
// Areas and lengths of shapes in metres, whatever system their coordinates
// are in: in a geographic system they are taken on the system's ellipsoid
// (geodesics, PROJ's geodesic routines), never as degrees read as metres; in
// a projected system, or with none, they are plane measures of the map
// coordinates.

#include "platform/mo/CoordSys.h"
#include "platform/mo/Points.h"
#include "platform/mo/Shape.h"

namespace GeoMeasure {

// Whether measures in the system go on the ellipsoid (a geographic system
// with its spheroid known).
bool OnEllipsoid(const mo::CoordSys& cs);

// The area enclosed by one ring (first point not repeated at its end), in
// square metres, with its sign: positive for a counter-clockwise ring.
double RingArea(const mo::Points& ring, const mo::CoordSys& cs);
// The length of a point list along its points; closed adds the edge from
// the last point back to the first.
double PathLength(const mo::Points& points, const mo::CoordSys& cs, bool closed);

// A polygon's area (its rings with their signs, summed, as a magnitude);
// 0 for any other kind.
double Area(const mo::Shape& shape, const mo::CoordSys& cs);
// A line's length (its parts summed) or a polygon's perimeter (its rings
// closed); 0 for any other kind.
double Length(const mo::Shape& shape, const mo::CoordSys& cs);

}  // namespace GeoMeasure
