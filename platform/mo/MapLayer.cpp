/*
 * Holds a feature layer's settings and answers searches over its records. Copies of a layer point
 * to one shared state, so a change through one copy shows in the others. A shape search runs in
 * narrowing steps: the store's index gives candidates by extent, GEOS tests those shapes exactly,
 * the expression filters the hits, and the area of interest drops records outside it. A dataset
 * must be set before a search can return a recordset; until then the searches return null.
 */
#include "platform/mo/MapLayer.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/mo/Expression.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Geos.h"
#include "platform/mo/MoRecordset.h"

namespace mo {

namespace {

// The line work of a geometry: a polygon's rings, a line itself; null for
// points (which share no stretch of line with anything).
geos::Geom LineWork(const GEOSGeometry* g) {
  // The dimension picks the case: 1 for lines, 2 for polygons, 0 for points. A line is cloned
  // because the result owns its geometry and frees it, while g stays with the caller.
  GEOSContextHandle_t h = geos::Handle();
  const int dim = GEOSGeom_getDimensions_r(h, g);
  if (dim == 1) return geos::Own(GEOSGeom_clone_r(h, g));
  if (dim == 2) return geos::Own(GEOSBoundary_r(h, g));
  return geos::Own(nullptr);
}

// The GEOS form of the search shape, prepared once for the whole search.
// Lines and polygons lend their own cached forms.
class SearchGeometry {
 public:
  // For lines and polygons only raw pointers into the shape's cache are kept, so the shape must
  // outlive this object. Other shapes are converted here and owned by it.
  explicit SearchGeometry(const ShapeRef& s) {
    const geos::Cache* cache = nullptr;
    if (const Line* l = s.As<Line>()) cache = &l->Geos();
    if (const Polygon* p = s.As<Polygon>()) cache = &p->Geos();
    if (cache) {
      mGeom = cache->Geometry();
      mPrepared = cache->PreparedGeometry();
    } else {
      mOwn = geos::ToGeos(s);
      mGeom = mOwn.get();
      if (mGeom)
        mOwnPrepared = geos::Prepared(GEOSPrepare_r(geos::Handle(), mGeom),
                                      geos::PreparedDeleter{geos::Handle()});
      mPrepared = mOwnPrepared.get();
    }
    // An empty geometry can match nothing. Clearing mGeom makes Usable() false, even though a
    // prepared form may exist.
    if (mGeom && GEOSisEmpty_r(geos::Handle(), mGeom)) mGeom = nullptr;
  }
  bool Usable() const { return mGeom && mPrepared; }
  const GEOSGeometry* Geometry() const { return mGeom; }
  const GEOSPreparedGeometry* Prepared() const { return mPrepared; }
  // Its line work, made on first use.
  const GEOSGeometry* LineWork() const {
    // The mo:: prefix is needed, since inside the class the plain name finds this method instead
    // of the free function.
    if (!mLineWorkMade && mGeom) mLineWork = mo::LineWork(mGeom);
    // Set even when the result is null, so a search point, which has no line work, is not asked
    // again for each feature.
    mLineWorkMade = true;
    return mLineWork.get();
  }

