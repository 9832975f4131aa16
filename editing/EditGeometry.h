#pragma once
// Small helpers shared by the editing engine's files.

#include <cmath>
#include <limits>

#include "platform/mo/Point.h"

namespace edit_geometry {

inline double Distance(const mo::Point& a, const mo::Point& b) {
  return std::hypot(a.X() - b.X(), a.Y() - b.Y());
}

// Rounded to the nearest whole number, halves to the even neighbour; 0 for
// what an int cannot hold.
inline int RoundEven(double v) {
  const double r = std::nearbyint(v);  // the default rounding: halves to even
  if (!(std::abs(r) < std::numeric_limits<int>::max())) return 0;
  return static_cast<int>(r);
}

}  // namespace edit_geometry
