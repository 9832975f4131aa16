/*
 * Extent and segment distance of a point, worked out from X and Y alone.
 */
#include "platform/mo/Point.h"

#include <cmath>

#include "platform/mo/Shape.h"

namespace mo {

Rectangle Point::Extent() const { return Rectangle(mX, mY, mX, mY); }

double Point::DistanceToSegment(const Point& p1, const Point& p2) const {
  const double dx = p2.X() - p1.X(), dy = p2.Y() - p1.Y();
  const double len2 = dx * dx + dy * dy;
  double t = 0;
  if (len2 > 0) {
    t = ((mX - p1.X()) * dx + (mY - p1.Y()) * dy) / len2;
    // Past an end, that end counts: (5, 0) against (0, 0)–(2, 0) gives t = 2.5, cut to 1, so
    // distance 3.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
  }
  return std::hypot(mX - (p1.X() + t * dx), mY - (p1.Y() + t * dy));
}

}  // namespace mo
