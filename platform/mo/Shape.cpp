/*
 * Answers queries about shapes and runs set operations on them, by plain arithmetic where that is
 * enough and through GEOS otherwise. A member call such as a polygon's Union binds both shapes to
 * ShapeRefs and lands in the free function of the same name. There each side becomes an Operand
 * holding a GEOS geometry: repaired for overlays and buffers, as drawn for predicates and
 * distances. Geometry that GEOS returns is owned at once and converted back to a Shape. A failed
 * call comes out as Nothing, false or -1, not as an error.
 */
#include "platform/mo/Shape.h"

#include <cmath>

#include "platform/mo/Geos.h"

namespace mo {

int Shape::ShapeType() const {
  return std::visit(
      [](const auto& s) -> int {
        // The test must be made at compile time: monostate has no ShapeType member, so with an
        // ordinary if this lambda would not compile for Nothing.
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::monostate>)
          return moShapeTypeNull;
        else
          return s.ShapeType();
      },
      mValue);
}

Rectangle Shape::Extent() const {
  return std::visit(
      [](const auto& s) -> Rectangle {
        if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::monostate>)
          return Rectangle();
        else
          return s.Extent();
      },
      mValue);
}

double Shape::Area() const {
  if (auto p = AsPolygon()) return p->Area();
  if (auto r = AsRectangle()) return r->Area();
  if (auto e = AsEllipse()) return e->Area();
  return 0;
}

double Shape::Length() const {
  if (auto l = AsLine()) return l->Length();
  if (auto p = AsPolygon()) return p->Perimeter();
  // A rectangle 3 wide and 2 high gives 2 * (3 + 2) = 10.
  if (auto r = AsRectangle()) return 2 * (r->Width() + r->Height());
  if (auto e = AsEllipse()) return e->Perimeter();
  return 0;
}

ShapeRef::ShapeRef(const Shape& s) {
  // mRef is pointed at the shape inside s's own variant. It stays good while s lives and keeps its
  // kind; assigning another kind to s ends it. For Nothing mRef is left at monostate, so IsNothing
  // holds for the reference too.
  std::visit(
      [this](const auto& v) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) mRef = &v;
      },
      s.mValue);
}

int ShapeRef::ShapeType() const {
  return std::visit(
      [](auto p) -> int {
        if constexpr (std::is_same_v<decltype(p), std::monostate>)
          return moShapeTypeNull;
        else
          return p->ShapeType();
      },
      mRef);
}

// ---------------------------------------------------------------------------

namespace {

// One side of an operation: the cached GEOS form of a line or polygon, or a
// geometry made for this call.
struct Operand {
  // Callers pass g to GEOS. It points either at the cache's geometry or at own, so the Operand,
  // and for lines and polygons the shape as well, must outlive each use of g.
  geos::Geom own{nullptr, {geos::Handle()}};
  const geos::Cache* cache = nullptr;
  const GEOSGeometry* g = nullptr;
};

// `valid`: the form fit for overlay (invalid rings repaired); otherwise the
// geometry as drawn, for predicates and distances.
Operand Get(const ShapeRef& s, bool valid) {
  Operand o;
  if (const Line* l = s.As<Line>()) {
    o.cache = &l->Geos();
  } else if (const Polygon* p = s.As<Polygon>()) {
    o.cache = &p->Geos();
  }
  if (o.cache) {
    o.g = valid ? o.cache->ValidGeometry() : o.cache->Geometry();
    return o;
  }
  o.own = geos::ToGeos(s);
  GEOSContextHandle_t h = geos::Handle();
  // GEOSisValid_r gives 1 for valid, 0 for invalid and 2 for an exception, so a check that failed
  // also goes to the repair. If the repair fails, own and g end up null, which callers test.
  if (valid && o.own && GEOSisValid_r(h, o.own.get()) != 1)
    o.own = geos::Own(GEOSMakeValid_r(h, o.own.get()));
  o.g = o.own.get();
  return o;
}

enum class Op { Union, Intersect, Difference, Xor };

Shape Overlay(Op op, const ShapeRef& a, const ShapeRef& b) {
  // The first operand decides, so the order matters: Union(Nothing, p) is Nothing, while Union(p,
  // Nothing) is p after repair.
  if (a.IsNothing()) return Shape();
  GEOSContextHandle_t h = geos::Handle();
  Operand ga = Get(a, true);
  if (!ga.g) return Shape();
  if (b.IsNothing()) {
    if (op == Op::Intersect) return Shape();
    return geos::FromGeos(ga.g);
  }
  Operand gb = Get(b, true);
  if (!gb.g) return Shape();
  GEOSGeometry* r = nullptr;
  switch (op) {
    case Op::Union: r = GEOSUnion_r(h, ga.g, gb.g); break;
    case Op::Intersect: r = GEOSIntersection_r(h, ga.g, gb.g); break;
    case Op::Difference: r = GEOSDifference_r(h, ga.g, gb.g); break;
    case Op::Xor: r = GEOSSymDifference_r(h, ga.g, gb.g); break;
  }
  geos::Geom result = geos::Own(r);
  return result ? geos::FromGeos(result.get()) : Shape();
}

}  // namespace

Shape Union(const ShapeRef& a, const ShapeRef& b) { return Overlay(Op::Union, a, b); }
Shape Intersect(const ShapeRef& a, const ShapeRef& b) { return Overlay(Op::Intersect, a, b); }
Shape Difference(const ShapeRef& a, const ShapeRef& b) { return Overlay(Op::Difference, a, b); }
Shape Xor(const ShapeRef& a, const ShapeRef& b) { return Overlay(Op::Xor, a, b); }

