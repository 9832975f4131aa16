// The searches of a feature layer, each compared with a plain scan of every
// record: by expression, by distance and by the relations of SearchShape,
// over a county-like layer of some hundred patches with points and lines.

#include <gtest/gtest.h>

#include "tests/support/MoTables.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mo/DataConnection.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Geos.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"

using namespace mo;

namespace {

// Builds three shapefile layers, of patches, points and lines, once for the whole suite in a
// temporary directory, and checks MapLayer's searches against them. All reads a layer into Rec
// values, Scan picks the expected feature ids from those with a predicate, and Walk collects the
// ids a search returned. Distance and Holds supply the predicates for spatial searches by asking
// GEOS about one pair of shapes at a time. The layers are shared and must stay as built, so the
// test that edits works on its own copy of the patch files.
constexpr int kGrid = 20;     // patches per row and column
constexpr double kCell = 10;  // their size before the jitter

// One record as the test knows it, read back through a plain recordset.
struct Rec {
  int fid;
  QString id;
  int block;
  double area;
  Shape shape;
};

// The column order matters: the index test passes its attribute values by position, as in
// {"moved", 1, 9.0}.
TableDesc PatchTable() {
  return TableOf({{"图斑编号", moString, 10}, {"林班", moLong, 4}, {"面积", moDouble, 12, 3}});
}

bool Add(Recordset& rs, const QString& id, int block, const Shape& shape) {
  rs.AddNew();
  rs.Fields("图斑编号").SetValue(id);
  rs.Fields("林班").SetValue(block);
  // Rounded to the three decimals the column is declared with, so the stored text loses nothing
  // more and a test on the area sees the value that was set.
  rs.Fields("面积").SetValue(std::round(shape.Area() * 1000) / 1000);
  rs.Fields("shape").SetValue(QVariant::fromValue(shape));
  return rs.Update();
}

class LayerSearch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sDir = new QTemporaryDir;
    DataConnection c;
    c.SetDatabase(sDir->path());
    ASSERT_TRUE(c.Connect());
    // A fixed seed repeats the same layers from run to run. All three layers draw from this one
    // generator, so an extra draw in an earlier step changes every shape made after it.
    QRandomGenerator rng(20240506);
    // Gives offsets from -2 up to 2, small against the cell of 10, so lattice points cannot change
    // places.
    auto jitter = [&rng] { return (rng.generateDouble() - 0.5) * 4; };

