// The view side of the map helper: the status-bar position text, bringing
// records and shapes into view, the scale and its cut digits, the north
// arrow and corner texts as drawn, the vertex walk of the feature drawing
// (stride and tolerance) and its numbers on screen, default symbols handed
// back, selections and layer labels.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "map/core/MoNormal.h"
#include "platform/mo/DataConnection.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/Screen.h"
#include "tests/support/ScriptedResponder.h"

using mo::Point;
using mo::Points;
using mo::Rectangle;

namespace {

std::string S(const QString &s) { return s.toStdString(); }

double Tpp() { return vb::Screen::TwipsPerPixelX(); }

mo::Polygon Box(double left, double bottom, double width, double height) {
  return mo::Polygon(Points{{left, bottom},
                            {left, bottom + height},
                            {left + width, bottom + height},
                            {left + width, bottom}});
}

// The order is left, top, right, bottom with y pointing up, so top is the larger value. A failed
// ASSERT leaves only this helper, not the calling test.
void ExpectRect(const Rectangle &r, double l, double t, double rt, double b) {
  ASSERT_FALSE(r.IsEmpty());
  EXPECT_NEAR(r.Left(), l, 1e-6);
  EXPECT_NEAR(r.Top(), t, 1e-6);
  EXPECT_NEAR(r.Right(), rt, 1e-6);
  EXPECT_NEAR(r.Bottom(), b, 1e-6);
}

// A map of w × h pixels showing map units = twips from (0, 0) up.
std::unique_ptr<mo::Map> TwipMap(int w, int h, bool shown) {
  auto m = std::make_unique<mo::Map>();
  m->resize(w, h);
  if (shown) {
    m->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m.get()));
  }
  // Done after the resize because the extent is computed from the control's size in twips. It has
  // the same proportions as the control, so one map unit is one twip on both axes.
  m->SetExtent(Rectangle(0, m->HeightTwips(), m->WidthTwips(), 0));
  return m;
}

// What the map shows when `draw` runs in its after-tracking-layer event.
QImage Render(mo::Map &map, const std::function<void()> &draw) {
  const auto c =
      QObject::connect(&map, &mo::Map::AfterTrackingLayerDraw, [&](QPainter *) { draw(); });
  map.Refresh();
  // RGB32 has no transparency, so the pixels can be compared directly with plain colours such as
  // Qt::white.
  QImage image = map.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The slot refers to `draw`, which belongs to the caller and may be gone after the return.
  // Disconnecting also keeps one drawing from appearing in the next Render of the same map.
  QObject::disconnect(c);
  return image;
}

// The limit lies between the colours the tests use. By Qt's weights pure blue has a grey value of
// 39 and pure red 87, so both count as dark; pure green has 127 and does not.
bool Dark(QRgb c) { return qGray(c) < 110; }

// The box of the dark pixels inside `area` (the whole image by default).
QRect DarkBox(const QImage &image, QRect area = QRect()) {
  if (area.isNull()) area = image.rect();
  area = area.intersected(image.rect());
  // Starts null and grows pixel by pixel, since uniting with a null rectangle gives the other one.
  // With no dark pixel it stays null, which the tests read as "nothing drawn".
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Dark(image.pixel(x, y))) box = box.united(QRect(x, y, 1, 1));
  return box;
}

struct Row {
  mo::Shape shape;
  QString name;
};

// A shapefile of one text field NAME; a Nothing shape is a null record.
void WriteShapefile(const QString &path, int shapeType, const std::vector<Row> &rows) {
  mo::TableDesc desc;
  desc.SetFieldCount(1);
  desc.SetFieldName(0, "NAME");
  desc.SetFieldType(0, mo::moString);
  desc.SetFieldLength(0, 20);
  auto table = mo::shp::MakeTable(desc);
  ASSERT_TRUE(table);
  mo::shp::FileSet set;
  set.shapeType = shapeType;
  set.table = *table;
  for (const Row &r : rows) {
    // A shape that can't be stored as shapeType stops the helper before anything is written, so
    // each row has to match the layer's type or be Nothing.
    auto g = mo::shp::FromShape(r.shape, shapeType);
    ASSERT_TRUE(g);
    set.shapes.push_back(*g);
    // Each row adds exactly one shape and one table record, in the same order. The two are matched
    // by position, so skipping either for a row would shift all the names after it.
    QByteArray rec = set.table.BlankRecord();
    ASSERT_TRUE(mo::shp::Encode(set.table, 0, r.name, rec.data()));
    set.table.records += rec;
  }
  QString error;
  ASSERT_TRUE(mo::shp::Write(path, set, &error)) << S(error);
}

// Layers made in a temporary folder.
class MoNormalLayers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(mDir.isValid()); }

  mo::MapLayer Layer(const QString &name, int shapeType, const std::vector<Row> &rows) {
    // The files must exist before the connection looks the dataset up by name. A failed write only
    // leaves WriteShapefile, and the Valid check below then fails with the layer's name.
    WriteShapefile(mDir.filePath(name + ".shp"), shapeType, rows);
    mo::DataConnection conn;
    conn.SetDatabase(mDir.path() + "/");
    EXPECT_TRUE(conn.Connect());
    mo::MapLayer l;
    l.SetGeoDataset(conn.FindGeoDataset(name));
    l.SetName(name);
    EXPECT_TRUE(l.Valid()) << S(name);
    return l;
  }

  QTemporaryDir mDir;
  MoNormal mN;
};

