/*
 * Flattens the parts of a feature into one list of sites, either the stored vertices or points
 * stepped along each segment. A part entry keeps X and Y at 0, so IsPart has to be tested before
 * the coordinates are used.
 */
#include "coords/VirtualSites.h"

#include <cmath>

#include "platform/mo/Points.h"

namespace VirtualSites {

namespace {

Site PartSite() {
  Site s;
  s.IsPart = true;
  return s;
}

void WalkSegment(const mo::Point& p, const mo::Point& q, double distance, std::vector<Site>& out) {
  // Equal X would divide by zero in the slope below; this also drops segments of no length.
  if (p.X() == q.X()) return;
  const double k = (q.Y() - p.Y()) / (q.X() - p.X());
  const double b = p.Y() - p.X() * k;
  const double length = std::hypot(q.X() - p.X(), q.Y() - p.Y());
  // The distance along the segment turned into an advance in X: from (0,0) to (30,40) at distance
  // 10, 10 * 30 / 50 = 6, giving X 0, 6, 12, 18, 24 and 30.
  const double step = distance * std::fabs(p.X() - q.X()) / length;
  const double x0 = std::min(p.X(), q.X());
  const double x1 = std::max(p.X(), q.X());
  double x = x0;
  for (;;) {
    out.push_back(Site{false, x, k * x + b, x == x0 ? End : Between});
    const double next = x + step;
    // A step too small to move X any more (a steep segment far from the
    // origin) ends the walk as reaching the far end does.
    if (next >= x1 || next <= x) {
      out.push_back(Site{false, x1, k * x1 + b, End});
      return;
    }
    x = next;
  }
}

}  // namespace

std::vector<Site> Vertices(const mo::Parts& Parts) {
  std::vector<Site> sites;
  for (int i = 0; i < Parts.Count(); ++i) {
    if (i > 0) sites.push_back(PartSite());
    const mo::Points& part = Parts.Item(i);
    for (int v = 0; v < part.Count(); ++v) sites.push_back(Site{false, part.Item(v).X(), part.Item(v).Y(), End});
  }
  return sites;
}

std::vector<Site> Walk(const mo::Parts& Parts, bool Closed, double Distance) {
  std::vector<Site> sites;
  // Written as a negation so that NaN is refused too.
  if (!(Distance >= 1)) return sites;
  for (int i = 0; i < Parts.Count(); ++i) {
    if (i > 0) sites.push_back(PartSite());
    const mo::Points& part = Parts.Item(i);
    const int n = part.Count();
    for (int v = 0; v + 1 < n; ++v) WalkSegment(part.Item(v), part.Item(v + 1), Distance, sites);
    if (Closed && n > 1) WalkSegment(part.Item(n - 1), part.Item(0), Distance, sites);
  }
  return sites;
}

}  // namespace VirtualSites