    // A jittered lattice: neighbouring patches share their edges.
    std::vector<std::vector<Point>> lattice(kGrid + 1, std::vector<Point>(kGrid + 1));
    for (int i = 0; i <= kGrid; ++i)
      for (int j = 0; j <= kGrid; ++j) {
        // Border points are not moved, which keeps the outline an exact square from 0 to 200. The
        // distance tests rely on it: (-5, 30) is exactly 5 from the border point (0, 30).
        const bool border = i == 0 || j == 0 || i == kGrid || j == kGrid;
        lattice[i][j] = Point(i * kCell + (border ? 0 : jitter()), j * kCell + (border ? 0 : jitter()));
      }
    // Has to come before the patches are built, as they copy their corners from the lattice.
    lattice[5][5] = Point(50, 50);  // a vertex the tests hit exactly
    {
      auto rs = c.AddGeoDataset("patches", moShapeTypePolygon, PatchTable())->Records();
      int n = 0;
      for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j, ++n) {
          // Runs clockwise from the lower left corner; the hole below runs the other way round.
          Polygon p(Points{lattice[i][j], lattice[i][j + 1], lattice[i + 1][j + 1],
                           lattice[i + 1][j]});
          // Patch 77 is i = 3, j = 17. Its hole is a square of side 3 measured from the jittered
          // corner, so it moves with the patch.
          if (n == 77) {  // one patch with a hole
            const Point c0 = lattice[i][j];
            p.Parts().Add(Points{Point(c0.X() + 3, c0.Y() + 3), Point(c0.X() + 6, c0.Y() + 3),
                                 Point(c0.X() + 6, c0.Y() + 6), Point(c0.X() + 3, c0.Y() + 6)});
          }
          // Ids are padded to three digits, so P005 is record 5 and 'P01%' matches P010 to P019
          // only. Dividing by 40 puts two values of i in a block: block 3 holds records 120 to
          // 159, that is i = 6 and 7, and the last block is 9.
          ASSERT_TRUE(Add(*rs, QString("P%1").arg(n, 3, 10, QChar('0')), n / 40, p));
        }
      ASSERT_TRUE(rs->StopEditing());
    }
    {
      auto rs = c.AddGeoDataset("points", moShapeTypePoint, PatchTable())->Records();
      for (int n = 0; n < 150; ++n)
        ASSERT_TRUE(Add(*rs, QString("T%1").arg(n), n % 7,
                        Point(rng.generateDouble() * 200, rng.generateDouble() * 200)));
      ASSERT_TRUE(rs->StopEditing());
    }
    {
      auto rs = c.AddGeoDataset("lines", moShapeTypeLine, PatchTable())->Records();
      for (int n = 0; n < 60; ++n) {
        Points pts;
        double x = rng.generateDouble() * 200, y = rng.generateDouble() * 200;
        // The step is added after the vertex is stored, so the line starts at the drawn point.
        // Each step goes up to 10 either way on each axis, and a line may leave the 200 by 200
        // square.
        for (int k = 0; k < 4; ++k, x += jitter() * 5, y += jitter() * 5) pts.Add(Point(x, y));
        ASSERT_TRUE(Add(*rs, QString("L%1").arg(n), n % 5, Line(pts)));
      }
      ASSERT_TRUE(rs->StopEditing());
    }
  }
  static void TearDownTestSuite() {
    // Deleting the QTemporaryDir also removes the directory and the layers in it.
    delete sDir;
    sDir = nullptr;
  }

  // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns a layer. The connection ends with this call while the returned layer
  // stays in use.
  MapLayer Open(const QString& name) {
    DataConnection c;
    c.SetDatabase(sDir->path());
    EXPECT_TRUE(c.Connect());
    MapLayer l;
    l.SetGeoDataset(c.FindGeoDataset(name));
    EXPECT_TRUE(l.Valid()) << name.toStdString();
    return l;
  }

  // Every record of the layer, read through a plain walk of its records.
  static std::vector<Rec> All(const MapLayer& layer) {
    std::vector<Rec> out;
    auto rs = layer.Records();
    for (; !rs->Eof(); rs->MoveNext())
      out.push_back({rs->Fields("featureid").Value().toInt(),
                     rs->Fields("图斑编号").Value().toString(), rs->Fields("林班").Value().toInt(),
                     rs->Fields("面积").Value().toDouble(),
                     rs->Fields("shape").Value().value<Shape>()});
    return out;
  }

  static std::vector<int> Scan(const std::vector<Rec>& all,
                               const std::function<bool(const Rec&)>& keep) {
    // The ids keep the order of the records, and the comparisons with Walk check that order as
    // well as the members.
    std::vector<int> ids;
    for (const Rec& r : all)
      if (keep(r)) ids.push_back(r.fid);
    return ids;
  }

  static std::vector<int> Walk(const std::shared_ptr<Recordset>& rs) {
    std::vector<int> ids;
    // A null recordset reads as no ids, the same as a search that found nothing. Where a search
    // must be refused, the tests check the pointer itself.
    if (!rs) return ids;
    // The field is fetched once and read again after each MoveNext, so it has to follow the
    // current record.
    for (Field f = rs->Fields("featureid"); !rs->Eof(); rs->MoveNext()) ids.push_back(f.Value().toInt());
    return ids;
  }

  static QTemporaryDir* sDir;
};
QTemporaryDir* LayerSearch::sDir = nullptr;

// The distance of two shapes as GEOS measures it, nothing prepared.
double Distance(const Shape& a, const Shape& b) {
  geos::Geom ga = geos::ToGeos(a), gb = geos::ToGeos(b);
  double d = -1;
  // A shape that gives no geometry, or a failed call, counts as infinitely far, so no finite
  // search distance accepts it.
  if (!ga || !gb || GEOSDistance_r(geos::Handle(), ga.get(), gb.get(), &d) != 1) return HUGE_VAL;
  return d;
}