// ---- the status-bar position text
// -----------------------------------------------

mo::CoordSys Projected(int code) {
  mo::ProjCoordSys p;
  EXPECT_TRUE(p.SetType(code)) << code;
  return p;
}
mo::CoordSys Geographic(int code) {
  mo::GeoCoordSys g;
  EXPECT_TRUE(g.SetType(code)) << code;
  return g;
}

TEST(MoNormalSiteInfo, TheTextFollowsTheMapsCoordinateSystem) {
  struct Case {
    const char *what;
    mo::CoordSys cs;
    Point p;
    bool simple;
    const char *text;
  };
  // Simple text rounds halves to the even neighbour: 345.5 gives 346, but 344.5 gives 344 and
  // 523456.5 gives 523456. Degrees become whole seconds: 114.274639 is 114° and 16.478 minutes, so
  // 16'29". An undefined projected system has no base to convert to and ends after Y.
  const Case cases[] = {
      {"no system, rounded half to even", {}, {345.5, 870.25}, true, "X=346,Y=870"},
      {"no system, a half rounds to the even neighbour", {}, {344.5, 871.5}, true, "X=344,Y=872"},
      {"no system, plain numbers", {}, {345.5, 870.25}, false, "X=345.5,Y=870.25"},
      // CGCS2000 3-degree Gauss-Krüger CM 114E; cs2cs gives 114.274639…,
      // 39.988029… for the point.
      {"projected: whole numbers and the degree texts of its base",
       Projected(4547),
       {523456.5, 4428236},
       true,
       "X=523456,Y=4428236,Lo=114°16'29\",La=39°59'17\""},
      {"projected on the central meridian",
       Projected(4547),
       {500000, 4428236},
       true,
       "X=500000,Y=4428236,Lo=114°0'00\",La=39°59'18\""},
      {"an undefined projected system stops after Y",
       mo::ProjCoordSys(),
       {10.5, 20},
       true,
       "X=10,Y=20"},
      {"geographic", Geographic(4326), {116.5, 40.25}, true, "Lo=116°30'00\",La=40°15'00\""},
      {"geographic, longitude 0 gives nothing behind Lo=",
       Geographic(4326),
       {0, 40.25},
       true,
       "Lo=,La=40°15'00\""},
      {"geographic, plain numbers", Geographic(4326), {116.5, 40.25}, false, "Lo=116.5,La=40.25"},
  };
  MoNormal n;
  mo::Map map;
  map.resize(200, 100);
  for (const Case &c : cases) {
    map.SetCoordinateSystem(c.cs);
    // SiteInfo takes the snap point as an optional it may fill, so each case gets its own copy.
    // Since the copy holds a point, the control position (0, 0) is not used.
    std::optional<Point> snap = c.p;
    EXPECT_EQ(S(n.SiteInfo(map, 0, 0, snap, c.simple)), c.text) << c.what;
  }
}

TEST(MoNormalSiteInfo, WithoutASnapPointTheControlPositionIsDescribedAndHandedBack) {
  MoNormal n;
  auto map = TwipMap(400, 300, false);
  map->SetExtent(Rectangle(1000, 1300, 1400, 1000));  // one map unit per pixel
  // The control takes positions in twips from its top left corner. Pixel (100, 50) is 100 units
  // right of 1000 and 50 units below 1300, which gives (1100, 1250).
  const double x = 100 * Tpp(), y = 50 * Tpp();

  std::optional<Point> snap;
  EXPECT_EQ(S(n.SiteInfo(*map, x, y, snap, true)), "X=1100,Y=1250");
  ASSERT_TRUE(snap);
  EXPECT_DOUBLE_EQ(snap->X(), 1100);
  EXPECT_DOUBLE_EQ(snap->Y(), 1250);

  // A snap point given wins over the position.
  std::optional<Point> given = Point(7, 8);
  EXPECT_EQ(S(n.SiteInfo(*map, x, y, given, true)), "X=7,Y=8");
  // The short form without a snap argument must describe the position as well.
  EXPECT_EQ(S(n.SiteInfo(*map, x, y)), "X=1100,Y=1250");
}

// ---- centring
// ----------------------------------------------------------------------

class MoNormalCentre : public MoNormalLayers {
 protected:
  void SetUp() override {
    MoNormalLayers::SetUp();
    mMap.resize(400, 200);  // 2 : 1, so extents of that shape are kept as set
    mMap.SetExtent(kStart);
  }
  // Width and height are in the same 2 : 1 ratio as the control, so this extent is taken as it is
  // and tests can compare with it exactly.
  const Rectangle kStart{0, 1000, 2000, 0};
  mo::Map mMap;
};

