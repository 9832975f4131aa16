// The repair of the project layers on a project of the templates: vertices
// of one feature and of neighbours, ring order by nesting, duplicates
// deleted with their register rows; results checked with GEOS.

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "editing/MoRepairLayer.h"
#include "platform/mo/Geos.h"
#include "tests/support/EditProject.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// The corners of a polygon's first ring (the layer repeats the first at the end).
int Corners(const mo::Shape& s) { return OpenRings(s).AsPolygon()->Parts().Item(0).Count(); }

using edit_project::Project;
using testing_support::ScriptedResponder;

using edit_project::Poly;
using edit_project::Ring;
// The square x0,y0 - x0+s,y0+s, clockwise unless `ccw`.
mo::Points Square(double x0, double y0, double s, bool ccw = false) {
  return edit_project::Rect(x0, y0, s, s, ccw);
}
mo::Shape Path(const mo::Points& part) { return edit_project::Path({part}); }

bool Valid(const mo::Shape& s) {
  const mo::geos::Geom g = mo::geos::ToGeos(s);
  return g && GEOSisValid_r(mo::geos::Handle(), g.get()) == 1;
}
double CoveredArea(const mo::Shape& s) {
  const mo::geos::Geom g = mo::geos::ToGeos(s);
  double a = 0;
  return g && GEOSArea_r(mo::geos::Handle(), g.get(), &a) == 1 ? a : -1;
}
int Count(const QString& sql, const QString& id) {
  return Project::Scalar(sql, {id}).toInt();
}

