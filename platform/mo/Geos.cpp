/*
 * Converts shapes to GEOS geometries and back, and keeps a geometry together with its prepared and
 * repaired forms. Each thread makes one context on first use, and the error handler stores its
 * text there. ToGeos picks a builder by the kind of shape; for polygons the nesting of the rings
 * decides which are shells and which are holes. FromGeos sorts a geometry's members into polygons,
 * lines and points and builds one shape from the highest dimension present. A Cache works on the
 * context it was made with, so callers ask Fits before using it again.
 */
#include "platform/mo/Geos.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/mo/Rings.h"
#include "platform/mo/Shape.h"

namespace mo::geos {

namespace {

void OnError(const char* message, void* userdata) {
  static_cast<Context*>(userdata)->mLastError = QString::fromUtf8(message);
}
void OnNotice(const char*, void*) {}

}  // namespace

Context::Context() : mHandle(GEOS_init_r()) {
  // Passing this as the user data is what lets OnError find the context to write to.
  GEOSContext_setErrorMessageHandler_r(mHandle, OnError, this);
  GEOSContext_setNoticeMessageHandler_r(mHandle, OnNotice, this);
}

Context::~Context() { GEOS_finish_r(mHandle); }

std::shared_ptr<Context> ThisThread() {
  thread_local std::shared_ptr<Context> ctx = std::make_shared<Context>();
  return ctx;
}

GEOSContextHandle_t Handle() {
  // Looked up once per thread; the raw handle stays valid because the thread_local pointer in
  // ThisThread keeps the context alive.
  thread_local GEOSContextHandle_t h = ThisThread()->Handle();
  return h;
}

QString LastError() { return ThisThread()->mLastError; }

// ---------------------------------------------------------------------------

Cache::Cache(std::shared_ptr<Context> ctx, std::uint64_t key, GEOSGeometry* geom)
    : mCtx(std::move(ctx)), mKey(key), mGeom(geom) {
  GEOSContextHandle_t h = mCtx->Handle();
  if (mGeom && !GEOSisEmpty_r(h, mGeom)) {
    // One bound that cannot be read leaves mHasEnvelope false, so EnvelopeHas never tests against
    // a half-filled box.
    mHasEnvelope = GEOSGeom_getXMin_r(h, mGeom, &mMinX) == 1 &&
                   GEOSGeom_getYMin_r(h, mGeom, &mMinY) == 1 &&
                   GEOSGeom_getXMax_r(h, mGeom, &mMaxX) == 1 &&
                   GEOSGeom_getYMax_r(h, mGeom, &mMaxY) == 1;
  }
}

Cache::~Cache() {
  GEOSContextHandle_t h = mCtx->Handle();
  // The prepared form refers to mGeom and has to go before it. mCtx is released only after this
  // body, so the handle is still good here.
  if (mPrepared) GEOSPreparedGeom_destroy_r(h, mPrepared);
  if (mRepaired) GEOSGeom_destroy_r(h, mRepaired);
  if (mGeom) GEOSGeom_destroy_r(h, mGeom);
}

bool Cache::Fits(std::uint64_t key) const { return key == mKey && mCtx->Handle() == Handle(); }

const GEOSPreparedGeometry* Cache::PreparedGeometry() const {
  if (!mPrepared && mGeom) mPrepared = GEOSPrepare_r(mCtx->Handle(), mGeom);
  return mPrepared;
}

const GEOSGeometry* Cache::ValidGeometry() const {
  if (!mGeom) return nullptr;
  GEOSContextHandle_t h = mCtx->Handle();
  if (mValidity < 0) {
    // GEOSisValid_r gives 2 when it fails, which counts as invalid and leads to a repair. The
    // answer is kept, so a repair that gave null is not tried again.
    mValidity = GEOSisValid_r(h, mGeom) == 1 ? 1 : 0;
    if (!mValidity) mRepaired = GEOSMakeValid_r(h, mGeom);
  }
  return mValidity ? mGeom : mRepaired;
}

// ---------------------------------------------------------------------------
// Our shapes to GEOS

namespace {

// Coordinates of vertices [0, n), closed when asked (first vertex repeated).
GEOSCoordSequence* Sequence(GEOSContextHandle_t h, const std::vector<Point>& v, std::size_t n,
                            bool close) {
  // The buffer is reused by the next call on this thread; that is harmless because GEOS copies the
  // coordinates out of it.
  thread_local std::vector<double> xy;
  xy.clear();
  xy.reserve(2 * (n + 1));
  for (std::size_t i = 0; i < n; ++i) {
    xy.push_back(v[i].X());
    xy.push_back(v[i].Y());
  }
  if (close && n > 0) {
    xy.push_back(v[0].X());
    xy.push_back(v[0].Y());
  }
  // Two doubles make one point, hence the halved size; the zeros say there is no Z and no M.
  return GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
}

GEOSGeometry* LineOf(GEOSContextHandle_t h, const Points& part) {
  const auto& v = part.Vertices();
  // GEOS does not make a line of a single point; null tells LinesOf to leave the part out.
  if (v.size() < 2) return nullptr;
  return GEOSGeom_createLineString_r(h, Sequence(h, v, v.size(), false));
}

// One ring of the polygon being built. v points into the shape's own vertices, so the shape must
// outlive it; depth counts the rings around it, and container and holes are indices into the same
// vector of rings.
struct Ring {
  const std::vector<Point>* v;
  std::size_t n;  // open count
  double area;    // absolute
  double minX, minY, maxX, maxY;
  int depth = 0;
  int container = -1;
  std::vector<int> holes;
};

// A ring whose vertices all lie on one line covers nothing.
bool Flat(const std::vector<Point>& v, std::size_t n) {
  // Each neighbouring pair is tested by cross product against the first vertex, exactly and
  // without tolerance. For (0,0), (1,1), (2,2) both products are 2, so the ring is flat; with
  // (2,3) as the third they are 3 and 2, so it is not.
  const double x0 = v[0].X(), y0 = v[0].Y();
  for (std::size_t i = 1; i + 1 < n; ++i)
    if ((v[i].X() - x0) * (v[i + 1].Y() - y0) != (v[i + 1].X() - x0) * (v[i].Y() - y0))
      return false;
  return true;
}

// Crossing test of a point against an open ring.
bool InRing(double x, double y, const Ring& r) {
  const auto& v = *r.v;
  bool in = false;
  for (std::size_t i = 0, j = r.n - 1; i < r.n; j = i++) {
    const double xi = v[i].X(), yi = v[i].Y(), xj = v[j].X(), yj = v[j].Y();
    // Only an edge with exactly one end above y counts, which also keeps yj - yi from being zero.
    // In the square from (0,0) to (4,4), point (1,2) lies left of the edge x = 4 but not of x = 0:
    // one crossing, so inside.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// A vertex of `inner` that is not a vertex of `outer` (rings that share
// vertices are told apart by the others); the first vertex when all are.
const Point& Sample(const Ring& inner, const Ring& outer) {
  for (std::size_t i = 0; i < inner.n; ++i) {
    const Point& p = (*inner.v)[i];
    bool shared = false;
    for (std::size_t k = 0; k < outer.n && !shared; ++k) shared = (*outer.v)[k] == p;
    if (!shared) return p;
  }
  return (*inner.v)[0];
}

GEOSGeometry* RingGeom(GEOSContextHandle_t h, const Ring& r) {
  return GEOSGeom_createLinearRing_r(h, Sequence(h, *r.v, r.n, true));
}

GEOSGeometry* PolygonOf(GEOSContextHandle_t h, const Polygon& poly) {
  std::vector<Ring> rings;
  for (int i = 0; i < poly.Parts().Count(); ++i) {
    const Points& part = poly.Parts().Item(i);
    const std::size_t n = std::size_t(CornerCount(part));
    // A ring left out here gets no index, so the indices below refer to rings and not to the
    // polygon's parts.
    if (n < 3 || Flat(part.Vertices(), n)) continue;
    const Rectangle e = part.Extent();
    rings.push_back(Ring{&part.Vertices(), n, std::abs(Polygon::RingArea(part)), e.MinX(),
                         e.MinY(), e.MaxX(), e.MaxY(), 0, -1, {}});
  }
  if (rings.empty()) return GEOSGeom_createEmptyPolygon_r(h);
  if (rings.size() == 1) return GEOSGeom_createPolygon_r(h, RingGeom(h, rings[0]), nullptr, 0);

  // Nesting: larger rings first; each ring's container is the smallest
  // larger ring around it. Odd depth makes a hole of its container.
  std::vector<int> order(rings.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return rings[a].area > rings[b].area; });
  for (std::size_t oi = 0; oi < order.size(); ++oi) {
    Ring& r = rings[order[oi]];
    // Walking back from the ring's own place meets the smallest candidate first, and its depth is
    // already final. Nested rings of areas 100, 36 and 4 get depths 0, 1 and 2: a shell, its hole,
    // and an island that becomes a polygon of its own.
    for (std::size_t oj = oi; oj-- > 0;) {
      const Ring& c = rings[order[oj]];
      // The cheap box test comes before Sample, which may compare every pair of vertices.
      if (r.minX < c.minX || r.maxX > c.maxX || r.minY < c.minY || r.maxY > c.maxY) continue;
      const Point& s = Sample(r, c);
      if (!InRing(s.X(), s.Y(), c)) continue;
      r.container = order[oj];
      r.depth = c.depth + 1;
      break;
    }
  }
  std::vector<GEOSGeometry*> polys;
  // An odd depth means a container was found, and that container's depth is even, so it becomes a
  // shell below and the hole is used exactly once.
  for (std::size_t i = 0; i < rings.size(); ++i)
    if (rings[i].depth % 2 == 1) rings[rings[i].container].holes.push_back(static_cast<int>(i));
  for (const Ring& r : rings) {
    if (r.depth % 2 == 1) continue;
    std::vector<GEOSGeometry*> holes;
    for (int k : r.holes) holes.push_back(RingGeom(h, rings[k]));
    // The new polygon takes over the shell and the hole geometries, so they are not freed here;
    // the holes array itself stays with the vector.
    polys.push_back(GEOSGeom_createPolygon_r(h, RingGeom(h, r), holes.data(),
                                             static_cast<unsigned>(holes.size())));
  }
  if (polys.size() == 1) return polys[0];
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polys.data(),
                                     static_cast<unsigned>(polys.size()));
}

GEOSGeometry* LinesOf(GEOSContextHandle_t h, const Line& line) {
  std::vector<GEOSGeometry*> parts;
  for (int i = 0; i < line.Parts().Count(); ++i)
    if (GEOSGeometry* g = LineOf(h, line.Parts().Item(i))) parts.push_back(g);
  if (parts.empty()) return GEOSGeom_createEmptyLineString_r(h);
  if (parts.size() == 1) return parts[0];
  return GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(),
                                     static_cast<unsigned>(parts.size()));
}

GEOSGeometry* RingPolygon(GEOSContextHandle_t h, const Points& ring) {
  const std::size_t n = std::size_t(CornerCount(ring));
  if (n < 3 || Flat(ring.Vertices(), n)) return GEOSGeom_createEmptyPolygon_r(h);
  return GEOSGeom_createPolygon_r(
      h, GEOSGeom_createLinearRing_r(h, Sequence(h, ring.Vertices(), n, true)), nullptr, 0);
}

}  // namespace

