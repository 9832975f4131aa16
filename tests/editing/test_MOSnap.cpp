// The snapper on a map of small in-memory layers, driven by the map's mouse
// events: a vertex beats a midpoint whatever the layer order, the earlier
// layer wins among equal kinds, hidden layers are passed over unless the
// snap layer alone is searched, the perpendicular comes only after a mouse
// down and from where that click snapped, a ring's closing edge counts, the
// last of several edges gives the edge point, and the marker follows the
// snap point on the window and leaves nothing behind.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <memory>
#include <vector>

#include "editing/MOSnap.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/Screen.h"
#include "tests/support/MoTables.h"

using namespace mo;

namespace {

constexpr int kBlue = 16711680;

shp::Geometry Stored(const Shape& s, int layerType) {
  std::optional<shp::Geometry> g = shp::FromShape(s, layerType);
  return g ? *g : shp::Geometry();
}

Line Path(std::initializer_list<Point> pts) { return Line(Points(pts)); }

// A layer of records held in memory, one per shape, with a NAME field.
MapLayer MakeLayer(const QString& name, int shapeType, std::vector<shp::Geometry> shapes) {
  const TableDesc table = TableOf({{"NAME", moString, 10}});
  std::vector<QVariantList> rows(shapes.size(), QVariantList{QString()});
  MapLayer layer;
  layer.SetGeoDataset(GeoDataset::FromStore(
      FeatureStore::InMemory(shapeType, table, std::move(shapes), std::move(rows)), name));
  layer.SetName(name);
  return layer;
}

MapLayer Lines(const QString& name, std::initializer_list<Line> lines) {
  std::vector<shp::Geometry> g;
  for (const Line& l : lines) g.push_back(Stored(l, moShapeTypeLine));
  return MakeLayer(name, moShapeTypeLine, std::move(g));
}

MapLayer PointsLayer(const QString& name, std::initializer_list<Point> points) {
  std::vector<shp::Geometry> g;
  for (const Point& p : points) g.push_back(Stored(p, moShapeTypePoint));
  return MakeLayer(name, moShapeTypePoint, std::move(g));
}

// A map of 300 × 300 pixels showing x and y from -500 to 1000: 5 map units
// a pixel, so the tolerance of 30 twips is 10 map units on a 96 dpi screen.
class SnapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map.resize(300, 300);
    map.show();
    ShowAll();
    ASSERT_TRUE(snap.IniClass(&map, MOSnap::LayerArg(), true));
    snap.SetKey(true);
    tol = map.ToMapDistance(30);
    ASSERT_NEAR(tol, 10.0 * 15 / vb::Screen::TwipsPerPixelX(), 1e-9);
  }

  void ShowAll() { map.SetExtent(Rectangle(-500, 1000, 1000, -500)); }

  // Layers are given top first: the first becomes index 0.
  void AddLayers(std::vector<MapLayer> layers) {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) ASSERT_TRUE(map.Layers().Add(*it));
    ShowAll();
  }

  void Twips(const Point& p, double* x, double* y) const { map.FromMapPoint(p, x, y); }
  // The mouse moves to map point (x, y), as the map reports it.
  void MoveTo(double x, double y) {
    double tx = 0, ty = 0;
    Twips(Point(x, y), &tx, &ty);
    Q_EMIT map.MouseMove(0, 0, tx, ty);
  }
  void ClickAt(double x, double y) {
    double tx = 0, ty = 0;
    Twips(Point(x, y), &tx, &ty);
    Q_EMIT map.MouseDown(1, 0, tx, ty);
  }

  // The snap point, or a point far away when there is none.
  Point Snapped() const { return snap.SnapPoint().value_or(Point(-1e9, -1e9)); }
  // The snap point is of `kind` at (x, y).
  ::testing::AssertionResult IsSnap(int kind, double x, double y) const {
    const Point p = Snapped();
    if (snap.SnapKind() == kind && std::abs(p.X() - x) < 1e-6 && std::abs(p.Y() - y) < 1e-6)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "kind " << snap.SnapKind() << " at (" << p.X() << ", "
                                         << p.Y() << ")";
  }

  // The marker polylines the window shows, and those of `kind` at a point.
  std::vector<QPolygon> Shown() const {
    std::vector<QPolygon> out;
    for (const XorFigure& f : map.XorFigures()) {
      EXPECT_EQ(f.kind, XorFigure::kPolyline);
      EXPECT_EQ(f.color, kBlue);
      EXPECT_EQ(f.width, 1);
      out.push_back(f.points);
    }
    return out;
  }
  std::vector<QPolygon> Marker(int kind, const Point& at) const {
    double tx = 0, ty = 0;
    Twips(at, &tx, &ty);
    const int x = int(std::lrint(tx / vb::Screen::TwipsPerPixelX()));
    const int y = int(std::lrint(ty / vb::Screen::TwipsPerPixelY()));
    switch (kind) {
      case 1:
        return {QPolygon({{x - 5, y - 5}, {x + 5, y - 5}, {x + 5, y + 5}, {x - 5, y + 5},
                          {x - 5, y - 5}})};
      case 2:
        return {QPolygon({{x, y - 5}, {x + 5, y + 5}, {x - 5, y + 5}, {x, y - 5}})};
      case 3:
        return {QPolygon({{x - 4, y}, {x, y}, {x, y + 5}}),
                QPolygon({{x - 5, y - 5}, {x - 5, y + 5}, {x + 5, y + 5}})};
      case 4:
        return {QPolygon({{x - 5, y - 5}, {x + 5, y - 5}, {x - 5, y + 5}, {x + 5, y + 5},
                          {x - 5, y - 5}})};
    }
    return {};
  }

  Map map;
  MOSnap snap;
  double tol = 0;
};

