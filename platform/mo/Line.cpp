/*
 * Measures a line by walking the vertices of its parts, and keeps a GEOS form that is rebuilt once
 * the key of the parts no longer fits it.
 */
#include "platform/mo/Line.h"

#include <cmath>

#include "platform/mo/Geos.h"
#include "platform/mo/Shape.h"

namespace mo {

Rectangle Line::Extent() const {
  Rectangle r;
  for (int i = 0; i < mParts.Count(); ++i) r = r.Union(mParts.Item(i).Extent());
  return r;
}

double Line::Length() const {
  double total = 0;
  for (int i = 0; i < mParts.Count(); ++i) {
    const auto& v = mParts.Item(i).Vertices();
    for (std::size_t k = 1; k < v.size(); ++k)
      total += std::hypot(v[k].X() - v[k - 1].X(), v[k].Y() - v[k - 1].Y());
  }
  return total;
}

Point Line::Centroid() const {
  double sx = 0, sy = 0, sl = 0, mx = 0, my = 0;
  long long n = 0;
  for (int i = 0; i < mParts.Count(); ++i) {
    const auto& v = mParts.Item(i).Vertices();
    for (std::size_t k = 0; k < v.size(); ++k) {
      mx += v[k].X();
      my += v[k].Y();
      ++n;
      // A part's first vertex ends no segment, so the gap between two parts adds no weight.
      if (k == 0) continue;
      const double len = std::hypot(v[k].X() - v[k - 1].X(), v[k].Y() - v[k - 1].Y());
      // Midpoints count by segment length: (0,0), (4,0), (4,2) give sx = 4*2 + 2*4 = 16 and sl =
      // 6, so X is about 2.67.
      sx += len * (v[k].X() + v[k - 1].X()) / 2;
      sy += len * (v[k].Y() + v[k - 1].Y()) / 2;
      sl += len;
    }
  }
  if (sl > 0) return Point(sx / sl, sy / sl);
  if (n > 0) return Point(mx / n, my / n);
  return Point();
}

void Line::Offset(double dx, double dy) {
  for (int i = 0; i < mParts.Count(); ++i) mParts.Item(i).Offset(dx, dy);
}

const geos::Cache& Line::Geos() const {
  const std::uint64_t key = mParts.Key();
  // Replaced, not altered, so copies sharing the old form keep it; don't hold the returned
  // reference across a change.
  if (!mCache || !mCache->Fits(key))
    mCache = std::make_shared<geos::Cache>(geos::ThisThread(), key,
                                           geos::ToGeos(*this).release());
  return *mCache;
}

}  // namespace mo
