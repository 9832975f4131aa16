// The editing engine's cutting geometry: self-crossing lines, a line cut at
// a crossing, a polygon cut along a line, the polygon a line closes off
// against another, the crossings of a line's extension; and the writes that
// end the cutting modes (CommitSketch) and the engine's direct edits.
//
// Points are compared with a fixed tolerance of 0.0001 map units: a point
// lies on a segment when it is nearer than that, at a vertex likewise, and
// strictly inside a segment when on it and farther than that from both ends.

#include <algorithm>
#include <cmath>
#include <optional>

#include "editing/EditGeometry.h"
#include "editing/ExactEditSave.h"
#include "editing/MoEdit.h"
#include "editing/ShapeEdit.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"

namespace {

using edit_geometry::Distance;

constexpr double kTolerance = 0.0001;


bool AtVertex(const mo::Point& p, const mo::Point& v) { return Distance(p, v) < kTolerance; }

bool StrictlyInside(const mo::Point& p, const mo::Point& a, const mo::Point& b) {
  return p.DistanceToSegment(a, b) < kTolerance && Distance(p, a) > kTolerance &&
         Distance(p, b) > kTolerance;
}

// Inserts p before the first vertex m (1 … count - 1) whose segment from
// m - 1 holds it strictly inside; false when none does.
bool InsertInside(mo::Points& pts, const mo::Point& p) {
  for (int m = 1; m < pts.Count(); ++m)
    if (StrictlyInside(p, pts.Item(m - 1), pts.Item(m))) return pts.Insert(m, p);
  return false;
}

// The same on a ring: its closing edge is searched too.
bool InsertInsideRing(mo::Points& ring, const mo::Point& p) {
  if (ring.Count() == 0) return false;
  ring.Add(ring.Item(0));
  const bool inserted = InsertInside(ring, p);
  ring.Remove(ring.Count() - 1);
  return inserted;
}

// Whether p lies on an edge of the ring (its closing edge included).
bool OnRing(const mo::Points& ring, const mo::Point& p) {
  const int n = ring.Count();
  for (int i = 0; i < n; ++i)
    if (p.DistanceToSegment(ring.Item(i), ring.Item((i + 1) % n)) < kTolerance) return true;
  return false;
}

int FirstAt(const mo::Points& pts, const mo::Point& p) {
  for (int i = 0; i < pts.Count(); ++i)
    if (AtVertex(p, pts.Item(i))) return i;
  return -1;
}

// The ring's vertices from `from` to `to` inclusive, forward or backward,
// wrapping around.
void Walk(const mo::Points& ring, int from, int to, bool forward, mo::Points& out) {
  const int n = ring.Count();
  for (int i = from;; i = forward ? (i + 1) % n : (i - 1 + n) % n) {
    out.Add(ring.Item(i));
    if (i == to) break;
  }
}

mo::Points Segment(const mo::Point& a, const mo::Point& b) {
  mo::Points s;
  s.Add(a);
  s.Add(b);
  return s;
}

// Whether the two shapes share no area: polygons that only touch along an
// edge or at a point meet in a line or a point, which covers nothing.
bool NoCommonArea(const mo::Shape& a, const mo::Shape& b) {
  const mo::Shape common = a.Intersect(b);
  const mo::Polygon* p = common.AsPolygon();
  if (!p) return true;
  const double scale = std::max(std::abs(a.Area()), std::abs(b.Area()));
  return std::abs(p->Area()) <= scale * 1e-12;
}


}  // namespace

bool MoEdit::IsSimpleLine(const mo::Line& line) {
  const mo::Points& p = line.Parts().Item(0);
  const int n = p.Count();
  for (int i = 1; i <= n - 3; ++i) {
    const mo::Line s(Segment(p.Item(i - 1), p.Item(i)));
    for (int j = i + 2; j <= n - 1; ++j)
      if (s.Intersects(mo::Line(Segment(p.Item(j - 1), p.Item(j))))) return false;
  }
  return true;
}

bool MoEdit::SplitLineAtCrossing(const mo::Line& line, const mo::Line& cut, mo::Line& first,
                                 mo::Line& second) {
  if (line.Parts().Count() != 1) return false;
  const mo::Shape crossing = line.Intersect(cut);
  const mo::Point* x = crossing.AsPoint();
  if (!x) return false;
  mo::Points pts = line.Parts().Item(0);
  InsertInside(pts, *x);
  const int k = std::max(0, FirstAt(pts, *x));
  if (k == 0 || k == pts.Count() - 1) return false;
  mo::Points a, b;
  for (int i = 0; i <= k; ++i) a.Add(pts.Item(i));
  for (int i = k; i < pts.Count(); ++i) b.Add(pts.Item(i));
  first = mo::Line(a);
  second = mo::Line(b);
  return true;
}