Geom ToGeos(const ShapeRef& s) {
  GEOSContextHandle_t h = Handle();
  GEOSGeometry* g = nullptr;
  if (const Point* p = s.As<Point>()) {
    g = GEOSGeom_createPointFromXY_r(h, p->X(), p->Y());
  } else if (const Points* pts = s.As<Points>()) {
    // A Points without vertices gives an empty multipoint, not null.
    std::vector<GEOSGeometry*> members;
    for (const Point& q : pts->Vertices())
      members.push_back(GEOSGeom_createPointFromXY_r(h, q.X(), q.Y()));
    g = GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, members.data(),
                                    static_cast<unsigned>(members.size()));
  } else if (const Line* l = s.As<Line>()) {
    g = LinesOf(h, *l);
  } else if (const Polygon* poly = s.As<Polygon>()) {
    g = PolygonOf(h, *poly);
  } else if (const Rectangle* r = s.As<Rectangle>()) {
    if (r->IsEmpty()) {
      g = GEOSGeom_createEmptyPolygon_r(h);
    } else {
      Points ring{Point(r->MinX(), r->MaxY()), Point(r->MaxX(), r->MaxY()),
                  Point(r->MaxX(), r->MinY()), Point(r->MinX(), r->MinY())};
      g = RingPolygon(h, ring);
    }
  } else if (const Ellipse* e = s.As<Ellipse>()) {
    g = RingPolygon(h, e->Outline());
  }
  // Own stores the same handle that built g; a shape that matched no branch leaves g null.
  return Own(g);
}