 private:
  // The prepared form refers to its base geometry, so mOwn is declared before mOwnPrepared:
  // members are destroyed in reverse order, and the prepared form goes first.
  geos::Geom mOwn{nullptr, {geos::Handle()}};
  geos::Prepared mOwnPrepared{nullptr, {geos::Handle()}};
  const GEOSGeometry* mGeom = nullptr;
  const GEOSPreparedGeometry* mPrepared = nullptr;
  mutable geos::Geom mLineWork{nullptr, {geos::Handle()}};
  mutable bool mLineWorkMade = false;
};

// A shape of no listed kind gives a default rectangle. Both shape searches test the extent for
// emptiness before they use it.
Rectangle ExtentOf(const ShapeRef& s) {
  if (const Point* p = s.As<Point>()) return p->Extent();
  if (const Points* p = s.As<Points>()) return p->Extent();
  if (const Line* p = s.As<Line>()) return p->Extent();
  if (const Polygon* p = s.As<Polygon>()) return p->Extent();
  if (const Rectangle* p = s.As<Rectangle>()) return *p;
  if (const Ellipse* p = s.As<Ellipse>()) return p->Extent();
  return Rectangle();
}

// A point that stands for the feature in moCentroidInPolygon: a polygon's
// or line's centroid, a point itself, the centre of a point set.
bool CentroidOf(const Shape& f, Point* out) {
  // When the result is false, *out is left as it was, so the caller must check the result first.
  if (const Point* p = f.AsPoint()) {
    *out = *p;
    return true;
  }
  if (const Polygon* p = f.AsPolygon()) {
    *out = p->Centroid();
    return true;
  }
  if (const Line* l = f.AsLine()) {
    *out = l->Centroid();
    return true;
  }
  if (const Points* pts = f.AsPoints()) {
    // An empty set has no centre, and the division below would be by zero.
    if (pts->Count() == 0) return false;
    // The centre is the mean of the vertices: (0,0), (4,0) and (2,6) sum to (6,6) and give (2,2).
    double sx = 0, sy = 0;
    for (const Point& q : pts->Vertices()) {
      sx += q.X();
      sy += q.Y();
    }
    *out = Point(sx / pts->Count(), sy / pts->Count());
    return true;
  }
  return false;
}

// Whether feature `f` stands in relation `method` to the search shape.
bool Relates(int method, const SearchGeometry& s, const Shape& f) {
  // The caller must have checked s.Usable(), as the prepared form is used here without a test.
  // GEOS predicates return 1 for true, 0 for false and 2 for an error, so comparing with 1 makes a
  // failed test count as no match.
  GEOSContextHandle_t h = geos::Handle();
  const GEOSPreparedGeometry* ps = s.Prepared();
  // Handled before the feature is converted, because only its centroid is needed, not its whole
  // geometry.
  if (method == moCentroidInPolygon) {
    Point c;
    if (!CentroidOf(f, &c)) return false;
    geos::Geom pt = geos::Own(GEOSGeom_createPointFromXY_r(h, c.X(), c.Y()));
    return pt && GEOSPreparedCovers_r(h, ps, pt.get()) == 1;
  }
  geos::Geom fg = geos::ToGeos(f);
  if (!fg || GEOSisEmpty_r(h, fg.get())) return false;
  const GEOSGeometry* g = fg.get();
  switch (method) {
    case moCommonPoint:
    case moEdgeTouchOrAreaIntersect:
    case moAreaIntersect:
      return GEOSPreparedIntersects_r(h, ps, g) == 1;
    case moLineCross:
      return GEOSPreparedCrosses_r(h, ps, g) == 1;
    case moCommonPointOrLineCross:
      return GEOSPreparedIntersects_r(h, ps, g) == 1 || GEOSPreparedCrosses_r(h, ps, g) == 1;
    case moCommonLine: {
      // The pattern asks that the interiors of the two line works meet in dimension 1. Two squares
      // sharing part of an edge match; two that meet only at a corner share a point, dimension 0,
      // and do not.
      geos::Geom a = LineWork(g);
      const GEOSGeometry* b = s.LineWork();
      return a && b && GEOSRelatePattern_r(h, a.get(), b, "1********") == 1;
    }
    case moAreaIntersectNoEdgeTouch:  // the interiors meet
      return GEOSPreparedIntersects_r(h, ps, g) == 1 && GEOSPreparedTouches_r(h, ps, g) != 1;
    case moContainedBy:
      return GEOSPreparedCovers_r(h, ps, g) == 1;
    case moContainedByNoEdgeTouch:
      // Properly contained means that no point of the feature lies on the search shape's boundary,
      // which is stricter than the covers test above.
      return GEOSPreparedContainsProperly_r(h, ps, g) == 1;
    case moContaining:
    case moPointInPolygon:
      return GEOSPreparedCoveredBy_r(h, ps, g) == 1;
    case moContainingNoEdgeTouch:  // S lies in F's interior
      // Read with the feature first: the interiors meet (T), the feature's boundary meets neither
      // the interior nor the boundary of S (FF), and no part of S lies outside the feature (the
      // last FF). Swapping the arguments would ask the opposite question.
      return GEOSRelatePattern_r(h, g, s.Geometry(), "T**FF*FF*") == 1;
    case moIdentical:
      // Equality is topological: the same outline matches even if its vertices start elsewhere or
      // run the other way.
      return GEOSEquals_r(h, g, s.Geometry()) == 1;
    default:
      return false;
  }
}

}  // namespace

struct MapLayer::Impl {
  std::shared_ptr<mo::GeoDataset> dataset;
  QString name, tag;
  bool visible = true;
  CoordSys cs;
  // Tells a system that was set from the default, so that even an empty one set on purpose hides
  // the dataset's.
  bool csSet = false;
  mo::Symbol symbol;
  bool symbolSet = false;
  RendererPtr renderer;
  Rectangle areaOfInterest;  // empty: the whole layer

  // Null without a dataset. Callers keep the returned pointer for the whole call, so the store
  // stays alive while they work.
  std::shared_ptr<FeatureStore> Store() const { return dataset ? dataset->Store() : nullptr; }

