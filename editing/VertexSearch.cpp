/*
 * Moves one vertex of a line or polygon and looks for the position where the shape's measure meets
 * a target. SearchTrackSegment turns a track segment into a function of one coordinate; for each
 * scan position WithVertex builds a changed copy, and Scan measures it and narrows down wherever
 * the difference changes sign. PlaceAtDistance needs no scan: it solves its case by geometry. The
 * shapes passed in stay as they are.
 */
#include "editing/VertexSearch.h"

#include <cmath>
#include <functional>

namespace VertexSearch {

namespace {

// Refinements stop here: steps below the precision of the coordinates no
// longer move the vertex.
constexpr int kDeepestRefinement = 24;

// The pointer leads into the given shape, so a write through it changes that shape.
mo::Parts* PartsOf(mo::Shape& shape) {
  if (mo::Line* line = shape.AsLine()) return &line->Parts();
  if (mo::Polygon* polygon = shape.AsPolygon()) return &polygon->Parts();
  return nullptr;
}

// One scan: the vertex put at scan position v gives the difference d(v)
// between the measure and the target (none when it cannot be put there).
struct Scan {
  std::function<std::optional<mo::Shape>(double)> place;
  double target = 0;
  double tolerance = 0;

  std::optional<double> Difference(const std::optional<mo::Shape>& s) const {
    if (!s) return std::nullopt;
    return Measure(*s) - target;
  }
  bool Reached(double d) const { return std::abs(d) <= tolerance; }
  // A difference of exactly zero counts as crossed, and so does a change of sign such as 3 to -1.
  static bool Crossed(double before, double after) { return after == 0 || (before < 0) != (after < 0); }

  std::optional<mo::Shape> Polygon(double lo, double hi, double step, int depth) const {
    const std::optional<mo::Shape> atLo = place(lo);
    const std::optional<double> dLo = Difference(atLo);
    if (!dLo) return std::nullopt;
    if (Reached(*dLo)) return atLo;
    const std::optional<mo::Shape> atHi = place(hi);
    const std::optional<double> dHi = Difference(atHi);
    if (!dHi) return std::nullopt;
    if (Reached(*dHi)) return atHi;
    // Ends on opposite sides give a negative product, so a crossing must lie between them; this
    // also holds for each narrower interval passed down.
    if (*dLo * *dHi >= 0 || depth > kDeepestRefinement || !(step > 0)) return std::nullopt;
    double v = lo, p = *dLo;
    while (v < hi) {
      const double next = v + step > hi ? hi : v + step;
      // When the step is too small to change v in floating point, the loop would never end without
      // this.
      if (next <= v) return std::nullopt;
      const std::optional<mo::Shape> at = place(next);
      const std::optional<double> d = Difference(at);
      if (!d) return std::nullopt;
      // With a first step of 100 the following ones are 10, 1 and 0.1, each scan kept to the
      // interval just crossed.
      if (Crossed(p, *d)) return Reached(*d) ? at : Polygon(v, next, step / 10, depth + 1);
      p = *d;
      v = next;
    }
    return std::nullopt;
  }