TEST_F(MoNormalCentre, RecordsOfLinesOrPolygonsShowTheirBoxTwiceAsLarge) {
  auto rs = Layer("patches", mo::moShapeTypePolygon,
                  {{Box(100, 100, 100, 50), "A"}, {Box(300, 120, 60, 50), "B"}})
                .Records();
  mN.CenterAtRecordset(mMap, rs);
  // The box 100..360 × 100..170 scaled by 2 about its centre (230, 135) is
  // 520 × 140, shown 520 × 260 on the 2 : 1 map.
  ExpectRect(mMap.Extent(), -30, 265, 490, 5);
  EXPECT_EQ(rs->Fields("featureid").Value().toInt(), 0) << "back on the first record";

  // From the record the cursor stands on: only B.
  mMap.SetExtent(kStart);
  // The first call put the cursor back on record 0, so one step reaches B. B measures 60 × 50
  // around (330, 145). Doubled it is 120 × 100, and the 2 : 1 map shows it as 200 × 100.
  rs->MoveNext();
  mN.CenterAtRecordset(mMap, rs);
  ExpectRect(mMap.Extent(), 230, 195, 430,
             95);  // 120 × 100, widened to 200 × 100
}

TEST_F(MoNormalCentre, RecordsOfPointsCentreTheMapAtTheSameScale) {
  auto rs = Layer("wells", mo::moShapeTypePoint,
                  {{Point(100, 100), "1"}, {Point(300, 500), "2"}, {Point(200, 900), "3"}})
                .Records();
  mN.CenterAtRecordset(mMap, rs);
  // The points spread over 100..300 × 100..900, centred on (200, 500). The size stays at the 2000
  // × 1000 of the start, so points move the map without zooming.
  ExpectRect(mMap.Extent(), 200 - 1000, 500 + 500, 200 + 1000, 500 - 500);
}

TEST_F(MoNormalCentre, ARecordWithoutAShapeOrNoRecordsLeaveTheMapAlone) {
  auto rs = Layer("gaps", mo::moShapeTypePolygon,
                  {{Box(100, 100, 100, 50), "A"}, {mo::Shape(), "null"}, {Box(0, 0, 5, 5), "C"}})
                .Records();
  // The walk stops at the null record. The box of A found by then is not used, so the map keeps
  // its extent, and the cursor is not wound back to the first record.
  mN.CenterAtRecordset(mMap, rs);
  ExpectRect(mMap.Extent(), 0, 1000, 2000, 0);
  EXPECT_EQ(rs->Fields("featureid").Value().toInt(), 1) << "left on the record without shape";

  // Two ways of having no records: a search that ran and found none, and a null recordset. The
  // ASSERT makes sure the first one is a real, empty recordset.
  auto none = Layer("empty", mo::moShapeTypePolygon, {}).SearchExpression("NAME = 'none'");
  ASSERT_TRUE(none);
  mN.CenterAtRecordset(mMap, none);
  mN.CenterAtRecordset(mMap, nullptr);
  ExpectRect(mMap.Extent(), 0, 1000, 2000, 0);
}

TEST_F(MoNormalCentre, ShapesAreShownByTheKindOfTheLastOne) {
  struct Case {
    const char *what;
    std::vector<mo::Shape> shapes;
    Rectangle expected;
  };
  // In the first row the polygon 100..200 × 100..150 is doubled to 200 × 100 about (150, 125), and
  // the far point has no say. In the second the points centre on (400, 500) and the polygon has
  // none. In the third both boxes join to 200 × 100 and are doubled about (100, 50).
  const Case cases[] = {
      {"points before a last polygon do not widen it",
       {Point(-500, -500), Box(100, 100, 100, 50)},
       {50, 175, 250, 75}},
      {"a last point centres on the points only",
       {Box(100, 100, 100, 50), Point(300, 400), Point(500, 600)},
       {400 - 1000, 500 + 500, 400 + 1000, 500 - 500}},
      {"Nothing is skipped",
       {mo::Shape(), Box(0, 0, 100, 50), mo::Shape(Box(100, 50, 100, 50))},
       {-100, 150, 300, -50}},
      {"a last Nothing decides for nothing", {Box(100, 100, 100, 50), mo::Shape()}, kStart},
      {"no shapes", {}, kStart},
      {"rectangles are not shown", {Rectangle(0, 10, 10, 0)}, kStart},
  };
  for (const Case &c : cases) {
    // Needed before every case: point cases keep the size of the extent they find, and the cases
    // that show nothing are checked against kStart.
    mMap.SetExtent(kStart);
    mN.CenterAtFeatures(mMap, c.shapes);
    SCOPED_TRACE(c.what);
    ExpectRect(mMap.Extent(), c.expected.Left(), c.expected.Top(), c.expected.Right(),
               c.expected.Bottom());
  }
}

TEST_F(MoNormalCentre, OneShapeAndOnePoint) {
  // These steps build on each other. The rectangle changes nothing, the line's 100 × 50 box sets a
  // 200 × 100 extent, and the point calls after it keep that size, so moving a step changes the
  // numbers expected later.
  mN.CenterAtFeature(mMap, Rectangle(0, 10, 10, 0));
  ExpectRect(mMap.Extent(), 0, 1000, 2000, 0);
  mN.CenterAtFeature(mMap, mo::Line(Points{{0, 0}, {100, 50}}));
  ExpectRect(mMap.Extent(), -50, 75, 150, -25);
  mN.CenterAtFeature(mMap, Point(1000, 1000));
  ExpectRect(mMap.Extent(), 900, 1050, 1100, 950);
  mN.CenterShowPoint(mMap, Point(0, 0));
  ExpectRect(mMap.Extent(), -100, 50, 100, -50);
  // Pixel (300, 50) of the 400 × 200 map showing 200 × 100 is (50, 25).
  mN.CenterShowSite(mMap, 300 * Tpp(), 50 * Tpp());
  ExpectRect(mMap.Extent(), -50, 75, 150, -25);

  // The centre is that of the bounding box, 0..10 × 0..8, hence (5, 4). The average of the
  // vertices would be about (4.67, 3.33).
  const auto c = mN.CenterPoint(Points{{0, 0}, {10, 2}, {4, 8}});
  ASSERT_TRUE(c);
  EXPECT_DOUBLE_EQ(c->X(), 5);
  EXPECT_DOUBLE_EQ(c->Y(), 4);
  EXPECT_FALSE(mN.CenterPoint(Points()));
}