// ---------------------------------------------------------------------------
// GEOS to our shapes

namespace {

Points PointsOf(GEOSContextHandle_t h, const GEOSCoordSequence* seq, bool ring) {
  unsigned n = 0;
  GEOSCoordSeq_getSize_r(h, seq, &n);
  Points pts;
  if (n == 0) return pts;
  std::vector<double> xy(2 * static_cast<std::size_t>(n));
  GEOSCoordSeq_copyToBuffer_r(h, seq, xy.data(), 0, 0);
  std::vector<Point> v;
  v.reserve(n);
  for (unsigned i = 0; i < n; ++i) v.emplace_back(xy[2 * i], xy[2 * i + 1]);
  // GEOS rings repeat their first point, so a square comes as five coordinates and leaves as four
  // vertices. Lines pass false and keep a repeated end, which is what closes them.
  if (ring && v.size() > 1 && v.front() == v.back()) v.pop_back();
  return Points(std::move(v));
}

// The members are borrowed from the geometry given to Collect and are valid only while it lives.
struct Collected {
  std::vector<const GEOSGeometry*> polygons, lines, points;
};

void Collect(GEOSContextHandle_t h, const GEOSGeometry* g, Collected& out) {
  if (!g || GEOSisEmpty_r(h, g)) return;
  switch (GEOSGeomTypeId_r(h, g)) {
    case GEOS_POINT: out.points.push_back(g); break;
    case GEOS_LINESTRING:
    case GEOS_LINEARRING: out.lines.push_back(g); break;
    case GEOS_POLYGON: out.polygons.push_back(g); break;
    // Other kinds are walked member by member, so nested collections come out flat.
    default: {
      const int n = GEOSGetNumGeometries_r(h, g);
      for (int i = 0; i < n; ++i) Collect(h, GEOSGetGeometryN_r(h, g, i), out);
    }
  }
}

void AddRing(GEOSContextHandle_t h, Polygon& poly, const GEOSGeometry* ring, bool outer) {
  Points pts = PointsOf(h, GEOSGeom_getCoordSeq_r(h, ring), true);
  if (pts.Count() < 3) return;
  const double a = Polygon::RingArea(pts);
  // A positive RingArea is the direction wanted for outer rings: an outer ring of -16 is reversed,
  // a hole of -16 stays as it is.
  if ((outer && a < 0) || (!outer && a > 0)) pts.Reverse();
  poly.Parts().Add(std::move(pts));
}

}  // namespace