Shape Buffer(const ShapeRef& a, double distance) {
  if (a.IsNothing() || !std::isfinite(distance)) return Shape();
  Operand ga = Get(a, true);
  if (!ga.g) return Shape();
  // 8 is the number of segments to a quarter circle, so a buffered point becomes a polygon of 32
  // sides.
  geos::Geom r = geos::Own(GEOSBuffer_r(geos::Handle(), ga.g, distance, 8));
  return r ? geos::FromGeos(r.get()) : Shape();
}

bool Intersects(const ShapeRef& a, const ShapeRef& b) {
  if (a.IsNothing() || b.IsNothing()) return false;
  const Rectangle* ra = a.As<Rectangle>();
  const Rectangle* rb = b.As<Rectangle>();
  if (ra && rb) return ra->Intersects(*rb);
  if (const Point* p = a.As<Point>(); p && rb) return rb->IsPointIn(*p);
  if (const Point* p = b.As<Point>(); p && ra) return ra->IsPointIn(*p);
  if (const Polygon* poly = a.As<Polygon>(); poly && b.As<Point>())
    return poly->IsPointIn(*b.As<Point>());
  if (const Polygon* poly = b.As<Polygon>(); poly && a.As<Point>())
    return poly->IsPointIn(*a.As<Point>());

  GEOSContextHandle_t h = geos::Handle();
  Operand ga = Get(a, false);
  Operand gb = Get(b, false);
  if (!ga.g || !gb.g || GEOSisEmpty_r(h, ga.g) || GEOSisEmpty_r(h, gb.g)) return false;
  // 2 is what GEOS predicates return on an exception. Testing for 1 at the end turns that into
  // false.
  char r = 2;
  if (ga.cache && ga.cache->PreparedGeometry())
    r = GEOSPreparedIntersects_r(h, ga.cache->PreparedGeometry(), gb.g);
  else if (gb.cache && gb.cache->PreparedGeometry())
    r = GEOSPreparedIntersects_r(h, gb.cache->PreparedGeometry(), ga.g);
  else
    r = GEOSIntersects_r(h, ga.g, gb.g);
  return r == 1;
}

double DistanceTo(const ShapeRef& a, const ShapeRef& b) {
  if (a.IsNothing() || b.IsNothing()) return -1;
  const Point* pa = a.As<Point>();
  // Two points need no GEOS: (0, 0) and (3, 4) are 5 apart. Z is left out.
  const Point* pb = b.As<Point>();
  if (pa && pb) return std::hypot(pa->X() - pb->X(), pa->Y() - pb->Y());

  GEOSContextHandle_t h = geos::Handle();
  Operand ga = Get(a, false);
  Operand gb = Get(b, false);
  if (!ga.g || !gb.g || GEOSisEmpty_r(h, ga.g) || GEOSisEmpty_r(h, gb.g)) return -1;
  double d = -1;
  int ok = 0;
  // A prepared distance measures between the outlines, so a shape lying
  // inside the other would get the distance to its boundary: shapes that
  // meet are 0 apart.
  if (ga.cache && ga.cache->PreparedGeometry()) {
    if (GEOSPreparedIntersects_r(h, ga.cache->PreparedGeometry(), gb.g) == 1) return 0;
    ok = GEOSPreparedDistance_r(h, ga.cache->PreparedGeometry(), gb.g, &d);
  } else if (gb.cache && gb.cache->PreparedGeometry()) {
    if (GEOSPreparedIntersects_r(h, gb.cache->PreparedGeometry(), ga.g) == 1) return 0;
    ok = GEOSPreparedDistance_r(h, gb.cache->PreparedGeometry(), ga.g, &d);
  } else
    ok = GEOSDistance_r(h, ga.g, gb.g, &d);
  // GEOS distance calls return 1 on success; otherwise d is not to be used.
  return ok == 1 ? d : -1;
}

// The members of every shape class are these operations with itself first.
#define MO_SHAPE_OPERATIONS(T)                                                             \
  double T::DistanceTo(const ShapeRef& o) const { return mo::DistanceTo(*this, o); }     \
  bool T::Intersects(const ShapeRef& o) const { return mo::Intersects(*this, o); }       \
  Shape T::Union(const ShapeRef& o) const { return mo::Union(*this, o); }                \
  Shape T::Intersect(const ShapeRef& o) const { return mo::Intersect(*this, o); }        \
  Shape T::Difference(const ShapeRef& o) const { return mo::Difference(*this, o); }      \
  Shape T::Xor(const ShapeRef& o) const { return mo::Xor(*this, o); }                    \
  Shape T::Buffer(double distance) const { return mo::Buffer(*this, distance); }

// Within a member the bare name would find the member itself, so the expansions call mo::Union and
// so on.
MO_SHAPE_OPERATIONS(Point)
MO_SHAPE_OPERATIONS(Points)
MO_SHAPE_OPERATIONS(Line)
MO_SHAPE_OPERATIONS(Polygon)
MO_SHAPE_OPERATIONS(Rectangle)
MO_SHAPE_OPERATIONS(Ellipse)
MO_SHAPE_OPERATIONS(Shape)

#undef MO_SHAPE_OPERATIONS

}  // namespace mo