bool MoEdit::SplitRing(const mo::Polygon& polygon, const mo::Line& cut, mo::Polygon& first,
                       mo::Polygon& second) {
  if (polygon.Parts().Count() == 0) return false;
  mo::Points ring = polygon.Parts().Item(0);
  // A ring given with its first vertex repeated at its end is walked open.
  if (ring.Count() > 3 && ring.Item(0) == ring.Item(ring.Count() - 1)) ring.Remove(ring.Count() - 1);
  const mo::Shape inside = mo::Polygon(ring).Intersect(cut);
  const mo::Line* c = inside.AsLine();
  if (!c || c->Parts().Count() != 1 || c->Parts().Item(0).Count() < 2) return false;
  const mo::Points& cp = c->Parts().Item(0);
  const mo::Point a = cp.Item(0), b = cp.Item(cp.Count() - 1);
  if (!OnRing(ring, a) || !OnRing(ring, b)) return false;
  InsertInsideRing(ring, a);
  InsertInsideRing(ring, b);
  const int ia = FirstAt(ring, a), ib = FirstAt(ring, b);
  if (ia < 0 || ib < 0 || ia == ib) return false;
  mo::Points one, two;
  Walk(ring, ia, ib, true, one);
  Walk(ring, ia, ib, false, two);
  for (int i = cp.Count() - 2; i >= 1; --i) {
    one.Add(cp.Item(i));
    two.Add(cp.Item(i));
  }
  first = mo::Polygon(one);
  second = mo::Polygon(two);
  return true;
}

bool MoEdit::SplitPolygon(const mo::Polygon& polygon, const mo::Line& cut, mo::Polygon& first,
                          mo::Polygon& second) {
  const int rings = polygon.Parts().Count();
  if (rings == 1) return SplitRing(polygon, cut, first, second);
  if (rings != 2) return false;
  const mo::Polygon p0(polygon.Parts().Item(0)), p1(polygon.Parts().Item(1));
  std::optional<mo::Polygon> outer, hole;
  if (RingInside(p0.Parts().Item(0), p1.Parts().Item(0))) {
    outer = p1;
    hole = p0;
  } else if (RingInside(p1.Parts().Item(0), p0.Parts().Item(0))) {
    outer = p0;
    hole = p1;
  }
  if (!outer) {
    // Two islands: the one the line cuts is split, the other stays with the
    // first piece, so that no island is lost.
    mo::Polygon a, b;
    const bool cuts0 = SplitRing(p0, cut, a, b);
    mo::Polygon c, d;
    const bool cuts1 = SplitRing(p1, cut, c, d);
    if (cuts0 == cuts1) return false;
    first = cuts0 ? a : c;
    first.Parts().Add(cuts0 ? p1.Parts().Item(0) : p0.Parts().Item(0));
    second = cuts0 ? b : d;
    return true;
  }
  mo::Polygon a, b;
  if (!SplitRing(*outer, cut, a, b)) return false;
  const mo::Shape ra = a.Difference(*hole), rb = b.Difference(*hole);
  if (!ra.AsPolygon() || !rb.AsPolygon()) return false;
  first = *ra.AsPolygon();
  second = *rb.AsPolygon();
  return true;
}

bool MoEdit::AutoCompletePolygon(const mo::Polygon& polygon, const mo::Line& line, mo::Polygon& out) {
  if (polygon.Parts().Count() != 1 || line.Parts().Count() != 1) return false;
  mo::Points ring = polygon.Parts().Item(0);
  if (ring.Count() > 3 && ring.Item(0) == ring.Item(ring.Count() - 1)) ring.Remove(ring.Count() - 1);
  mo::Points l = line.Parts().Item(0);
  mo::Points boundary = ring;
  if (boundary.Count() > 0) boundary.Add(boundary.Item(0));
  const mo::Shape crossings = mo::Line(boundary).Intersect(line);
  std::vector<mo::Point> xs;
  if (const mo::Point* p = crossings.AsPoint()) xs.push_back(*p);
  if (const mo::Points* ps = crossings.AsPoints()) xs = ps->Vertices();
  if (xs.size() != 2) return false;
  const mo::Point x0 = xs.front(), x1 = xs.back();
  if (!InsertInsideRing(ring, x0) || !InsertInsideRing(ring, x1) || !InsertInside(l, x0) ||
      !InsertInside(l, x1))
    return false;
  int first = -1, next = -1;
  for (int i = 1; i < l.Count(); ++i) {
    if (!AtVertex(l.Item(i), x0) && !AtVertex(l.Item(i), x1)) continue;
    if (first < 0)
      first = i;
    else {
      next = i;
      break;
    }
  }
  if (first < 0 || next < 0) return false;
  const int j = FirstAt(ring, l.Item(first)), i = FirstAt(ring, l.Item(next));
  if (i < 0 || j < 0) return false;
  mo::Points a, b;
  Walk(ring, j, i, true, a);
  Walk(ring, j, i, false, b);
  for (int k = next - 1; k > first; --k) {
    a.Add(l.Item(k));
    b.Add(l.Item(k));
  }
  const mo::Polygon ca(a), cb(b);
  if (NoCommonArea(mo::Shape(polygon), mo::Shape(ca)))
    out = ca;
  else if (NoCommonArea(mo::Shape(polygon), mo::Shape(cb)))
    out = cb;
  else
    return false;
  return std::abs(out.Area()) > 0;
}