Shape FromGeos(const GEOSGeometry* g) {
  GEOSContextHandle_t h = Handle();
  Collected c;
  Collect(h, g, c);
  if (!c.polygons.empty()) {
    Polygon poly;
    for (const GEOSGeometry* p : c.polygons) {
      AddRing(h, poly, GEOSGetExteriorRing_r(h, p), true);
      const int holes = GEOSGetNumInteriorRings_r(h, p);
      for (int i = 0; i < holes; ++i) AddRing(h, poly, GEOSGetInteriorRingN_r(h, p, i), false);
    }
    if (poly.Parts().Count() == 0) return Shape();
    return Shape(std::move(poly));
  }
  if (!c.lines.empty()) {
    // Pieces that meet end to end become one part.
    std::vector<GEOSGeometry*> clones;
    // The collection takes ownership of its members, while these lines still belong to g, so it
    // gets copies.
    for (const GEOSGeometry* l : c.lines) clones.push_back(GEOSGeom_clone_r(h, l));
    Geom multi = Own(GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, clones.data(),
                                                 static_cast<unsigned>(clones.size())));
    Geom merged = multi ? Own(GEOSLineMerge_r(h, multi.get())) : Geom(nullptr, {h});
    // When merging fails the unmerged pieces are used; when multi is null too, Collect finds
    // nothing and the result is Nothing. For (0,0)-(1,0) and (1,0)-(2,0), merging gives one part
    // of three vertices.
    const GEOSGeometry* src = merged ? merged.get() : multi.get();
    Collected lc;
    Collect(h, src, lc);
    Line line;
    for (const GEOSGeometry* l : lc.lines) {
      Points pts = PointsOf(h, GEOSGeom_getCoordSeq_r(h, l), false);
      if (pts.Count() >= 2) line.Parts().Add(std::move(pts));
    }
    if (line.Parts().Count() == 0) return Shape();
    return Shape(std::move(line));
  }
  if (!c.points.empty()) {
    std::vector<Point> v;
    for (const GEOSGeometry* p : c.points) {
      double x = 0, y = 0;
      // A point whose coordinates cannot be read is left out instead of landing at 0,0.
      if (GEOSGeomGetX_r(h, p, &x) == 1 && GEOSGeomGetY_r(h, p, &y) == 1) v.emplace_back(x, y);
    }
    if (v.empty()) return Shape();
    if (v.size() == 1) return Shape(v[0]);
    return Shape(Points(std::move(v)));
  }
  return Shape();
}

}  // namespace mo::geos