// ---- scale
// ---------------------------------------------------------------------------

TEST(MoNormalScale, TheScaleKeepsItsFirstTwoDigitsAndCutsTheRest) {
  // raw = extent width × 39.37 ÷ (control width in twips ÷ 1440).
  struct Case {
    double raw;
    double scale;
  };
  // The value is first rounded to a whole number and then cut after two digits. So 98765 becomes
  // 98000, not 99000, while 99999.8 rounds to 100000 first and stays there. Values of two digits
  // keep them both, as 56 does.
  const Case cases[] = {
      {3937, 3900}, {98.425, 98}, {99999.8, 100000}, {12345, 12000}, {98765, 98000},
      {1049, 1000}, {950, 950},   {56, 56},          {12.4, 12},     {2147483000, 2100000000}};
  MoNormal n;
  mo::Map map;
  map.resize(960, 480);
  const double inches = map.WidthTwips() / 1440;
  for (const Case &c : cases) {
    // The scale formula solved for the width, so that each case gets exactly the raw value it
    // names.
    const double w = c.raw * inches / 39.37;
    map.SetExtent(Rectangle(0, w * 0.1, w, 0));  // the height is widened, the width kept
    EXPECT_EQ(n.GetScale(map), c.scale) << c.raw;
  }

  // The raw scale no longer fits a 32-bit integer. The expected answer is 0, the same as for a map
  // that shows nothing, so callers can't tell the two apart.
  map.SetExtent(Rectangle(0, 1, 1e12, 0));  // beyond 32 bits
  EXPECT_EQ(n.GetScale(map), 0);
  mo::Map empty;
  empty.resize(100, 100);
  EXPECT_EQ(n.GetScale(empty), 0) << "nothing shown";
}

// ---- furniture as drawn
// -------------------------------------------------------------

class MoNormalFurniture : public ::testing::Test {
 protected:
  void SetUp() override {
    mMap = TwipMap(480, 384, true);
    mMap->SetBackColor(0x00FF00);  // green, to see white
  }
  // Turns a position in twips from the top left corner into a pixel. The fraction is cut off, so
  // sample points should lie well inside the area they test.
  QRgb At(const QImage &image, double xTwips, double yTwips) const {
    return image.pixel(int(xTwips / Tpp()), int(yTwips / Tpp()));
  }
  std::unique_ptr<mo::Map> mMap;
  MoNormal mN;
};

TEST_F(MoNormalFurniture, TheNorthArrowIsBlackLeftAndWhiteRightBelowItsN) {
  const QImage image = Render(*mMap, [&] { mN.DrawCompass(*mMap); });
  // The arrow hangs from the right edge, so all positions are measured back from the width and
  // hold for a map of another size.
  const double w = mMap->WidthTwips();
  // Inside each half, near its centroid (450 and 350 twips left of the
  // right edge, 733 below the top).
  EXPECT_EQ(QColor(At(image, w - 450, 733)), QColor(Qt::black));
  EXPECT_EQ(QColor(At(image, w - 350, 733)), QColor(Qt::white));
  // Outside the arrow, beside it and below it.
  EXPECT_EQ(QColor(At(image, w - 150, 733)), QColor(Qt::green));
  EXPECT_EQ(QColor(At(image, w - 400, 1100)), QColor(Qt::green));
  // "N" stands above the tip, centred on it.
  const int tipX = int((w - 400) / Tpp()), tipY = int(400 / Tpp());
  // Only the rows above the tip are searched. The black left half of the arrow starts at the tip
  // and would otherwise be taken into the box of the letter.
  const QRect n = DarkBox(image, QRect(0, 0, image.width(), tipY - 1));
  ASSERT_FALSE(n.isNull());
  EXPECT_NEAR(n.center().x(), tipX, 2);
  EXPECT_LE(n.bottom(), tipY);
  EXPECT_GE(n.top(), tipY - 20);
}