// One fixture for every repair at once, run as 全部处理 runs it.
TEST(MoRepairLayer, RepairMapMendsVerticesRingsAndDuplicatesOfBothLayers) {
  Project p;
  ASSERT_TRUE(p.Ready());
  const mo::MapLayer& poly = *p.Polygon;
  const int nearDup = Project::AddPatch(
      poly, "R1", Poly({Ring({{0, 0}, {0, 100}, {0.3, 100.2}, {100, 100}, {100, 0}})}));
  const int reversed = Project::AddPatch(poly, "R2", Poly({Square(200, 0, 100, true)}));
  // An outer ring, a hole drawn clockwise, an island drawn counter-clockwise.
  const int nested = Project::AddPatch(
      poly, "R3", Poly({Square(400, 0, 100), Square(420, 20, 20), Square(600, 0, 50, true)}));
  // Two patches of one size that overlap by half: not duplicates.
  const int overlapA = Project::AddPatch(poly, "R4", Poly({Square(1000, 0, 100)}));
  const int overlapB = Project::AddPatch(poly, "R5", Poly({Square(1050, 0, 100)}));
  // A patch, a near copy with its own rows, and a copy that carries the
  // first one's id.
  const int kept = Project::AddPatch(poly, "R6", Poly({Square(2000, 0, 100)}));
  const int copy = Project::AddPatch(poly, "R7", Poly({Square(2000.2, 0.2, 100)}));
  const int sameId = Project::AddPatch(poly, "R6", Poly({Square(2000, 0, 100)}), false);
  ASSERT_TRUE(myDbProject().Query(
      QStringLiteral("insert into 林户图斑 (林户编号, 图斑编号) values ('H1', 'R7'), ('H1', 'R6')"), {}, false));
  // Neighbours whose shared corners lie 0.3 apart.
  const int left = Project::AddPatch(poly, "R8", Poly({Square(3000, 0, 100)}));
  const int right = Project::AddPatch(
      poly, "R9", Poly({Ring({{3100.3, 0}, {3100.3, 100}, {3200, 100}, {3200, 0}})}));
  // A line whose ends nearly meet, with one near-duplicate vertex inside.
  const int line = Project::AddPatch(
      *p.Line, "L1", Path(Ring({{0, 0}, {100, 0}, {100.2, 0.1}, {100, 100}, {0.5, 0.5}})));

  const double areaR3 = 100 * 100 - 20 * 20 + 50 * 50;
  (void)nested;
  ScriptedResponder answers;
  const QString shapes = QStringLiteral("将替换[1]个已设置的图层[%1]的要素图形,是否继续？");
  answers.Msg(vb::vbYes, QStringLiteral("图层[林区]有[2]个重复要素：R7、R6。是否删除？"))
      .Changes(vb::vbYes, shapes.arg(QStringLiteral("林区")))   // R1's near-duplicate vertex
      .Changes(vb::vbYes, shapes.arg(QStringLiteral("林区")))   // R9's corners onto R8's
      .Changes(vb::vbYes, shapes.arg(QStringLiteral("林带")));  // L1's vertex
  MoRepairLayer().RepairMap(&poly, &*p.Line, 1.0);

  std::shared_ptr<mo::FeatureStore> store = Project::Store(poly);
  // The duplicates went by feature id: the kept patch and its rows stay, the
  // near copy's rows went with it.
  EXPECT_EQ(Project::Fid(poly, "R7"), -1);
  EXPECT_EQ(Project::Fid(poly, "R6"), kept);
  EXPECT_EQ(Count("select count(*) from 图斑 where 编号 = ?", "R7"), 0);
  EXPECT_EQ(Count("select count(*) from 调查 where 图斑编号 = ?", "R7"), 0);
  EXPECT_EQ(Count("select count(*) from 林户图斑 where 图斑编号 = ?", "R7"), 0);
  EXPECT_EQ(Count("select count(*) from 图斑 where 编号 = ?", "R6"), 1);
  EXPECT_EQ(Count("select count(*) from 林户图斑 where 图斑编号 = ?", "R6"), 1);
  EXPECT_GE(Project::Fid(poly, "R4"), 0);
  EXPECT_GE(Project::Fid(poly, "R5"), 0);
  EXPECT_EQ(store->LiveCount(), 8);  // ten less the two duplicates
  (void)overlapA, (void)overlapB, (void)reversed, (void)nearDup, (void)left, (void)right,
      (void)copy, (void)sameId;

  // Every polygon valid, outer rings clockwise and holes counter-clockwise,
  // so its signed area is what it covers.
  for (int fid : store->LiveIds()) {
    const mo::Shape s = store->ShapeOf(fid);
    SCOPED_TRACE(Project::Id(poly, fid).toStdString());
    EXPECT_TRUE(Valid(s));
    EXPECT_NEAR(s.Area(), CoveredArea(s), 1e-6);
  }
  const int r1 = Project::Fid(poly, "R1"), r2 = Project::Fid(poly, "R2"), r3 = Project::Fid(poly, "R3");
  EXPECT_EQ(Corners(store->ShapeOf(r1)), 4);
  EXPECT_NEAR(store->ShapeOf(r1).Area(), 10000, 1e-6);
  EXPECT_NEAR(Project::RegisterArea("R1").toDouble(), 15, 1e-9);
  EXPECT_NEAR(store->ShapeOf(r2).Area(), 10000, 1e-6);
  const mo::Parts parts = store->ShapeOf(r3).AsPolygon()->Parts();
  EXPECT_GT(mo::Polygon::RingArea(parts.Item(0)), 0);
  EXPECT_LT(mo::Polygon::RingArea(parts.Item(1)), 0);  // the hole
  EXPECT_GT(mo::Polygon::RingArea(parts.Item(2)), 0);  // the island stays an island
  EXPECT_NEAR(store->ShapeOf(r3).Area(), areaR3, 1e-6);
  EXPECT_NEAR(Project::RegisterArea("R3").toDouble(), areaR3 * 3 / 2000, 1e-9);

  // The later neighbour's corners moved onto the earlier one's.
  const mo::Points moved = store->ShapeOf(Project::Fid(poly, "R9")).AsPolygon()->Parts().Item(0);
  EXPECT_EQ(moved.Item(0), mo::Point(3100, 0));
  EXPECT_EQ(moved.Item(1), mo::Point(3100, 100));
  EXPECT_EQ(store->ShapeOf(Project::Fid(poly, "R8")).AsPolygon()->Parts().Item(0).Item(3),
            mo::Point(3100, 0));

  // The line lost its inner near-duplicate but not its first vertex.
  const mo::Points path = Project::Store(*p.Line)->ShapeOf(line).AsLine()->Parts().Item(0);
  ASSERT_EQ(path.Count(), 4);
  EXPECT_EQ(path.Item(0), mo::Point(0, 0));
  EXPECT_EQ(path.Item(3), mo::Point(0.5, 0.5));
}