// The relation of SearchShape between feature f and search shape s, asked
// of GEOS without the layer's indexes and prepared geometries.
bool Holds(int method, const Shape& f, const Shape& s) {
  GEOSContextHandle_t h = geos::Handle();
  // Compares bounding boxes only, so a shape whose box overlaps counts even where the outlines
  // stay apart.
  if (method == moExtentOverlap) return f.Extent().Intersects(s.Extent());
  geos::Geom gf = geos::ToGeos(f), gs = geos::ToGeos(s);
  if (method == moCentroidInPolygon) {
    // The centroid comes from the shape's own class, not from GEOS; a point stands for itself.
    // Covers, unlike a strict containment, also accepts a centroid on the search shape's boundary.
    const Point c = f.AsPolygon() ? f.AsPolygon()->Centroid()
                                  : (f.AsLine() ? f.AsLine()->Centroid() : *f.AsPoint());
    geos::Geom pt = geos::Own(GEOSGeom_createPointFromXY_r(h, c.X(), c.Y()));
    return GEOSCovers_r(h, gs.get(), pt.get()) == 1;
  }
  switch (method) {
    case moCommonPoint:
    case moEdgeTouchOrAreaIntersect:
    // Intersects is true for a single shared point, so these three methods count shapes that
    // merely touch.
    case moAreaIntersect: return GEOSIntersects_r(h, gf.get(), gs.get()) == 1;
    case moLineCross: return GEOSCrosses_r(h, gf.get(), gs.get()) == 1;
    // The first cell of the relation matrix is interior against interior. Requiring T there leaves
    // out shapes that share only an edge or a corner.
    case moAreaIntersectNoEdgeTouch: return GEOSRelatePattern_r(h, gf.get(), gs.get(), "T********") == 1;
    case moContainedBy: return GEOSCovers_r(h, gs.get(), gf.get()) == 1;
    // Read with the search shape first: the interiors meet, the search shape's boundary meets
    // neither interior nor boundary of the feature, and nothing of the feature lies outside. A
    // feature touching the boundary from within therefore fails. The same pattern serves the
    // containing case with the two shapes swapped.
    case moContainedByNoEdgeTouch: return GEOSRelatePattern_r(h, gs.get(), gf.get(), "T**FF*FF*") == 1;
    case moContaining:
    case moPointInPolygon: return GEOSCovers_r(h, gf.get(), gs.get()) == 1;
    case moContainingNoEdgeTouch: return GEOSRelatePattern_r(h, gf.get(), gs.get(), "T**FF*FF*") == 1;
    // Equality is that of the point sets, so another starting vertex or direction of the ring does
    // not matter.
    case moIdentical: return GEOSEquals_r(h, gf.get(), gs.get()) == 1;
  }
  // Methods without a case hold for nothing. moCommonLine is one of them; its expected ids are
  // written out in the test.
  return false;
}

}  // namespace

TEST_F(LayerSearch, ExpressionsFindWhatAScanFinds) {
  MapLayer layer = Open("patches");
  const std::vector<Rec> all = All(layer);
  ASSERT_EQ(all.size(), size_t(kGrid * kGrid));
  struct Case {
    const char* expression;
    std::function<bool(const Rec&)> keep;
  };
  const Case cases[] = {
      {"图斑编号 = 'P123'", [](const Rec& r) { return r.id == "P123"; }},
      {"图斑编号 = 'P399' or 图斑编号 = 'P005' or 图斑编号 = '无'",
       [](const Rec& r) { return r.id == "P399" || r.id == "P005"; }},
      {"[图斑编号] = 'p123'", [](const Rec&) { return false; }},  // texts compare exactly
      {"图斑编号 like 'P01%'", [](const Rec& r) { return r.id.startsWith("P01"); }},
      {"林班 = 3 and 面积 > 100", [](const Rec& r) { return r.block == 3 && r.area > 100; }},
      {"林班 = 2 or 林班 = 9", [](const Rec& r) { return r.block == 2 || r.block == 9; }},
      {"not (林班 = 2)", [](const Rec& r) { return r.block != 2; }},
      {"featureid = 17", [](const Rec& r) { return r.fid == 17; }},
      {"featureid < 5 or 图斑编号 = 'P300'", [](const Rec& r) { return r.fid < 5 || r.id == "P300"; }},
      {"", [](const Rec&) { return true; }},
  };
  for (const Case& c : cases) {
    auto rs = layer.SearchExpression(c.expression);
    ASSERT_TRUE(rs) << c.expression;
    EXPECT_EQ(Walk(rs), Scan(all, c.keep)) << c.expression;
  }
  // An operand left out, an unknown field, a dangling "and" and an open bracket must each give a
  // null recordset, not an empty one.
  for (const char* bad : {"图斑编号 =", "无此字段 = 1", "图斑编号 = 'a' and", "(林班 = 1"})
    EXPECT_FALSE(layer.SearchExpression(bad)) << bad;
  // The empty expression selects every record of an open layer, but a layer without a dataset
  // still has to refuse it.
  EXPECT_FALSE(MapLayer().SearchExpression(""));
}