TEST_F(MoNormalFurniture, CornerTextsAndTheScaleStandInTheirCorners) {
  // On white only the drawn text is dark, so the box found below is the box of the text.
  mMap->SetBackColor(0xFFFFFF);
  const int W = mMap->width(), H = mMap->height();
  struct Case {
    const char *what;
    std::function<void()> draw;
    // Receives the box of all dark pixels of the image, in pixels from the top left corner. The
    // margins leave a few pixels for the font's own spacing.
    std::function<void(const QRect &)> check;
  };
  const Case cases[] = {
      {"right top", [&] { mN.DrawTextAtRightTop(*mMap, "Page 1"); },
       [&](const QRect &b) {
         EXPECT_GE(b.right(), W - 4);
         EXPECT_LE(b.top(), 5);
       }},
      {"right bottom", [&] { mN.DrawTextAtRightBottom(*mMap, "Page 1"); },
       [&](const QRect &b) {
         EXPECT_GE(b.right(), W - 4);
         EXPECT_GE(b.bottom(), H - 6);
       }},
      {"scale", [&] { mN.DrawScale(*mMap); },
       [&](const QRect &b) {
         EXPECT_GE(b.right(), W - 4);
         EXPECT_GE(b.bottom(), H - 6);
         EXPECT_LT(b.left(), W - 60) << "the whole 比例尺 text";
       }},
      {"centre bottom, 50 twips up", [&] { mN.DrawTextAtCenterBottom(*mMap, "1:5000"); },
       [&](const QRect &b) {
         EXPECT_NEAR(b.center().x(), W / 2.0, 2);
         EXPECT_LE(b.bottom(), H - 50 / Tpp() + 1);
         EXPECT_GE(b.bottom(), H - 50 / Tpp() - 6);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The whole image is searched, so a stray mark anywhere else stretches the box and fails the
    // height or corner checks.
    const QRect box = DarkBox(Render(*mMap, c.draw));
    ASSERT_FALSE(box.isNull());
    EXPECT_LT(box.height(), 20) << "one line of small text";
    c.check(box);
  }
}

// ---- the vertex walk
// -------------------------------------------------------------------

Points Row3(double spacing) { return Points{{0, 0}, {spacing, 0}, {2 * spacing, 0}}; }

// The vertices are spread evenly on a circle, and the first is not repeated at the end. With 250
// vertices and a radius of 1e6 neighbours are about 25000 apart, so a tolerance of 1 never drops
// one.
Points Ring(int n, double radius) {
  Points p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    p.Add(Point(radius * std::cos(a), radius * std::sin(a)));
  }
  return p;
}

TEST(MoNormalVertexWalk, AtMostAHundredVerticesTakePart) {
  // The stride is the count divided by 100, rounded up, and at least 1. Zero vertices must also
  // give 1, so that a walk stepping by it always moves on.
  const std::pair<int, int> strides[] = {{0, 1},   {1, 1},   {100, 1}, {101, 2},
                                         {200, 2}, {201, 3}, {250, 3}, {100000, 1000}};
  for (auto [n, s] : strides) EXPECT_EQ(MoNormal::VertexStride(n), s) << n;

  // 250 vertices far apart: every third one, 84 in all, numbered.
  const std::vector<int> numbered = MoNormal::NumberedVertices(mo::Polygon(Ring(250, 1e6)), 1);
  // Indices 0, 3, ..., 249 make 84. They count from 0 here, while the lines of ThinningFeature
  // count from 1.
  ASSERT_EQ(numbered.size(), 84u);
  for (size_t k = 0; k < numbered.size(); ++k) EXPECT_EQ(numbered[k], int(3 * k));
}

TEST(MoNormalVertexWalk, OnlyNumberedVerticesStrictlyCloserThanTheToleranceSuppress) {
  struct Case {
    const char *what;
    double spacing;
    double tolerance;
    std::vector<int> numbered;
  };
  // The vertices lie at 0, one spacing and two spacings. At 200 the second is within 300 of the
  // first and goes; the third is 400 from the first and stays, although it is only 200 from the
  // dropped one. At 100 both lie within 300 of the first.
  const Case cases[] = {
      {"the second is too close to the first, the third is not", 200, 300, {0, 2}},
      {"further apart than the tolerance", 350, 300, {0, 1, 2}},
      {"exactly the tolerance apart does not suppress", 300, 300, {0, 1, 2}},
      {"all within the tolerance of the first", 100, 300, {0}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MoNormal::NumberedVertices(mo::Line(Row3(c.spacing)), c.tolerance), c.numbered)
        << c.what;
}

TEST(MoNormalVertexWalk, PartsAreNumberedInOneRunAndPointSetsToo) {
  mo::Polygon twoParts;
  twoParts.Parts().Add(Points{{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  twoParts.Parts().Add(Points{{500, 500}, {500, 600}, {600, 600}});
  EXPECT_EQ(MoNormal::NumberedVertices(twoParts, 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  // Stride across parts: 150 + 60 vertices, every third of the combined list.
  mo::Line line;
  // Together there are 210 vertices, so the stride is 3 and 70 are numbered. Index 150 is a
  // multiple of 3 and comes at place 50. Strides taken for each part alone would be 2 and 1 and
  // would give 75 + 60 numbers.
  line.Parts().Add(Ring(150, 1e6));
  line.Parts().Add(Ring(60, 1e3));
  const std::vector<int> n = MoNormal::NumberedVertices(line, 1);
  ASSERT_EQ(n.size(), 70u);
  EXPECT_EQ(n[50], 150);  // the first vertex of the second part
  EXPECT_EQ(MoNormal::NumberedVertices(Row3(200), 300), (std::vector<int>{0, 2}));
  // A single point and a rectangle have no vertices to number, whatever the tolerance.
  EXPECT_TRUE(MoNormal::NumberedVertices(Point(1, 1), 300).empty());
  EXPECT_TRUE(MoNormal::NumberedVertices(Rectangle(0, 1, 1, 0), 300).empty());
}

// A ring as a layer stores it repeats its first vertex: the walk counts each
// corner once, so the numbers of a second ring follow the first one's
// corners and the stride counts corners (100 corners, 101 stored: all).
TEST(MoNormalVertexWalk, ARingsClosingVertexIsNoVertexOfItsOwn) {
  const auto closed = [](Points ring) {
    ring.Add(ring.Item(0));
    return ring;
  };
  mo::Polygon twoRings;
  twoRings.Parts().Add(closed(Points{{0, 0}, {0, 100}, {100, 100}, {100, 0}}));
  twoRings.Parts().Add(closed(Points{{500, 500}, {500, 600}, {600, 600}}));
  EXPECT_EQ(MoNormal::NumberedVertices(twoRings, 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  // If the repeated vertex counted, 101 vertices would need a stride of 2 and only 51 would be
  // numbered. Leaving it out gives 100 with stride 1, ending at index 99.
  const std::vector<int> hundred = MoNormal::NumberedVertices(mo::Polygon(closed(Ring(100, 1e6))), 1);
  ASSERT_EQ(hundred.size(), 100u);
  EXPECT_EQ(hundred.back(), 99);
  // A line that comes back to its start keeps its last point.
  EXPECT_EQ(MoNormal::NumberedVertices(mo::Line(closed(Row3(500))), 0).size(), 4u);
}

// ---- drawing features
// ---------------------------------------------------------------------

TEST(MoNormalDrawFeature, MissingSymbolsGetTheDefaultsOfTheKind) {
  struct Case {
    const char *what;
    mo::Shape shape;
    bool label;
    // Whether each symbol must be filled after the call. The text symbol depends on the labels
    // flag and on the kind of shape: a single point gets none even when labels are asked for.
    bool feature, point, text;
    int type, style, size, color, outline;
  };
  const Case cases[] = {
      {"polygon", Box(0, 0, 10, 10), true, true, true, true, mo::moFillSymbol, mo::moLightGrayFill,
       1, 255, 16711680},
      {"line", mo::Line(Row3(5)), false, true, true, false, mo::moLineSymbol, mo::moSolidLine, 1,
       65280, -1},
      {"point set", mo::Shape(Row3(5)), true, true, false, true, mo::moPointSymbol,
       mo::moCircleMarker, 3, 255, 65280},
      {"single point, labels asked: no text symbol", Point(1, 1), true, true, false, false,
       mo::moPointSymbol, mo::moCircleMarker, 3, 255, 65280},
      {"rectangle: nothing", Rectangle(0, 1, 1, 0), true, false, false, false, 0, 0, 0, 0, 0},
      {"Nothing: nothing", mo::Shape(), true, false, false, false, 0, 0, 0, 0, 0},
  };
  MoNormal n;
  mo::Map map;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // All three start empty in each case, so that a value found afterwards was put there by
    // DrawFeature. One left from an earlier case would count as passed in and be kept.
    std::optional<mo::Symbol> feature, point;
    std::optional<mo::TextSymbol> text;
    n.DrawFeature(map, c.shape, feature, point, text, false, c.label, 300);
    ASSERT_EQ(feature.has_value(), c.feature);
    EXPECT_EQ(point.has_value(), c.point);
    ASSERT_EQ(text.has_value(), c.text);
    if (feature) {
      EXPECT_EQ(feature->SymbolType(), c.type);
      EXPECT_EQ(feature->Style(), c.style);
      EXPECT_EQ(feature->Size(), c.size);
      EXPECT_EQ(feature->Color(), c.color);
      // An outline of -1 in the table means it is not checked, which only the line case uses.
      if (c.outline >= 0) {
        EXPECT_EQ(feature->OutlineColor(), c.outline);
      }
    }
    if (point) {
      EXPECT_EQ(point->SymbolType(), mo::moPointSymbol);
      EXPECT_EQ(point->Size(), 3);
      EXPECT_EQ(point->Color(), 255);
      EXPECT_EQ(point->OutlineColor(), 65280);
    }
    if (text) {
      EXPECT_EQ(text->Color(), 0);
      EXPECT_EQ(text->Font().pointSize(), 7);
      EXPECT_TRUE(text->Font().bold());
      EXPECT_EQ(text->HorizontalAlignment(), mo::moAlignLeft);
      EXPECT_EQ(text->VerticalAlignment(), mo::moAlignBottom);
    }
  }

  // Symbols passed in are used and kept.
  std::optional<mo::Symbol> mine = mo::Symbol(), point;
  // A colour that none of the defaults has, so a replaced symbol would be noticed.
  mine->SetColor(12345);
  std::optional<mo::TextSymbol> text;
  n.DrawFeature(map, Box(0, 0, 1, 1), mine, point, text, true, false, 300);
  EXPECT_EQ(mine->Color(), 12345);
  EXPECT_FALSE(text) << "no labels asked";
}

// Vertices 200 map units apart; whether each carries a number at a zoom
// where they are `twips` apart on the screen.
std::vector<bool> NumbersShown(double twips) {
  auto map = TwipMap(400, 300, true);
  map->SetBackColor(0xFFFFFF);
  // At 200 twips k is 1, and at 350 it is about 0.57, a closer zoom. Both sides of the extent are
  // scaled by k, which keeps its proportions equal to the control's.
  const double k = 200 / twips;  // map units per twip
  map->SetExtent(Rectangle(0, map->HeightTwips() * k, map->WidthTwips() * k, 0));
  const mo::Line line(Points{{1000, 1000}, {1200, 1000}, {1400, 1000}});
  MoNormal n;
  const QImage image = Render(*map, [&] { n.DrawFeature(*map, line, false, true, 300); });
  std::vector<bool> shown;
  for (const Point &v : line.Parts().Item(0).Vertices()) {
    // Map units go back to pixels by dividing by k and then by the twips of a pixel. The y value
    // is taken from the height because the map counts upwards and the image downwards.
    const int px = int(v.X() / k / Tpp()), py = int(map->height() - v.Y() / k / Tpp());
    // Looks in a box of 8 × 12 pixels up and right of the vertex, where text aligned left and
    // bottom stands. It ends one row above the vertex, so the line through the vertices is not
    // inside it.
    shown.push_back(!DarkBox(image, QRect(px, py - 12, 8, 12)).isNull());
  }
  return shown;
}

TEST(MoNormalDrawFeature, NumbersThinOutByScreenDistanceAtThePresentZoom) {
  // The tolerance is 300 twips on the screen both times, though the vertices are always 200 map
  // units apart. At 200 twips the middle number goes and the last, 400 from the first, stays. At
  // 350 none is too close.
  EXPECT_EQ(NumbersShown(200), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(NumbersShown(350), (std::vector<bool>{true, true, true}));
}

TEST(MoNormalDrawFeature, ASetOfShapesTakesTheKindOfItsLastShape) {
  MoNormal n;
  auto map = TwipMap(400, 300, true);
  map->SetBackColor(0xFFFFFF);
  const double u = Tpp();  // map units per pixel
  const mo::Polygon square = Box(50 * u, 50 * u, 100 * u, 100 * u);
  const mo::Line across(Points{{200 * u, 100 * u}, {350 * u, 100 * u}});

  std::optional<mo::Symbol> feature, point;
  // The trailing Nothing does not decide the kind here: the square before it does. That differs
  // from CenterAtFeatures, where a last Nothing means that nothing is shown.
  QImage image = Render(*map, [&] {
    n.DrawFeatures(*map, {across, square, mo::Shape()}, feature, point, false, false);
  });
  ASSERT_TRUE(feature);
  EXPECT_EQ(feature->SymbolType(), mo::moFillSymbol) << "polygons: the last shape";
  EXPECT_TRUE(point);
  // Nothing at all where the line would be.
  const int lineY = map->height() - 100;
  for (int x = 200; x <= 350; ++x)
    ASSERT_EQ(QColor(image.pixel(x, lineY)), QColor(Qt::white)) << "the line is skipped, x " << x;
  const QRect drawn = DarkBox(image);  // the blue outline
  ASSERT_FALSE(drawn.isNull());
  EXPECT_NEAR(drawn.left(), 50, 2);
  EXPECT_NEAR(drawn.right(), 150, 2);

  // The call above filled both symbols. Without the reset the check for an empty feature symbol
  // below would see the old one.
  feature.reset();
  point.reset();
  image = Render(*map, [&] {
    // A point set drawn alone by DrawFeature gets a marker symbol. As the last of a set of shapes
    // it draws nothing and leaves the symbol empty, and the square before it is not drawn either.
    n.DrawFeatures(*map, {square, mo::Shape(Points{{1, 1}})}, feature, point, true, true);
  });
  EXPECT_FALSE(feature) << "a last point set draws nothing";
  EXPECT_TRUE(DarkBox(image).isNull());
}

// ---- selections and labels
// ---------------------------------------------------------------

TEST_F(MoNormalLayers, ASelectionIsDrawnWithTheSymbolAndAFailedSearchSaysWhy) {
  auto map = TwipMap(400, 300, true);
  const double u = Tpp();
  mo::MapLayer patches =
      Layer("patches", mo::moShapeTypePolygon,
            {{Box(0, 0, 100 * u, 100 * u), "A"}, {Box(200 * u, 0, 100 * u, 100 * u), "B"}});
  ASSERT_TRUE(map->Layers().Add(patches));
  // Set after the layer is added, so that the pixels read below are certain to count from map
  // position (0, 0) at the lower left.
  map->SetExtent(Rectangle(0, map->HeightTwips(), map->WidthTwips(), 0));
  std::optional<mo::Symbol> blue = mo::Symbol();
  blue->SetSymbolType(mo::moFillSymbol);
  blue->SetStyle(mo::moSolidFill);
  // Colours are numbers with blue in the high byte and red in the low one, so 0xFF0000 is blue, as
  // the pixel check confirms.
  blue->SetColor(0xFF0000);
  const QImage image = Render(*map, [&] { mN.DrawSelect(*map, 0, "NAME = 'A'", blue); });
  // The image is 300 pixels high, so row 250 is 50 pixels above the lower edge. Column 50 falls in
  // the middle of A and column 250 in the middle of B, which the search does not select.
  EXPECT_EQ(QColor(image.pixel(50, 250)), QColor(Qt::blue));
  EXPECT_NE(QColor(image.pixel(250, 250)), QColor(Qt::blue));

  testing_support::ScriptedResponder boxes;
  std::optional<mo::Symbol> symbol;
  // An index out of range, on either side, returns before the search. No message appears and the
  // symbol stays empty, unlike the search below that runs and finds no record.
  mN.DrawSelect(*map, 1, "NAME = 'A'", symbol);  // index = number of layers
  mN.DrawSelect(*map, -1, "NAME = 'A'", symbol);
  EXPECT_FALSE(symbol);
  mN.DrawSelect(*map, 0, "NAME = 'none'", symbol);
  EXPECT_TRUE(symbol) << "a default symbol once the search ran";
  EXPECT_TRUE(boxes.Prompts().empty());

  // One answer for each of the two searches that fail: the first expression is incomplete, the
  // second names a field the table lacks. The checks before this line show that no box had
  // appeared until then.
  boxes.Msg(vb::vbOK).Msg(vb::vbOK);
  mN.DrawSelect(*map, 0, "NAME = ", symbol);
  mN.DrawSelect(*map, 0, "NOSUCH = 1", symbol);
  ASSERT_EQ(boxes.Prompts().size(), 2u);
  for (const auto &p : boxes.Prompts()) {
    EXPECT_EQ(S(p.title), "错误信息");
    // The value may combine several flags, so only the critical icon's bits are compared.
    EXPECT_EQ(p.buttons & vb::vbCritical, vb::vbCritical);
    EXPECT_FALSE(p.prompt.isEmpty());
  }
  EXPECT_TRUE(boxes.Prompts()[1].prompt.contains("NOSUCH", Qt::CaseInsensitive))
      << S(boxes.Prompts()[1].prompt);
}

TEST(MoNormalLabels, TheLabelRendererCopiesTheFontAndTheHeightOnlyWhenPositive) {
  MoNormal n;
  mo::MapLayer layer;
  QFont font("Noto Sans CJK SC", 14);
  font.setItalic(true);
  font.setUnderline(true);
  font.setWeight(QFont::Bold);
  // One layer is used for all three heights, with the positive one last, so a height of 25 can't
  // linger into the cases that expect 0.
  for (int height : {-1, 0, 25}) {
    n.DrawLayerLabel(layer, "NAME", font, 255, 30, true, height);
    auto r = std::dynamic_pointer_cast<mo::LabelRenderer>(layer.Renderer());
    ASSERT_TRUE(r);
    EXPECT_EQ(S(r->Field()), "NAME");
    EXPECT_TRUE(r->AllowDuplicates());
    const mo::TextSymbol &t = r->Symbol(0);
    EXPECT_EQ(t.Color(), 255);
    EXPECT_EQ(t.Rotation(), 30);
    EXPECT_EQ(t.Font().pointSize(), 14);
    EXPECT_EQ(t.Font().family(), font.family());
    EXPECT_TRUE(t.Font().italic());
    EXPECT_TRUE(t.Font().underline());
    EXPECT_TRUE(t.Font().bold());
    EXPECT_EQ(t.Height(), height > 0 ? height : 0) << height;
  }
  // The colour 255 and the permission for duplicates are passed but not taken over: with an empty
  // field the layer gets a renderer in its default state. It also replaces the one set in the
  // loop.
  n.DrawLayerLabel(layer, "", font, 255, 30, true, 25);
  auto empty = std::dynamic_pointer_cast<mo::LabelRenderer>(layer.Renderer());
  ASSERT_TRUE(empty) << "an empty field gives an empty label renderer";
  EXPECT_TRUE(empty->Field().isEmpty());
  EXPECT_FALSE(empty->AllowDuplicates());
  EXPECT_EQ(empty->Symbol(0).Color(), mo::TextSymbol().Color());

  n.ClearLayerLabel(layer);
  EXPECT_FALSE(layer.Renderer());
  n.DrawLayerLabel(mo::Layer(), "NAME", font, 0, 0, false,
                   1);  // Nothing: no effect
}

TEST(MoNormalLabels, TheLabelPlacerTakesTheFontAndAnyHeightButMinusOne) {
  MoNormal n;
  mo::MapLayer layer;
  QFont font("Noto Serif CJK SC", 11);
  font.setStrikeOut(true);
  // Here only -1 means "leave the height alone", while DrawLayerLabel ignores 0 and every negative
  // value. The symbol reads 0 for both -1 and 0, since its untouched height is 0.
  for (int height : {-1, 0, 40}) {
    n.DrawLayerLabel2(layer, "NAME", font, 65280, 0, true, height);
    auto p = std::dynamic_pointer_cast<mo::LabelPlacer>(layer.Renderer());
    ASSERT_TRUE(p);
    EXPECT_EQ(S(p->Field()), "NAME");
    EXPECT_TRUE(p->AllowDuplicates());
    // Compares the fonts as a whole, so the strike-out set above has to arrive as well, not only
    // family and size.
    EXPECT_EQ(p->DefaultSymbol().Font(), font);
    EXPECT_EQ(p->DefaultSymbol().Color(), 65280);
    EXPECT_EQ(p->DefaultSymbol().Height(), height == -1 ? 0 : height) << height;
  }
  // The loop left a label placer on the layer, so the null renderer shows that it was taken away.
  // DrawLayerLabel differs: it leaves an empty label renderer in this case.
  n.DrawLayerLabel2(layer, "", font, 0, 0, true, 10);
  EXPECT_FALSE(layer.Renderer()) << "an empty field removes the renderer";
}

}  // namespace