// Vertex thinning within one feature, case by case.
TEST(MoRepairLayer, NearDuplicateVerticesOfAFeature) {
  const struct {
    const char* name;
    mo::Points ring;
    double t;
    int left;
  } cases[] = {
      {"tolerance 0 removes nothing", Ring({{0, 0}, {0, 0.1}, {0, 100}, {100, 100}, {100, 0}}), 0, 5},
      {"both coordinates must be near", Ring({{0, 0}, {0.5, 5}, {0, 100}, {100, 100}, {100, 0}}), 1, 5},
      {"the first is compared with the last", Ring({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0.2, 0.2}}), 1, 4},
      {"a triangle stays a triangle", Ring({{0, 0}, {0.5, 0.5}, {100, 100}}), 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    const int fid = Project::AddPatch(*p.Polygon, "P", Poly({c.ring}));
    ScriptedResponder answers;  // a changed shape is asked for first
    if (c.left < Corners(Project::Store(*p.Polygon)->ShapeOf(fid)))
      answers.Changes(vb::vbYes, QStringLiteral("将替换[1]个已设置的图层[林区]的要素图形,是否继续？"));
    MoRepairLayer().DeleteEqualPoint_Feature(&*p.Polygon, c.t);
    EXPECT_EQ(Corners(Project::Store(*p.Polygon)->ShapeOf(fid)), c.left);
  }
}