TEST_F(SnapTest, AVertexBeatsAMidpointWhateverTheLayerAndTheEarlierLayerWinsAmongEquals) {
  // Layer 0 offers the midpoint (200, 100), layer 2 the vertex (204, 106),
  // layer 1 nothing near.
  AddLayers({Lines("mid", {Path({{100, 100}, {300, 100}})}),
             Lines("far", {Path({{-400, -400}, {-300, -400}})}),
             Lines("vertex", {Path({{204, 106}, {204, 400}})})});
  MoveTo(200, 103);
  EXPECT_TRUE(IsSnap(1, 204, 106));
  EXPECT_EQ(Shown(), Marker(1, Point(204, 106)));

  // Two vertices, on layers 0 and 2: layer 0's, though the other is nearer.
  map.Layers().Clear();
  AddLayers({Lines("first", {Path({{197, 105}, {197, 400}})}),
             Lines("between", {Path({{-400, -400}, {-300, -400}})}),
             Lines("nearer", {Path({{200, 101}, {200, -300}})})});
  MoveTo(200, 103);
  EXPECT_TRUE(IsSnap(1, 197, 105));

  // Two midpoints: layer 0's again, and the marker a triangle.
  map.Layers().Clear();
  AddLayers({Lines("a", {Path({{0, 106}, {400, 106}})}),
             Lines("b", {Path({{0, 102}, {400, 102}})})});
  MoveTo(200, 103);
  EXPECT_TRUE(IsSnap(2, 200, 106));
  EXPECT_EQ(Shown(), Marker(2, Point(200, 106)));
}

TEST_F(SnapTest, HiddenLayersArePassedOverUnlessTheSnapLayerIsSearchedAlone) {
  MapLayer hidden = PointsLayer("hidden", {{200, 100}});
  hidden.SetVisible(false);
  AddLayers({hidden, PointsLayer("shown", {{500, 100}})});
  MoveTo(202, 101);
  EXPECT_EQ(snap.SnapKind(), MOSnap::kNone);
  EXPECT_FALSE(snap.SnapPoint());

  ASSERT_TRUE(snap.IniClass(&map, 0, false));
  MoveTo(202, 101);
  EXPECT_TRUE(IsSnap(1, 200, 100));
  MoveTo(502, 101);
  EXPECT_FALSE(snap.SnapPoint()) << "only the snap layer is searched";
}

TEST_F(SnapTest, ALayerNameChoosesTheSnapLayerAndANameOfNoLayerKeepsIt) {
  AddLayers({PointsLayer("乙", {{500, 100}}), PointsLayer("甲", {{200, 100}})});
  ASSERT_TRUE(snap.IniClass(&map, QStringLiteral("甲"), false));
  MoveTo(202, 101);
  EXPECT_TRUE(IsSnap(1, 200, 100));
  MoveTo(502, 101);
  EXPECT_FALSE(snap.SnapPoint());

  struct Case {
    const char* what;
    MOSnap::LayerArg layer;
  } keep[] = {{"a name no layer has", QStringLiteral("丙")},
              {"a name with a blank after it", QStringLiteral("甲 ")},
              {"no layer", MOSnap::LayerArg()}};
  for (const Case& c : keep) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(snap.IniClass(&map, c.layer, false));
    MoveTo(202, 101);
    EXPECT_TRUE(IsSnap(1, 200, 100));
  }
  ASSERT_TRUE(snap.IniClass(&map, 0, false));
  MoveTo(502, 101);
  EXPECT_TRUE(IsSnap(1, 500, 100));
}