  // The records among `fids` that the area of interest lets searches see.
  std::vector<int> Restrict(const FeatureStore& s, std::vector<int> fids) const {
    if (areaOfInterest.IsEmpty()) return fids;
    // Only extents are compared. With an area of 0 to 10 on both axes, a record spanning 8 to 12
    // stays and one spanning 12 to 15 goes. A record with an empty extent is dropped too, but only
    // while an area is set.
    std::erase_if(fids, [&](int fid) {
      const Rectangle e = s.ExtentOf(fid);
      return e.IsEmpty() || !e.Intersects(areaOfInterest);
    });
    return fids;
  }
};

namespace {

// The expression parsed and bound to the layer's fields; nullopt when it
// has a syntax error or names an unknown field.
std::optional<Expression> Bound(const FeatureStore& store, const QString& text) {
  Expression e = Expression::Parse(text);
  if (!e.IsValid()) return std::nullopt;
  QStringList names;
  const TableDesc& t = store.TableDesc();
  for (int i = 0; i < t.FieldCount(); ++i) names << t.FieldName(i);
  if (!e.Bind(names)) return std::nullopt;
  return e;
}

}  // namespace

MapLayer::MapLayer() : d(std::make_shared<Impl>()) {}
MapLayer::~MapLayer() = default;

std::shared_ptr<mo::GeoDataset> MapLayer::GeoDataset() const { return d->dataset; }

void MapLayer::SetGeoDataset(std::shared_ptr<mo::GeoDataset> dataset) {
  d->dataset = std::move(dataset);
  // Setting null detaches the data but keeps the name and symbol.
  if (!d->dataset) return;
  // A name already present wins, including one taken from an earlier dataset.
  if (d->name.isEmpty()) d->name = d->dataset->Name();
  if (!d->symbolSet) {
    // The kind of symbol that draws the layer's shapes.
    const int type = d->dataset->ShapeType();
    const int kind = type == moShapeTypeLine      ? moLineSymbol
                     : type == moShapeTypePolygon ? moFillSymbol
                                                  : moPointSymbol;
    // The type is set only when it differs, so a symbol already of the right kind is left alone.
    if (d->symbol.SymbolType() != kind) d->symbol.SetSymbolType(kind);
  }
}

bool MapLayer::Valid() const { return d->Store() != nullptr; }
QString MapLayer::Name() const { return d->name; }
void MapLayer::SetName(const QString& name) { d->name = name; }
QString MapLayer::Tag() const { return d->tag; }
void MapLayer::SetTag(const QString& tag) { d->tag = tag; }
bool MapLayer::Visible() const { return d->visible; }
void MapLayer::SetVisible(bool visible) { d->visible = visible; }
int MapLayer::ShapeType() const { return d->dataset ? d->dataset->ShapeType() : 0; }

Rectangle MapLayer::Extent() const {
  std::shared_ptr<FeatureStore> s = d->Store();
  return s ? s->Extent() : Rectangle();
}

CoordSys MapLayer::CoordinateSystem() const {
  if (d->csSet) return d->cs;
  return d->dataset ? d->dataset->CoordinateSystem() : CoordSys();
}

void MapLayer::SetCoordinateSystem(const CoordSys& cs) {
  d->cs = cs;
  d->csSet = true;
}

// The reference points into the shared state, so edits through it reach the other copies of the
// layer.
mo::Symbol& MapLayer::Symbol() { return d->symbol; }
const mo::Symbol& MapLayer::Symbol() const { return d->symbol; }
void MapLayer::SetSymbol(const mo::Symbol& s) {
  d->symbol = s;
  // From here on SetGeoDataset no longer fits the symbol's kind to the shape type.
  d->symbolSet = true;
}
RendererPtr MapLayer::Renderer() const { return d->renderer; }
void MapLayer::SetRenderer(RendererPtr r) { d->renderer = std::move(r); }

std::shared_ptr<Recordset> MapLayer::Records() const {
  std::shared_ptr<FeatureStore> s = d->Store();
  if (!s) return nullptr;
  return std::make_shared<Recordset>(s, s->LiveIds());
}

std::shared_ptr<Recordset> MapLayer::SearchExpression(const QString& expression) const {
  std::shared_ptr<FeatureStore> s = d->Store();
  if (!s) return nullptr;
  const std::optional<Expression> e = Bound(*s, expression);
  if (!e) return nullptr;
  return std::make_shared<Recordset>(s, d->Restrict(*s, s->Select(*e)));
}

std::shared_ptr<Recordset> MapLayer::SearchValues(const QString& field,
                                                  const QVariantList& values) const {
  std::shared_ptr<FeatureStore> s = d->Store();
  if (!s) return nullptr;
  const int index = s->TableDesc().IndexOf(field);
  if (index < 0) return nullptr;
  std::vector<int> ids;
  for (const QVariant& v : values) {
    const std::vector<int> part = s->EqualTo(index, v);
    ids.insert(ids.end(), part.begin(), part.end());
  }
  // A repeated value brings its records in twice: 7 listed twice, matching records 3 and 9, gives
  // 3, 9, 3, 9. Sorting puts equal ids side by side, which std::unique needs, and restores record
  // order.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return std::make_shared<Recordset>(s, d->Restrict(*s, ids));
}

std::shared_ptr<Recordset> MapLayer::SearchByDistance(const ShapeRef& shape, double distance,
                                                      const QString& expression) const {
  std::shared_ptr<FeatureStore> s = d->Store();
  if (!s) return nullptr;
  const std::optional<Expression> e = Bound(*s, expression);
  if (!e) return nullptr;
  std::vector<int> hits;
  const Rectangle ext = ExtentOf(shape);
  // A missing shape, an empty extent, or a negative, infinite or NaN distance leaves hits empty.
  // The answer is then an empty recordset, while null is kept for a bad expression or no dataset.
  if (!shape.IsNothing() && !ext.IsEmpty() && std::isfinite(distance) && distance >= 0) {
    // The corners go in as left, top, right, bottom. An extent of 0 to 10 by 0 to 4 with distance
    // 2 becomes (-2, 6, 12, -2). A shape within the distance has an extent that meets this box, so
    // the index misses none.
    const Rectangle area(ext.MinX() - distance, ext.MaxY() + distance, ext.MaxX() + distance,
                         ext.MinY() - distance);
    SearchGeometry sg(shape);
    if (sg.Usable()) {
      GEOSContextHandle_t h = geos::Handle();
      for (int fid : s->Candidates(area)) {
        geos::Geom fg = geos::ToGeos(s->ShapeOf(fid));
        if (!fg || GEOSisEmpty_r(h, fg.get())) continue;
        // Touching or overlapping is distance 0, asked as such: the prepared
        // distance measures between edges and misses a shape lying inside
        // the other.
        if (GEOSPreparedIntersects_r(h, sg.Prepared(), fg.get()) == 1 ||
            (distance > 0 &&
             GEOSPreparedDistanceWithin_r(h, sg.Prepared(), fg.get(), distance) == 1))
          hits.push_back(fid);
      }
    }
  }
  // Newest first: the record added last is drawn over the others, and a
  // pick takes the first record found.
  std::vector<int> found = d->Restrict(*s, s->Select(*e, &hits));
  std::sort(found.begin(), found.end(), std::greater<int>());
  return std::make_shared<Recordset>(s, std::move(found));
}

std::shared_ptr<Recordset> MapLayer::SearchShape(const ShapeRef& shape, int method,
                                                 const QString& expression) const {
  std::shared_ptr<FeatureStore> s = d->Store();
  // The bounds are the lowest and highest constants of the enum, so a number outside them is
  // refused before any work is done.
  if (!s || method < moExtentOverlap || method > moIdentical) return nullptr;
  const std::optional<Expression> e = Bound(*s, expression);
  if (!e) return nullptr;
  std::vector<int> hits;
  const Rectangle ext = ExtentOf(shape);
  if (!shape.IsNothing() && !ext.IsEmpty()) {
    // Each relation needs the feature's extent to meet that of the search shape, so the index can
    // narrow the records before the costly geometry tests.
    std::vector<int> candidates = s->Candidates(ext);
    if (method == moExtentOverlap) {
      // The index's answer is already the result here, so no GEOS geometry is built.
      hits = std::move(candidates);
    } else {
      SearchGeometry sg(shape);
      if (sg.Usable())
        for (int fid : candidates)
          if (Relates(method, sg, s->ShapeOf(fid))) hits.push_back(fid);
    }
  }
  return std::make_shared<Recordset>(s, d->Restrict(*s, s->Select(*e, &hits)));
}

Rectangle MapLayer::AreaOfInterest() const { return d->areaOfInterest; }
void MapLayer::SetAreaOfInterest(const Rectangle& area) { d->areaOfInterest = area; }

std::vector<int> MapLayer::IdsIn(const Rectangle& area) const {
  std::shared_ptr<FeatureStore> s = d->Store();
  if (!s) return {};
  // Ids come straight from the index, with no exact geometry test.
  return s->Candidates(area);
}

}  // namespace mo
