#pragma once
// The corners of a ring. A ring read from a layer repeats its first vertex at
// the end (a shapefile stores rings closed); a ring made here need not. The
// ring operations and every list, count or numbering of a patch's boundary
// points walk the corners: the first CornerCount vertices, each corner once.

#include <vector>

#include "platform/mo/Points.h"

namespace mo {

inline int CornerCount(const std::vector<Point>& ring) {
  const int n = static_cast<int>(ring.size());
  return n > 1 && ring.front() == ring.back() ? n - 1 : n;
}
inline int CornerCount(const Points& ring) { return CornerCount(ring.Vertices()); }

}  // namespace mo