TEST_F(SnapTest, APointLayerGivesTheFirstRecordFoundNotTheNearest) {
  // The search finds the newest record first.
  AddLayers({PointsLayer("pts", {{201, 100}, {206, 100}})});
  MoveTo(200, 100);
  EXPECT_TRUE(IsSnap(1, 206, 100));
}

TEST_F(SnapTest, ThePerpendicularComesAfterAMouseDownFromWhereThatClickSnapped) {
  // The road y = 500; a well at (300, 800) to click on.
  AddLayers({PointsLayer("well", {{300, 800}}), Lines("road", {Path({{0, 500}, {1000, 500}})})});
  MoveTo(303, 503);
  EXPECT_TRUE(IsSnap(4, 303, 500)) << "no perpendicular before the first mouse down";
  EXPECT_EQ(Shown(), Marker(4, Point(303, 500)));

  // The click near the well snaps to it: the base is the well itself.
  MoveTo(304, 803);
  EXPECT_TRUE(IsSnap(1, 300, 800));
  ClickAt(304, 803);
  MoveTo(303, 503);
  EXPECT_TRUE(IsSnap(3, 300, 500));
  EXPECT_EQ(Shown(), Marker(3, Point(300, 500)));

  // A click where nothing snaps: the base is the cursor's map point.
  MoveTo(700, 800);
  EXPECT_FALSE(snap.SnapPoint());
  ClickAt(700, 800);
  MoveTo(703, 504);
  EXPECT_TRUE(IsSnap(3, 700, 500));

  // A base set by hand works alike; a far foot leaves the edge point.
  ASSERT_TRUE(snap.SetLastMDPt(Point(100, 900)));
  MoveTo(102, 506);
  EXPECT_TRUE(IsSnap(3, 100, 500));
  MoveTo(150, 506);
  EXPECT_TRUE(IsSnap(4, 150, 500));
}

TEST_F(SnapTest, TheClosingEdgeOfARingGivesMidpointAndEdgePointsLikeAnyOther) {
  // A square whose closing edge runs (400, 0) → (0, 0): once stored closed,
  // once as a ring without its first point repeated.
  const Polygon square(Points{{0, 0}, {0, 400}, {400, 400}, {400, 0}});
  shp::Geometry open;
  open.shapeType = moShapeTypePolygon;
  open.xy = {0, 0, 0, 400, 400, 400, 400, 0};
  open.parts = {0};
  open.ComputeBox();
  const struct {
    const char* what;
    shp::Geometry ring;
  } cases[] = {{"stored closed", Stored(square, moShapeTypePolygon)}, {"open ring", open}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    map.Layers().Clear();
    AddLayers({MakeLayer("parcel", moShapeTypePolygon, {c.ring})});
    MoveTo(200, 3);
    EXPECT_TRUE(IsSnap(2, 200, 0));
    MoveTo(100, -4);
    EXPECT_TRUE(IsSnap(4, 100, 0));
    MoveTo(3, -2);
    EXPECT_TRUE(IsSnap(1, 0, 0));
  }
}

TEST_F(SnapTest, OfSeveralEdgesNearTheCursorTheLastGivesTheEdgePoint) {
  // Two long edges meeting far off to the right, both within reach of the
  // cursor at (0, 6), their ends and midpoints far away.
  const Point a(-400, 0), b(900, 6), c(-400, 12);
  AddLayers({Lines("zigzag", {Path({a, b, c})})});
  MoveTo(0, 6);
  ASSERT_EQ(snap.SnapKind(), MOSnap::kEdge);
  const Point p = Snapped();
  EXPECT_LT(p.DistanceToSegment(b, c), 1e-9) << "on the second edge";
  EXPECT_GT(p.DistanceToSegment(a, b), 1e-3);
}