TEST_F(LayerSearch, TheAreaOfInterestLimitsSearchesButNotRecords) {
  MapLayer layer = Open("patches");
  const std::vector<Rec> all = All(layer);
  // The arguments are left, top, right, bottom, so this spans x 20 to 60 and y 40 to 80. Block 3
  // begins at x = 60 give or take 2, so only patches whose left side was jittered to 60 or below
  // can meet the area.
  const Rectangle aoi(20, 80, 60, 40);
  layer.SetAreaOfInterest(aoi);
  auto meets = [&](const Rec& r) { return r.shape.Extent().Intersects(aoi); };
  EXPECT_EQ(Walk(layer.SearchExpression("林班 = 3")),
            Scan(all, [&](const Rec& r) { return r.block == 3 && meets(r); }));
  // Reaches past the layer on every side, so nothing but the area of interest can cut the result
  // down.
  const Rectangle wide(-10, 300, 300, -10);
  EXPECT_EQ(Walk(layer.SearchShape(wide, moAreaIntersect, "")), Scan(all, meets));
  EXPECT_EQ(layer.Records()->Count(), int(all.size()));
  // An empty rectangle lifts the limit, and the same search then finds all the patches again.
  layer.SetAreaOfInterest(Rectangle());
  EXPECT_EQ(Walk(layer.SearchShape(wide, moAreaIntersect, "")).size(), all.size());
}

TEST_F(LayerSearch, DistanceSearchesFindWhatAScanFinds) {
  struct Case {
    const char* layer;
    Shape shape;
    double distance;
    const char* expression;
    std::function<bool(const Rec&)> keep;
  };
  auto any = [](const Rec&) { return true; };
  const Case cases[] = {
      {"patches", Point(123.4, 87.6), 0, "", any},
      {"patches", Point(50, 50), 0, "", any},  // a vertex of four patches
      {"patches", Point(50, 50), 7.5, "", any},
      {"patches", Point(-5, 30), 6, "", any},  // outside the layer
      {"patches", Point(77, 143), 25, "林班 = 6", [](const Rec& r) { return r.block == 6; }},
      {"patches", Line(Points{Point(3, 3), Point(97, 41), Point(150, 12)}), 0, "", any},
      {"patches", Polygon(Points{Point(60, 60), Point(70, 95), Point(95, 61)}), 2.5, "", any},
      {"points", Point(100, 100), 30, "", any},
      {"points", Line(Points{Point(0, 0), Point(200, 200)}), 8, "林班 <> 3",
       [](const Rec& r) { return r.block != 3; }},
      {"lines", Point(100, 100), 20, "", any},
      {"lines", Polygon(Points{Point(20, 20), Point(20, 80), Point(80, 80), Point(80, 20)}), 0, "",
       any},
  };
  for (const Case& c : cases) {
    MapLayer layer = Open(c.layer);
    std::vector<Rec> all = All(layer);
    // The distance is inclusive, so a search at distance 0 still finds the shapes that contain or
    // touch the search shape.
    std::vector<int> expected =
        Scan(all, [&](const Rec& r) { return Distance(r.shape, c.shape) <= c.distance && c.keep(r); });
    // Newest first: a pick takes the record drawn on top.
    std::sort(expected.begin(), expected.end(), std::greater<int>());
    const std::vector<int> got = Walk(layer.SearchByDistance(c.shape, c.distance, c.expression));
    EXPECT_EQ(got, expected) << c.layer << " " << c.distance;
  }
  MapLayer patches = Open("patches");
  // Four patches meet at a vertex; the layer's edge is 5 from (-5, 30),
  // where two patches meet.
  EXPECT_EQ(Walk(patches.SearchByDistance(Point(50, 50), 0, "")).size(), 4u);
  // The two are records 2 and 3, which share the corner (0, 30). A distance of 5 just reaches it
  // and 4.99 does not.
  EXPECT_EQ(Walk(patches.SearchByDistance(Point(-5, 30), 5, "")).size(), 2u);
  EXPECT_TRUE(Walk(patches.SearchByDistance(Point(-5, 30), 4.99, "")).empty());
  EXPECT_TRUE(Walk(patches.SearchByDistance(Point(1, 1), -1, "")).empty());
  EXPECT_FALSE(patches.SearchByDistance(Point(1, 1), 1, "面积 >"));
  EXPECT_EQ(Walk(patches.SearchByDistance(Shape(), 10, "")), std::vector<int>{});
}