// A vertex W of the later feature near two vertices A (first in order) and
// B of the earlier one, tolerance 1: W goes onto A once, even when B is
// nearer or lies within the tolerance of A; a W already on a vertex stays.
TEST(MoRepairLayer, ANeighboursVertexMovesOnceOntoTheFirstVertexWithinTheTolerance) {
  const struct {
    const char* name;
    mo::Point a, b, w, expected;
  } cases[] = {
      {"B nearer, A first", {100, 0.6}, {100.9, 0}, {100.8, 0.5}, {100, 0.6}},
      {"B within the tolerance of A, not of W", {100, 0.5}, {100.6, 0}, {99.5, 0.9}, {100, 0.5}},
      {"W already on A", {100, 0.6}, {100.5, 0}, {100, 0.6}, {100, 0.6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    Project::AddPatch(*p.Polygon, "F",
                      Poly({Ring({{0, 0}, {0, 100}, {50, 100}, {c.a.X(), c.a.Y()}, {c.b.X(), c.b.Y()}})}));
    const int g = Project::AddPatch(
        *p.Polygon, "G", Poly({Ring({{c.w.X(), c.w.Y()}, {c.w.X() + 50, 200}, {c.w.X() + 100, c.w.Y()}})}));
    ScriptedResponder answers;  // moved vertices are asked for first
    answers.Changes(vb::vbYes);
    MoRepairLayer().DeleteEqualPoint_Layer(&*p.Polygon, 1.0);
    EXPECT_EQ(Project::Store(*p.Polygon)->ShapeOf(g).AsPolygon()->Parts().Item(0).Item(0), c.expected);
  }
}

// Moving or dropping drawn vertices asks first, declared: Enter keeps every
// shape of the layer as it was.
TEST(MoRepairLayer, TheVertexRepairsAskFirstAndEnterKeepsTheShapes) {
  const struct {
    const char* name;
    std::function<void(const mo::MapLayer*)> repair;
  } cases[] = {
      {"一个要素的重叠坐标", [](const mo::MapLayer* l) { MoRepairLayer().DeleteEqualPoint_Feature(l, 1.0); }},
      {"一个图层的重叠坐标", [](const mo::MapLayer* l) { MoRepairLayer().DeleteEqualPoint_Layer(l, 1.0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Project p;
    ASSERT_TRUE(p.Ready());
    // A near-duplicate vertex in A, and B's corners 0.3 from A's.
    Project::AddPatch(*p.Polygon, "A", Poly({Ring({{0, 0}, {0, 100}, {0.3, 100.2}, {100, 100}, {100, 0}})}));
    Project::AddPatch(*p.Polygon, "B", Poly({Ring({{100.3, 0}, {100.3, 100}, {200, 100}, {200, 0}})}));
    const auto shapes = [&] {
      QStringList out;
      for (int fid : Project::Store(*p.Polygon)->LiveIds())
        out << QString::number(Corners(Project::Store(*p.Polygon)->ShapeOf(fid))) + QLatin1Char('/') +
                   QString::number(Project::Store(*p.Polygon)->ShapeOf(fid).Area(), 'f', 6);
      return out;
    };
    const QStringList before = shapes();
    ScriptedResponder answers;
    answers.Enter();
    c.repair(&*p.Polygon);
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_TRUE(answers.Prompts()[0].ChangesStored());
    EXPECT_TRUE(answers.Prompts()[0].prompt.startsWith(QStringLiteral("将替换[")));
    EXPECT_EQ(shapes(), before);
  }
}

TEST(MoRepairLayer, DuplicatesAreJudgedByWhatOnlyOneCovers) {
  const struct {
    const char* name;
    mo::Shape a, b;
    bool equal;
  } cases[] = {
      {"the same square", Poly({Square(0, 0, 100)}), Poly({Square(0, 0, 100, true)}), true},
      {"shifted by 0.2", Poly({Square(0, 0, 100)}), Poly({Square(0.2, 0, 100)}), true},
      {"overlapping by half", Poly({Square(0, 0, 100)}), Poly({Square(50, 0, 100)}), false},
      {"100 and 150 overlapping in 90", Poly({Ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}})}),
       Poly({Ring({{1, 0}, {1, 15}, {11, 15}, {11, 0}})}), false},
      {"lines 1.5 apart in length", Path(Ring({{0, 0}, {10, 0}})), Path(Ring({{0, 0}, {11.5, 0}})), false},
      {"the same line", Path(Ring({{0, 0}, {10, 0}})), Path(Ring({{10, 0}, {0, 0}})), true},
      {"a polygon and a line", Poly({Square(0, 0, 10)}), Path(Ring({{0, 0}, {10, 0}})), false},
      {"nothing", mo::Shape(), Poly({Square(0, 0, 10)}), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MoRepairLayer::CompareShape(c.a, c.b, 1.0), c.equal) << c.name;
}

// The duplicates are shown and deleted only after Yes; the first of a group
// stays.
TEST(MoRepairLayer, DuplicatesAreDeletedOnlyAfterYes) {
  Project p;
  ASSERT_TRUE(p.Ready());
  const int a = Project::AddPatch(*p.Polygon, "A", Poly({Square(0, 0, 100)}));
  const int b = Project::AddPatch(*p.Polygon, "B", Poly({Square(0, 0, 100)}));
  const int c = Project::AddPatch(*p.Polygon, "C", Poly({Square(0, 0, 100)}));
  MoRepairLayer repair;
  EXPECT_EQ(repair.EqualFeatures(&*p.Polygon, QStringLiteral("图斑编号")), QStringList({"B", "C"}));
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbNo, QStringLiteral("图层[林区]有[2]个重复要素：B、C。是否删除？"));
    EXPECT_FALSE(repair.DeleteEqualFeatures(&*p.Polygon, nullptr));
  }
  EXPECT_EQ(Project::Store(*p.Polygon)->LiveCount(), 3);
  EXPECT_EQ(Project::Rows(QStringLiteral("图斑")), 3);
  {
    ScriptedResponder answers;
    answers.Msg(vb::vbYes, QStringLiteral("图层[林区]有[2]个重复要素：B、C。是否删除？"));
    EXPECT_TRUE(repair.DeleteEqualFeatures(&*p.Polygon, nullptr));
  }
  EXPECT_EQ(Project::Store(*p.Polygon)->LiveCount(), 1);
  EXPECT_EQ(Project::Fid(*p.Polygon, "A"), a);
  EXPECT_EQ(Project::Rows(QStringLiteral("图斑")), 1);
  EXPECT_EQ(Project::Rows(QStringLiteral("调查")), 1);
  (void)b, (void)c;

  // With no project layer every operation is a no-op.
  repair.SetPointsOrder(nullptr);
  repair.DeleteEqualPoint_Layer(nullptr, 1);
  EXPECT_TRUE(repair.DeleteEqualFeatures(nullptr, nullptr));
}

}  // namespace