TEST_F(SnapTest, OverEmptyMapThereIsNoSnapPointAndTheMarkerIsGone) {
  AddLayers({Lines("road", {Path({{0, 500}, {1000, 500}})})});
  EXPECT_TRUE(snap.SearchSnapPoint(0, 0) == false);
  double tx = 0, ty = 0;
  Twips(Point(0, 503), &tx, &ty);
  EXPECT_TRUE(snap.SearchSnapPoint(tx, ty));
  EXPECT_EQ(Shown(), Marker(1, Point(0, 500)));
  MoveTo(300, 300);
  EXPECT_FALSE(snap.SnapPoint());
  EXPECT_EQ(snap.SnapKind(), MOSnap::kNone);
  EXPECT_TRUE(map.XorFigures().empty());

  // A map without layers, and a snapper bound to none.
  map.Layers().Clear();
  ShowAll();
  EXPECT_FALSE(snap.SearchSnapPoint(tx, ty));
  MOSnap unbound;
  EXPECT_FALSE(unbound.IniClass(nullptr, 0, true));
  EXPECT_FALSE(unbound.SearchSnapPoint(tx, ty));
  EXPECT_FALSE(unbound.SnapPoint());
}

TEST_F(SnapTest, TheMarkerMovesWithTheSnapPointAndARedrawInBetweenLeavesNoStrayMarker) {
  AddLayers({PointsLayer("pts", {{0, 0}, {100, 0}, {200, 0}})});
  MoveTo(2, 2);
  MoveTo(101, 1);
  EXPECT_EQ(Shown(), Marker(1, Point(100, 0))) << "the old marker is erased first";
  MoveTo(101, 2);
  EXPECT_EQ(Shown(), Marker(1, Point(100, 0))) << "the same place: shown once";

  // A click that refreshes the tracking layer wipes the marker; the next
  // move must not bring the old one back.
  map.TrackingLayer().Refresh(true);
  MoveTo(201, 1);
  EXPECT_EQ(Shown(), Marker(1, Point(200, 0)));
}

TEST_F(SnapTest, WithKeyOffMouseEventsChangeNothing) {
  AddLayers({PointsLayer("well", {{300, 800}}), Lines("road", {Path({{0, 500}, {1000, 500}})})});
  snap.SetKey(false);
  MoveTo(301, 801);
  EXPECT_FALSE(snap.SnapPoint());
  EXPECT_TRUE(map.XorFigures().empty());

  snap.SetKey(true);
  MoveTo(301, 801);
  snap.SetKey(false);
  MoveTo(600, 600);
  EXPECT_TRUE(IsSnap(1, 300, 800)) << "the snap point stays as it was";
  EXPECT_EQ(Shown(), Marker(1, Point(300, 800)));
  ClickAt(301, 801);
  snap.SetKey(true);
  MoveTo(303, 503);
  EXPECT_TRUE(IsSnap(4, 303, 500)) << "a click while off sets no base";
}

TEST_F(SnapTest, OnlyWhatIsInSightSnapsAndTheLayersSearchesStayAsTheyWere) {
  MapLayer pts = PointsLayer("pts", {{1004, 500}, {-300, 500}});
  const Rectangle aoi(-1000, 2000, 2000, -1000);
  pts.SetAreaOfInterest(aoi);
  AddLayers({pts});
  MoveTo(998, 500);  // the point is within reach but off the window
  EXPECT_FALSE(snap.SnapPoint());
  MoveTo(-298, 500);
  EXPECT_TRUE(IsSnap(1, -300, 500));
  const Rectangle after = pts.AreaOfInterest();
  EXPECT_FALSE(after.IsEmpty());
  EXPECT_EQ(after.Left(), aoi.Left());
  EXPECT_EQ(after.Top(), aoi.Top());
  EXPECT_EQ(after.Right(), aoi.Right());
  EXPECT_EQ(after.Bottom(), aoi.Bottom());
  EXPECT_EQ(pts.SearchExpression(QString())->Count(), 2);
}

// Listeners bound after the snapper see the snap point of the event they
// handle, from mouse moves over the widget too.
TEST_F(SnapTest, LaterListenersSeeTheSnapPointOfTheirOwnEvent) {
  AddLayers({PointsLayer("pts", {{0, 0}, {500, 500}})});
  std::vector<std::optional<Point>> seen;
  QObject::connect(&map, &Map::MouseMove, &map,
                   [&](int, int, double, double) { seen.push_back(snap.SnapPoint()); });
  double tx = 0, ty = 0;
  Twips(Point(500, 500), &tx, &ty);
  const QPoint onPoint(int(tx / vb::Screen::TwipsPerPixelX()),
                       int(ty / vb::Screen::TwipsPerPixelY()));
  for (const QPoint& at : {onPoint, onPoint + QPoint(40, 40)}) {
    QMouseEvent move(QEvent::MouseMove, at, map.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&map, &move);
  }
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_TRUE(seen[0]);
  EXPECT_EQ(*seen[0], Point(500, 500));
  EXPECT_FALSE(seen[1]);
}

}  // namespace