  // The ends are not compared first, so a length met between two ends on one side of the target
  // can still be found, if a step lands on or beyond it.
  std::optional<mo::Shape> Line(double lo, double hi, double step, int depth) const {
    if (depth > kDeepestRefinement || !(step > 0)) return std::nullopt;
    std::optional<double> previous;
    double v = lo, before = lo;
    for (;;) {
      const std::optional<mo::Shape> at = place(v);
      const std::optional<double> d = Difference(at);
      if (!d) return std::nullopt;
      if (Reached(*d)) return at;
      if (previous && Crossed(*previous, *d)) return Line(before, v, step / 10, depth + 1);
      // The last step is cut to end at hi, so the end itself has been measured before the scan
      // gives up.
      if (v >= hi) return std::nullopt;
      previous = d;
      before = v;
      const double next = v + step > hi ? hi : v + step;
      if (next <= v) return std::nullopt;
      v = next;
    }
  }
};

}  // namespace

double Measure(const mo::Shape& shape) {
  // An area of 10000 gives 15; the absolute value makes the ring's direction irrelevant.
  if (const mo::Polygon* polygon = shape.AsPolygon()) return std::abs(polygon->Area()) * 3 / 2000;
  if (const mo::Line* line = shape.AsLine()) return std::abs(line->Length());
  return 0;
}

std::optional<mo::Point> PlaceAtDistance(const mo::Point& a, const mo::Point& p, double length) {
  const double l = std::abs(length);
  if (a.X() == p.X()) return mo::Point(a.X(), a.Y() < p.Y() ? a.Y() + l : a.Y() - l);
  if (a.Y() == p.Y()) return mo::Point(a.X() < p.X() ? a.X() + l : a.X() - l, a.Y());
  // The line through both points cut with the circle of radius `length`.
  const double k = (p.Y() - a.Y()) / (p.X() - a.X());
  const double m = a.Y() - a.X() * k;
  const double qa = k * k + 1;
  const double qb = 2 * (k * (m - a.Y()) - a.X());
  // With a = (0,0), p = (3,4) and length 10, k is 4/3, the roots are -6 and 6, and the one on p's
  // side gives (6,8).
  const double qc = a.X() * a.X() + (m - a.Y()) * (m - a.Y()) - length * length;
  const double disc = qb * qb - 4 * qa * qc;
  if (disc < 0) return std::nullopt;
  double x;
  if (disc == 0) {
    x = -qb / (2 * qa);
  } else {
    const double r1 = (-qb - std::sqrt(disc)) / (2 * qa);
    const double r2 = (-qb + std::sqrt(disc)) / (2 * qa);
    if (a.X() < p.X()) x = r2 > a.X() ? r2 : r1;
    else x = r1 < a.X() ? r1 : r2;
  }
  return mo::Point(x, k * x + m);
}

std::optional<mo::Shape> WithVertex(const mo::Shape& shape, int part, int index, const mo::Point& at) {
  mo::Shape out = shape;
  mo::Parts* parts = PartsOf(out);
  if (!parts || part < 0 || part >= parts->Count() || index < 0 || index >= parts->Item(part).Count())
    return std::nullopt;
  parts->Item(part).Set(index, at);
  return out;
}

std::optional<mo::Shape> SearchTrackSegment(const mo::Shape& shape, int part, int index, const mo::Point& t1,
                                            const mo::Point& t2, double target, double tolerance) {
  if (!WithVertex(shape, part, index, t1)) return std::nullopt;
  const bool vertical = t1.X() == t2.X();
  Scan scan;
  scan.target = target;
  scan.tolerance = tolerance;
  double lo, hi;
  if (vertical) {
    lo = std::min(t1.Y(), t2.Y());
    hi = std::max(t1.Y(), t2.Y());
    const double x = t1.X();
    // The closure refers to the caller's shape without copying it; that holds because scan does
    // not outlive this call.
    scan.place = [&shape, part, index, x](double y) { return WithVertex(shape, part, index, mo::Point(x, y)); };
  } else {
    lo = std::min(t1.X(), t2.X());
    hi = std::max(t1.X(), t2.X());
    const double k = (t2.Y() - t1.Y()) / (t2.X() - t1.X());
    const double m = t1.Y() - t1.X() * k;
    scan.place = [&shape, part, index, k, m](double x) {
      return WithVertex(shape, part, index, mo::Point(x, k * x + m));
    };
  }
  if (shape.AsPolygon()) {
    const mo::Rectangle e = shape.Extent();
    return scan.Polygon(lo, hi, vertical ? e.Height() : e.Width(), 0);
  }
  if (shape.AsLine()) return scan.Line(lo, hi, 1, 0);
  return std::nullopt;
}

}  // namespace VertexSearch