bool MoEdit::ExtensionCrossings(const mo::Point& a, const mo::Point& b, const mo::Shape& shape,
                                mo::Points& list) {
  const mo::Points* part = nullptr;
  if (const mo::Line* l = shape.AsLine()) part = &l->Parts().Item(0);
  if (const mo::Polygon* p = shape.AsPolygon()) part = &p->Parts().Item(0);
  if (!part || part->Count() < 2) return true;
  const bool abVertical = a.X() == b.X();
  for (int i = 1; i < part->Count(); ++i) {
    const mo::Point& q0 = part->Item(i - 1);
    const mo::Point& q1 = part->Item(i);
    const bool qVertical = q0.X() == q1.X();
    double x = 0, y = 0;
    if (!abVertical && !qVertical) {
      const double s1 = (b.Y() - a.Y()) / (b.X() - a.X());
      const double s2 = (q1.Y() - q0.Y()) / (q1.X() - q0.X());
      if (s1 == s2) continue;
      const double b1 = a.Y() - s1 * a.X(), b2 = q0.Y() - s2 * q0.X();
      x = (b2 - b1) / (s1 - s2);
      y = s1 * x + b1;
    } else if (abVertical && !qVertical) {
      const double s2 = (q1.Y() - q0.Y()) / (q1.X() - q0.X());
      x = a.X();
      y = q0.Y() + s2 * (x - q0.X());
    } else if (!abVertical && qVertical) {
      const double s1 = (b.Y() - a.Y()) / (b.X() - a.X());
      x = q0.X();
      y = a.Y() + s1 * (x - a.X());
    } else {
      continue;
    }
    const mo::Point p(x, y);
    if (Distance(p, b) < Distance(p, a) && p.DistanceToSegment(a, b) > kTolerance &&
        p.DistanceToSegment(q0, q1) < kTolerance)
      list.Add(p);
  }
  return true;
}

bool MoEdit::CommitSketch() {
  // Each replaced record takes its first piece and keeps its number and
  // fields; its further pieces become records of their own that carry them.
  ShapeEdit edit;
  std::vector<int> replaced(mReplacedIds.begin() + (mReplacedIds.empty() ? 0 : 1), mReplacedIds.end());
  std::vector<int> taken;
  for (std::size_t i = 0; i < mResultShapes.size(); ++i) {
    const int source = i < mResultSources.size() ? mResultSources[i] : -1;
    const bool replacedSource = std::find(replaced.begin(), replaced.end(), source) != replaced.end();
    if (replacedSource && std::find(taken.begin(), taken.end(), source) == taken.end()) {
      taken.push_back(source);
      edit.changed.emplace_back(source, mResultShapes[i]);
    } else {
      edit.added.push_back({mResultShapes[i], source});
    }
  }
  const bool ok = CommitShapeEdit(*this, edit);
  FollowRenumbering();
  if (mMap) mMap->Refresh();
  return ok;
}

void MoEdit::ClearResults() {
  mResultShapes.clear();
  mResultSources.clear();
  mReplacedIds.assign(1, 0);
}

void MoEdit::AddResult(const mo::Shape& shape, int source) {
  mResultShapes.push_back(shape);
  mResultSources.push_back(source);
}

bool MoEdit::DeleteFeature() { return MapKeyDown(46); }

bool MoEdit::AddObjectsByPoints(const mo::Points* points) {
  if (!points) return true;
  ShapeEdit edit;
  const int n = points->Count();
  switch (mLayer.ShapeType()) {
    case mo::moShapeTypePoint:
      for (int i = 0; i < n; ++i) edit.added.push_back({mo::Shape(points->Item(i)), -1});
      break;
    case mo::moShapeTypeLine:
      if (n >= 2) edit.added.push_back({mo::Shape(mo::Line(*points)), -1});
      break;
    case mo::moShapeTypePolygon:
      if (n >= 3) edit.added.push_back({mo::Shape(mo::Polygon(*points)), -1});
      break;
    default:
      break;
  }
  if (edit.Empty()) return true;
  const bool ok = CommitShapeEdit(*this, edit);
  if (mMap) mMap->Refresh();
  return ok;
}