TEST_F(LayerSearch, ShapeSearchesFindWhatAScanFinds) {
  const std::vector<std::pair<const char*, Shape>> shapes = {
      {"rectangle", Rectangle(35, 87, 92, 41)},
      {"triangle", Polygon(Points{Point(20, 20), Point(60, 150), Point(170, 30)})},
      {"point", Point(123.4, 87.6)},
      {"vertex", Point(50, 50)},
      {"line", Line(Points{Point(3, 3), Point(97, 41), Point(150, 12)})},
      {"small square", Polygon(Points{Point(101, 101), Point(101, 103), Point(103, 103), Point(103, 101)})},
  };
  const int methods[] = {moExtentOverlap,       moCommonPoint,           moLineCross,
                         moAreaIntersect,       moAreaIntersectNoEdgeTouch, moContainedBy,
                         moContainedByNoEdgeTouch, moContaining,         moContainingNoEdgeTouch,
                         moPointInPolygon,      moCentroidInPolygon,     moIdentical};
  for (const char* name : {"patches", "points", "lines"}) {
    MapLayer layer = Open(name);
    const std::vector<Rec> all = All(layer);
    for (const auto& [what, shape] : shapes)
      for (int method : methods) {
        // Left in record order: shape searches return ascending ids, unlike distance searches,
        // which put the highest first.
        const std::vector<int> expected =
            Scan(all, [&](const Rec& r) { return Holds(method, r.shape, shape); });
        EXPECT_EQ(Walk(layer.SearchShape(shape, method, "")), expected)
            << name << " " << what << " method " << method;
      }
  }
  MapLayer patches = Open("patches");
  const std::vector<Rec> all = All(patches);
  // The patch that holds a point; with a filter that excludes it, none.
  const std::vector<int> holder = Walk(patches.SearchShape(Point(123.4, 87.6), moPointInPolygon, ""));
  // The point lies inside one patch and on no shared edge; otherwise several patches would hold
  // it.
  ASSERT_EQ(holder.size(), 1u);
  // Uses a feature id as an index into the records, which works because ids count from 0 in the
  // order of the walk and nothing has been removed.
  const QString id = all[size_t(holder[0])].id;
  EXPECT_TRUE(Walk(patches.SearchShape(Point(123.4, 87.6), moPointInPolygon,
                                       QString("图斑编号 <> '%1'").arg(id)))
                  .empty());
  // A patch's own outline shares a stretch of line with it and its four
  // edge neighbours, not the corner ones.
  const Shape p = all[size_t(5 * kGrid + 5)].shape;
  const std::vector<int> common = Walk(patches.SearchShape(p, moCommonLine, ""));
  // The patch is record 105, with i = 5 and j = 5. The list is 85, 104, 105, 106 and 125, in
  // ascending order.
  EXPECT_EQ(common, (std::vector<int>{4 * kGrid + 5, 5 * kGrid + 4, 5 * kGrid + 5, 5 * kGrid + 6,
                                       6 * kGrid + 5}));
  EXPECT_EQ(Walk(patches.SearchShape(p, moIdentical, "")), std::vector<int>{5 * kGrid + 5});
  // A shared corner is enough here, so the four corner neighbours join the five above.
  EXPECT_EQ(Walk(patches.SearchShape(p, moCommonPoint, "")).size(), 9u);
  // Unknown methods and bad filters give no recordset; Nothing finds nothing.
  EXPECT_FALSE(patches.SearchShape(p, 15, ""));
  EXPECT_FALSE(patches.SearchShape(p, -1, ""));
  EXPECT_FALSE(patches.SearchShape(p, moCommonPoint, "林班 = "));
  EXPECT_EQ(Walk(patches.SearchShape(Shape(), moCommonPoint, "")), std::vector<int>{});
  EXPECT_FALSE(MapLayer().SearchShape(p, moCommonPoint, ""));
}

TEST_F(LayerSearch, TheSpatialIndexFollowsEdits) {
  // Edits go to a copy under another name, since the other tests read the shared patches and
  // expect them unchanged.
  for (const char* ext : {".shp", ".shx", ".dbf", ".cpg"})
    ASSERT_TRUE(QFile::copy(sDir->filePath(QString("patches") + ext),
                            sDir->filePath(QString("edited") + ext)));
  MapLayer layer = Open("edited");
  // Edits go through this store and searches through the layer, so both must work on the same
  // records for the checks to mean anything.
  std::shared_ptr<FeatureStore> s = layer.Records()->Store();
  QRandomGenerator rng(7);
  auto check = [&](const char* when) {
    for (int k = 0; k < 25; ++k) {
      // Corners fall between -10 and 210 and sides are up to 30 long, so some areas hang over the
      // layer's edge or miss it.
      const double x = rng.generateDouble() * 220 - 10, y = rng.generateDouble() * 220 - 10;
      const Rectangle area(x, y + rng.generateDouble() * 30, x + rng.generateDouble() * 30, y);
      std::vector<int> expected;
      // Removed records still count in RecordCount until the commit, so each id has to be checked
      // with Live first.
      for (int fid = 0; fid < s->RecordCount(); ++fid)
        if (s->Live(fid) && s->ShapeOf(fid).Extent().Intersects(area)) expected.push_back(fid);
      // A failed ASSERT leaves only this lambda; the test itself carries on with the next edits.
      ASSERT_EQ(layer.IdsIn(area), expected) << when << " " << k;
    }
  };
  check("fresh");
  // Moves, additions and removals, a few at first (kept beside the packed
  // tree), then many (the tree is packed again).
  for (int round : {10, 200}) {
    for (int k = 0; k < round; ++k) {
      // The range grows with each addition, so records added earlier can be moved or removed too.
      // The draw may also hit a removed record, which is why a move asks Live first.
      const int fid = int(rng.bounded(s->RecordCount()));
      const double x = rng.generateDouble() * 200, y = rng.generateDouble() * 200;
      const Shape sq = Polygon(Points{Point(x, y), Point(x, y + 3), Point(x + 3, y + 3), Point(x + 3, y)});
      // The three kinds of edit take turns: a round of 10 tries 4 moves, 3 additions and 3
      // removals.
      switch (k % 3) {
        case 0:
          if (s->Live(fid)) {
            ASSERT_TRUE(s->SetRecord(fid, {"moved", 1, 9.0}, sq));
          }
          break;
        case 1: ASSERT_GE(s->Append({"added", 1, 9.0}, sq), 0); break;
        case 2: s->Remove(fid); break;
      }
    }
    check(round == 10 ? "few edits" : "many edits");
  }
  // Ids taken before this call may name other records afterwards; the check that follows reads
  // them all anew.
  ASSERT_TRUE(s->Commit());  // packed and renumbered
  check("after the pack");
  Rectangle extent;
  // Needs no Live test, because the pack has dropped the removed records. The union starts from an
  // empty rectangle, which must add nothing of its own.
  for (int fid = 0; fid < s->RecordCount(); ++fid) extent = extent.Union(s->ShapeOf(fid).Extent());
  const Rectangle e = layer.Extent();
  // Compared as exact doubles, with no tolerance: the layer's extent has to equal the union of its
  // shapes' extents to the last bit.
  EXPECT_EQ(std::vector<double>({e.MinX(), e.MinY(), e.MaxX(), e.MaxY()}),
            std::vector<double>({extent.MinX(), extent.MinY(), extent.MaxX(), extent.MaxY()}));
}
