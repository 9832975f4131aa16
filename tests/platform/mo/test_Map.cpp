// The map widget: draw events in their order, drawing only inside them,
// twips and the extent, mouse and key events, tracking gestures driven by
// real mouse events, exports that leave the map as it was, and a window
// that is zoomed and panned by hand.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/mo/DataConnection.h"
#include "platform/mo/Map.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/vb/Screen.h"

using namespace mo;

namespace {

// One row becomes one shape and one table record, with name as the record's NAME value.
struct Row {
  Shape shape;
  QString name;
};

// Writes a shapefile of one text field NAME.
void WriteShapefile(const QString& path, int shapeType, const std::vector<Row>& rows) {
  // A failed ASSERT here ends just this function, so the caller runs on. gtest still records a
  // fatal failure, which skips the test body when the call came from SetUp.
  TableDesc desc;
  desc.SetFieldCount(1);
  desc.SetFieldName(0, "NAME");
  desc.SetFieldType(0, moString);
  desc.SetFieldLength(0, 20);
  auto table = shp::MakeTable(desc);
  ASSERT_TRUE(table);
  shp::FileSet set;
  set.shapeType = shapeType;
  set.table = *table;
  for (const Row& r : rows) {
    auto g = shp::FromShape(r.shape, shapeType);
    ASSERT_TRUE(g);
    set.shapes.push_back(*g);
    // The record is appended in the same turn as its shape, so record i belongs to shape i.
    // Skipping one of the two would shift the names of the rows after it.
    QByteArray rec = set.table.BlankRecord();
    ASSERT_TRUE(shp::Encode(set.table, 0, r.name, rec.data()));
    set.table.records += rec;
  }
  QString error;
  ASSERT_TRUE(shp::Write(path, set, &error)) << error.toStdString();
}

// (x, y) is the lower left corner, as map y grows upwards. The ring runs up, right and down, which
// is clockwise, the direction of an outer ring in a shapefile. The first point is not repeated at
// the end.
Polygon Square(double x, double y, double size) {
  return Polygon(Points{{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}});
}

// The colour has red in its low byte: 255 is red, 0x00FF00 green and 0xFF0000 blue. Without an
// outline the shape shows the fill colour alone, so a test can compare single pixels.
Symbol Fill(int bgr) {
  Symbol s;
  s.SetSymbolType(moFillSymbol);
  s.SetStyle(moSolidFill);
  s.SetColor(bgr);
  s.SetOutline(false);
  return s;
}

// Handling one event may post another, such as a paint after a layout change. Three rounds let
// such follow-up work run before a test reads its log or the screen.
void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// The order is left, top, right, bottom, with top the larger y in map units. A rectangle of no
// size passes the first check, since IsEmpty is a different state from zero width. When that check
// fails, the helper returns and the calling test goes on.
void ExpectRect(const Rectangle& r, double l, double t, double rt, double b, double tol = 1e-9) {
  ASSERT_FALSE(r.IsEmpty());
  EXPECT_NEAR(r.Left(), l, tol);
  EXPECT_NEAR(r.Top(), t, tol);
  EXPECT_NEAR(r.Right(), rt, tol);
  EXPECT_NEAR(r.Bottom(), b, tol);
}

// Six patches 200 × 200 in a grid of 3 × 2 (x 0–600, y 0–400) and a road
// across them, in a temporary folder.
class MapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    std::vector<Row> patches;
    const char* names[] = {"A1", "B1", "C1", "A2", "林区", "C2"};
    // i % 3 is the column and i / 3 the row, counted from the bottom. For i = 4 that is column 1,
    // row 1, so 林区 starts at (200, 200) and is the middle patch of the upper row.
    for (int i = 0; i < 6; ++i)
      patches.push_back(
          {Square((i % 3) * 200.0, (i / 3) * 200.0, 200), QString::fromUtf8(names[i])});
    WriteShapefile(mDir.filePath("patches.shp"), moShapeTypePolygon, patches);
    WriteShapefile(mDir.filePath("roads.shp"), moShapeTypeLine,
                   {{Line(Points{{0, 0}, {600, 400}}), "R1"}});
    mConn.SetDatabase(mDir.path() + "/");
    ASSERT_TRUE(mConn.Connect());
  }

  // Builds a new layer on each call, so two calls with one name give two separate layer objects.
  // The name set here is the one the layer list is later searched by.
  MapLayer Layer(const QString& name) {
    MapLayer l;
    l.SetGeoDataset(mConn.FindGeoDataset(name));
    l.SetName(name);
    l.SetTag(mDir.path() + "/");
    return l;
  }

  // A shown map of 400 × 300 pixels.
  std::unique_ptr<Map> ShownMap() {
    // The tests count on exactly 400 × 300 pixels for their coordinates. The wait makes sure that
    // the window is on screen before a test counts draw events. It is checked with EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    auto m = std::make_unique<Map>();
    m->resize(400, 300);
    m->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m.get()));
    return m;
  }

  // Map units equal to pixels: x = px, y = 300 - py.
  static void PixelExtent(Map& m) { m.SetExtent(Rectangle(0, 300, 400, 0)); }

  // Symbol 0 a red and 1 a blue circle of 8 points, without outline.
  static void RedAndBlueMarkers(TrackingLayer& t) {
    // The count comes first, so that symbols 0 and 1 exist when references to them are taken
    // below.
    t.SetSymbolCount(2);
    for (int i : {0, 1}) {
      Symbol& s = t.Symbol(i);
      s.SetSymbolType(moPointSymbol);
      s.SetStyle(0);
      s.SetSize(8);
      s.SetOutline(false);
      s.SetColor(i == 0 ? 255 : 0xFF0000);
    }
  }

  // Declared before the connection, so it is destroyed after it: the connection is gone by the
  // time the folder and its shapefiles are deleted.
  QTemporaryDir mDir;
  DataConnection mConn;
};

// --- draw events ---------------------------------------------------------

struct EventLog {
  // Events as short texts in the order they arrived. The lambdas below hold a pointer to this log
  // and stay connected as long as the map lives, so the log must still exist whenever the map
  // raises a draw event.
  std::vector<QString> items;
  void Listen(Map& m) {
    QObject::connect(&m, &Map::BeforeLayerDraw, [this](int i, QPainter* p) {
      // A null painter adds " null" to the text, so a comparison with "before 0" also proves that
      // the listener was handed something to draw on.
      items.push_back(QStringLiteral("before %1%2").arg(i).arg(p ? "" : " null"));
    });
    QObject::connect(&m, &Map::AfterLayerDraw, [this](int i, bool canceled, QPainter*) {
      items.push_back(QStringLiteral("after %1%2").arg(i).arg(canceled ? " canceled" : ""));
    });
    QObject::connect(&m, &Map::BeforeTrackingLayerDraw,
                     [this](QPainter*) { items.push_back("before tracking"); });
    QObject::connect(&m, &Map::AfterTrackingLayerDraw,
                     [this](QPainter*) { items.push_back("after tracking"); });
  }
  // Empties the log as it returns it, so each check sees just the events since the one before.
  std::vector<QString> Take() { return std::exchange(items, {}); }
};

// For a map of two layers. Index 0 is the top layer, so index 1 is drawn first and gets covered by
// what comes after it.
const std::vector<QString> kFullRedraw = {"before 1", "after 1",         "before 0",
                                          "after 0",  "before tracking", "after tracking"};
const std::vector<QString> kTrackingOnly = {"before tracking", "after tracking"};

TEST_F(MapTest, AFullRedrawDrawsFromTheLastLayerUpThenTheTrackingLayer) {
  auto map = ShownMap();
  ASSERT_TRUE(map->Layers().Add(Layer("patches")));
  ASSERT_TRUE(map->Layers().Add(Layer("roads")));
  // Uses up the paints caused by showing the map and adding layers. Left pending, they would end
  // up in the log that starts below.
  Settle();
  EventLog log;
  log.Listen(*map);

  map->Refresh();
  EXPECT_EQ(log.Take(), kFullRedraw)
      << "Refresh draws at once, every layer, then the tracking layer";

  // Read without Settle, so this call has to draw before it returns. The changes further down,
  // such as AddEvent, are followed by Settle because their redraw may come later from the event
  // loop.
  map->TrackingLayer().Refresh(true);
  EXPECT_EQ(log.Take(), kTrackingOnly);

  map->TrackingLayer().AddEvent(Point(10, 10), 0);
  Settle();
  EXPECT_EQ(log.Take(), kTrackingOnly) << "a new event redraws the tracking layer only";

  map->SetExtent(Rectangle(0, 100, 100, 0));
  Settle();
  EXPECT_EQ(log.Take(), kFullRedraw);

  map->resize(300, 300);
  Settle();
  EXPECT_EQ(log.Take(), kFullRedraw) << "a resize draws the layers again";

  map->Layers().Item(0).SetVisible(false);
  map->Refresh();
  EXPECT_EQ(log.Take(), kFullRedraw) << "hidden layers still raise their events";
}

TEST_F(MapTest, AHiddenMapOnlyHostsLayersUntilItIsExported) {
  // This map is never shown. The three steps that would draw a visible map (adding a layer,
  // Refresh and a tracking refresh) must leave the log empty, even after pending events have run.
  Map map;
  map.resize(200, 100);
  EventLog log;
  log.Listen(map);
  ASSERT_TRUE(map.Layers().Add(Layer("patches")));
  map.Refresh();
  map.TrackingLayer().Refresh(true);
  Settle();
  EXPECT_TRUE(log.Take().empty());

  const QString png = mDir.filePath("hidden.png");
  // The export draws the layers itself, with the same events as a screen redraw. At scale 1.0 the
  // picture has the widget's own size, 200 × 100.
  ASSERT_TRUE(map.ExportMap(moExportPNG, png, 1.0));
  EXPECT_EQ(log.Take(),
            (std::vector<QString>{"before 0", "after 0", "before tracking", "after tracking"}));
  EXPECT_EQ(QImage(png).size(), QSize(200, 100));
}

TEST_F(MapTest, ListenersAreCalledInTheOrderTheyConnected) {
  auto map = ShownMap();
  std::vector<int> calls;
  for (int i = 1; i <= 3; ++i) {
    QObject::connect(map.get(), &Map::AfterTrackingLayerDraw,
                     [&calls, i](QPainter*) { calls.push_back(i); });
    // The factor 10 tells the two signals apart in one list: draw listeners add 1, 2, 3 and mouse
    // listeners 10, 20, 30.
    QObject::connect(map.get(), &Map::MouseDown,
                     [&calls, i](int, int, double, double) { calls.push_back(10 * i); });
  }
  map->TrackingLayer().Refresh(true);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  // Drops the draw calls, so the next comparison would also show an unexpected tracking redraw
  // caused by the press.
  calls.clear();
  QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(calls, (std::vector<int>{10, 20, 30}));
}

// --- drawing inside events -----------------------------------------------

TEST_F(MapTest, DrawShapeDrawsOnlyInsideTheDrawEventsAndTrackingDrawingStaysOffTheLayers) {
  auto map = ShownMap();
  ASSERT_TRUE(map->Layers().Add(Layer("patches")));
  map->SetBackColor(0xFFFFFF);
  // With one map unit per pixel, the rectangle from (10, 290) to (60, 240) covers pixels 10 to 60
  // both across and down, because py = 300 - y. Its centre is the pixel (35, 35) tested below. The
  // other two rectangles are centred at x 125 and 225.
  PixelExtent(*map);
  // Red in the after-layer event, blue in the after-tracking event.
  QObject::connect(map.get(), &Map::AfterLayerDraw, [&](int, bool, QPainter*) {
    map->DrawShape(Rectangle(10, 290, 60, 240), Fill(255));
  });
  QObject::connect(map.get(), &Map::AfterTrackingLayerDraw, [&](QPainter*) {
    map->DrawShape(Rectangle(100, 290, 150, 240), Fill(0xFF0000));
  });
  map->Refresh();
  // Outside any event: nothing to draw on.
  map->DrawShape(Rectangle(200, 290, 250, 240), Fill(0x00FF00));
  map->DrawText("x", Point(225, 265), TextSymbol());

  // LayersImage holds the layers with what was drawn in their events, while grab gives the
  // finished widget. Comparing both shows on which of the two a drawing landed. RGB32 has no
  // transparency, so a pixel can equal a plain QColor.
  const QImage layers = map->LayersImage().convertToFormat(QImage::Format_RGB32);
  const QImage shown = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint red(35, 35), blue(125, 35), green(225, 35);
  EXPECT_EQ(layers.pixelColor(red), QColor(Qt::red));
  EXPECT_NE(layers.pixelColor(blue), QColor(Qt::blue)) << "tracking drawing is not cached";
  EXPECT_EQ(shown.pixelColor(red), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(blue), QColor(Qt::blue));
  EXPECT_NE(shown.pixelColor(green), QColor(Qt::green));
}

// The tracking layer's events draw in their order: a marker drawn again on a
// pixel that a marker of another symbol covered since comes out on top, and
// a second marker of one symbol on its pixel changes nothing.
TEST_F(MapTest, TrackingEventsDrawInTheirOrderAcrossSymbols) {
  auto map = ShownMap();
  ASSERT_TRUE(map->Layers().Add(Layer("patches")));
  map->SetBackColor(0xFFFFFF);
  PixelExtent(*map);
  TrackingLayer& t = map->TrackingLayer();
  RedAndBlueMarkers(t);
  // Drawing grouped by symbol would put both reds down before the blue and leave blue on top. The
  // third marker also has to be drawn although an equal one was drawn on this pixel before,
  // because the blue one has covered it since.
  for (int symbol : {0, 1, 0}) t.AddEvent(Point(100, 150), symbol);  // red, blue, red on top
  // The reverse case: drawing symbol 0 before symbol 1 would leave blue on top here. The second
  // red marker may be skipped, as nothing has covered the first.
  for (int symbol : {1, 0, 0}) t.AddEvent(Point(300, 150), symbol);  // blue, then red twice
  map->Refresh();
  const QImage shown = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixelColor(100, 150), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(300, 150), QColor(Qt::red));
}

// Events draw where they stand now: moved, reshaped, given another symbol,
// and after events before them were removed one by one or by their tags.
TEST_F(MapTest, TrackingEventsDrawAsTheyWereLastChanged) {
  auto map = ShownMap();
  ASSERT_TRUE(map->Layers().Add(Layer("patches")));
  map->SetBackColor(0xFFFFFF);
  PixelExtent(*map);
  map->Refresh();
  // Taken before there are any events. Pixels that a marker has left, or where one was removed,
  // must match this picture again.
  const QImage before = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
  TrackingLayer& t = map->TrackingLayer();
  RedAndBlueMarkers(t);
  GeoEvent gone = t.AddEvent(Point(20, 150), 0);
  gone.SetTag("gone");
  GeoEvent moved = t.AddEvent(Point(50, 150), 0);
  GeoEvent reshaped = t.AddEvent(Point(150, 150), 0);
  GeoEvent removed = t.AddEvent(Point(200, 150), 0);
  GeoEvent last = t.AddEvent(Point(250, 150), 0);
  // Map (50, 50) is pixel (50, 250), so the marker must vanish from row 150 and appear in row 250.
  moved.MoveTo(50, 50);
  reshaped.SetShape(Point(150, 50));
  reshaped.SetSymbolIndex(1);
  t.RemoveEventsWithTagPrefix("gone");
  // The index is asked for now and not earlier: removing the tagged event ahead of it shifted the
  // positions, so a number noted before that could name another event.
  t.RemoveEvent(removed.Index());
  last.SetShape(Point(350, 150));  // after the events before it went
  map->Refresh();
  const QImage shown = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // These are the old places of the tagged, the moved, the removed and the last event. The
  // reshaped one is checked at its new place, where it must be blue.
  for (int x : {20, 50, 200, 250}) EXPECT_EQ(shown.pixelColor(x, 150), before.pixelColor(x, 150)) << x;
  EXPECT_EQ(shown.pixelColor(50, 250), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(150, 250), QColor(Qt::blue));
  EXPECT_EQ(shown.pixelColor(350, 150), QColor(Qt::red));
}

// --- extent and twips ------------------------------------------------------

TEST_F(MapTest, TheExtentKeepsItsCentreAndWidensToTheWidget) {
  auto map = ShownMap();  // 400 × 300: 4 : 3
  EXPECT_TRUE(map->Extent().IsEmpty()) << "nothing to show before a layer";
  ASSERT_TRUE(map->Layers().Add(Layer("patches")));
  // The first layer shows the full extent, 600 × 400 widened to 600 × 450.
  ExpectRect(map->FullExtent(), 0, 400, 600, 0);
  // 600 × 400 is wider than 4 : 3, so the width stays and the height becomes 600 × 3 / 4 = 450.
  // The extra 50 is split evenly, giving 425 at the top and -25 at the bottom.
  ExpectRect(map->Extent(), 0, 425, 600, -25);

  struct Case {
    Rectangle set;
    Rectangle shown;
  };
  // The cases run on one map and their order matters. The first grows from 100 to 133.3 wide, 50 /
  // 3 on each side. The second grows from 100 to 300 high around y = 50. The last has no size and
  // keeps the scale left by the case before it, 400 × 300, so that case must come right before it.
  const Case cases[] = {
      {Rectangle(0, 100, 100, 0), Rectangle(-50.0 / 3, 100, 100 + 50.0 / 3, 0)},  // taller
      {Rectangle(0, 100, 400, 0), Rectangle(0, 200, 400, -100)},                  // wider
      {Rectangle(400, 0, 0, 300), Rectangle(0, 300, 400, 0)},                     // upside down
      {Rectangle(0, 0, 0, 0), Rectangle(-200, 150, 200, -150)},  // a point: same scale there
  };
  for (const Case& c : cases) {
    map->SetExtent(c.set);
    const Rectangle& s = c.shown;
    ExpectRect(map->Extent(), s.Left(), s.Top(), s.Right(), s.Bottom(), 1e-9);
  }
  // Moves the centre and keeps the size of 400 × 300 left by the last case: 1000 ± 200 across and
  // 1000 ± 150 up and down.
  map->CenterAt(1000, 1000);
  ExpectRect(map->Extent(), 800, 1150, 1200, 850);

  // A resize shows the extent as set, widened to the new shape.
  map->SetExtent(Rectangle(0, 300, 400, 0));
  // The new shape is square, so the 300 units of height become 400 around the centre y = 150, from
  // 350 to -50. The extent is read without processing events, so it must already be right when
  // resize returns.
  map->resize(400, 400);
  ExpectRect(map->Extent(), 0, 350, 400, -50);
}

TEST_F(MapTest, TwipsConvertBothWaysAndGiveTheScale) {
  auto map = ShownMap();
  ASSERT_TRUE(map->Layers().Add(Layer("patches")));
  // This extent has the widget's 4 : 3 shape, so nothing is widened and one pixel is 10 map units
  // both ways.
  map->SetExtent(Rectangle(1000, 5000, 5000, 2000));  // 4000 × 3000 on 400 × 300 pixels
  const double tpp = vb::Screen::TwipsPerPixelX();
  EXPECT_DOUBLE_EQ(map->WidthTwips(), 400 * tpp);
  EXPECT_DOUBLE_EQ(map->HeightTwips(), 300 * vb::Screen::TwipsPerPixelY());

  // Twips count down from the top left corner while map y grows upwards, so (0, 0) gives the left
  // and top of the extent, and the full width and height give its right and bottom.
  const Point tl = map->ToMapPoint(0, 0);
  EXPECT_DOUBLE_EQ(tl.X(), 1000);
  EXPECT_DOUBLE_EQ(tl.Y(), 5000);
  const Point br = map->ToMapPoint(map->WidthTwips(), map->HeightTwips());
  EXPECT_DOUBLE_EQ(br.X(), 5000);
  EXPECT_DOUBLE_EQ(br.Y(), 2000);
  double x = 0, y = 0;
  // The point lies between pixels. The way there and back must not round to whole pixels or twips,
  // or the difference would exceed 1e-9.
  map->FromMapPoint(Point(1234.5, 4321.25), &x, &y);
  const Point back = map->ToMapPoint(x, y);
  EXPECT_NEAR(back.X(), 1234.5, 1e-9);
  EXPECT_NEAR(back.Y(), 4321.25, 1e-9);

  // Three pixels are 30 map units here; one inch of screen gives the scale.
  EXPECT_NEAR(map->ToMapDistance(3 * tpp), 30, 1e-9);
  EXPECT_NEAR(map->FromMapDistance(30), 3 * tpp, 1e-9);
  // With map units in metres, 39.37 turns them into inches, and 1440 twips are one inch of screen.
  // At 96 dpi, 400 pixels are 4.1667 inches, so the scale is 4000 × 39.37 / 4.1667, about 37795.
  // The checks below reach the same number through ToMapDistance and through the screen's dpi.
  const double scale = map->Extent().Width() * 39.37 / (map->WidthTwips() / 1440);
  EXPECT_NEAR(scale, map->ToMapDistance(1440) * 39.37, 1e-6);
  EXPECT_NEAR(scale, 4000 * 39.37 / (400.0 / map->logicalDpiX()), 1e-6);
}

TEST_F(MapTest, TheFullExtentIsTheLayersUnionInTheMapsSystemUnlessSet) {
  Map map;
  map.resize(400, 300);
  EXPECT_TRUE(map.FullExtent().IsEmpty());
  ASSERT_TRUE(map.Layers().Add(Layer("roads")));
  ASSERT_TRUE(map.Layers().Add(Layer("patches")));
  ExpectRect(map.FullExtent(), 0, 400, 600, 0);
  map.SetFullExtent(Rectangle(-10, 20, 30, -40));
  ExpectRect(map.FullExtent(), -10, 20, 30, -40);
  // An empty rectangle takes back the extent set by hand, and the union of the layers counts
  // again.
  map.SetFullExtent(Rectangle());
  ExpectRect(map.FullExtent(), 0, 400, 600, 0);

  // A layer in longitude and latitude on a Gauss-Krüger map (CGCS2000 3°
  // zone 38: central meridian 114°, the zone number before the easting).
  WriteShapefile(mDir.filePath("geo.shp"), moShapeTypeLine,
                 {{Line(Points{{114, 40}, {114.01, 40.01}}), "G"}});
  // The file was written after the connection was made, so the dataset must be found by looking in
  // the folder as it is now.
  MapLayer geo = Layer("geo");
  GeoCoordSys wgs;
  ASSERT_TRUE(wgs.SetType(4326));
  // The layer is told its own system here, since the written shapefile is given none. Without it
  // the map would not know that the numbers are degrees to be converted.
  geo.SetCoordinateSystem(wgs);
  Map gk;
  ProjCoordSys zone38;
  ASSERT_TRUE(zone38.SetType(4526));
  gk.SetCoordinateSystem(zone38);
  ASSERT_TRUE(gk.Layers().Add(geo));
  const Rectangle e = gk.FullExtent();
  ASSERT_FALSE(e.IsEmpty());
  // The line starts on the central meridian, where the easting is 500000. With zone number 38 in
  // front this gives 38500000. The northing at 40° is about 4.43 million metres, which the next
  // two checks enclose.
  EXPECT_NEAR(e.Left(), 38500000, 1);
  EXPECT_GT(e.Bottom(), 4400000);
  EXPECT_LT(e.Bottom(), 4500000);
  EXPECT_GT(e.Width(), 800);  // 0.01° of longitude at 40° north is about 850 m
  EXPECT_LT(e.Width(), 900);
}

// --- the layer list ----------------------------------------------------------

TEST_F(MapTest, TheLayerListAddsOnTopFindsByNameAndRefusesLayersWithoutData) {
  Map map;
  MapLayer empty;
  EXPECT_FALSE(map.Layers().Add(empty)) << "a layer without a dataset";
  ImageLayer noImage;
  noImage.SetFile(mDir.filePath("missing.tif"));
  EXPECT_FALSE(map.Layers().Add(noImage));
  EXPECT_FALSE(map.Layers().Add(mo::Layer()));
  EXPECT_EQ(map.Layers().Count(), 0);

  // Kept as variables, because the checks below compare list entries with them and look for
  // changes made through the list.
  MapLayer patches = Layer("patches"), roads = Layer("roads");
  ASSERT_TRUE(map.Layers().Add(patches));
  ASSERT_TRUE(map.Layers().Add(roads));
  ASSERT_EQ(map.Layers().Count(), 2);
  EXPECT_EQ(map.Layers().Item(0).Name(), "roads") << "the newest layer is on top";
  EXPECT_EQ(map.Layers().Item(0).LayerType(), 0);
  // Names are matched without regard to case. An unknown name or an index past the end gives a
  // layer that is Nothing, with type -1, so callers can test the result.
  EXPECT_EQ(map.Layers().IndexOf("PATCHES"), 1);
  EXPECT_TRUE(map.Layers().Item("Patches") == mo::Layer(patches));
  EXPECT_FALSE(map.Layers().Item("roads") == mo::Layer(patches));
  EXPECT_TRUE(map.Layers().Item("nope").IsNothing());
  EXPECT_TRUE(map.Layers().Item(2).IsNothing());
  EXPECT_EQ(map.Layers().Item(5).LayerType(), -1);

  // Entries share the layer they were made from.
  map.Layers().Item(1).SetVisible(false);
  EXPECT_FALSE(patches.Visible());

  // Puts roads at the bottom and so patches at index 0, which the next Remove takes out. That is
  // why roads is the one left.
  map.Layers().MoveTo(0, 1);
  EXPECT_EQ(map.Layers().Item(1).Name(), "roads");
  map.Layers().Remove(0);
  EXPECT_EQ(map.Layers().Count(), 1);
  EXPECT_EQ(map.Layers().Item(0).Name(), "roads");
  // Index 3 is past the end of a list of one. The call has to return normally for the test to
  // reach Clear.
  map.Layers().Remove(3);
  map.Layers().Clear();
  EXPECT_EQ(map.Layers().Count(), 0);
}

// --- mouse and keys ------------------------------------------------------------

struct Mouse {
  // Codes as the signal delivers them. The button is 1 left, 2 right or 4 middle, and x and y
  // below are in twips.
  int button, shift;
  double x, y;
};

TEST_F(MapTest, MouseEventsGiveButtonsShiftAndTwips) {
  auto map = ShownMap();
  std::vector<QString> log;
  std::vector<Mouse> downs;
  QObject::connect(map.get(), &Map::MouseDown, [&](int b, int s, double x, double y) {
    log.push_back("down");
    downs.push_back({b, s, x, y});
  });
  QObject::connect(map.get(), &Map::MouseUp,
                   [&](int, int, double, double) { log.push_back("up"); });
  QObject::connect(map.get(), &Map::DblClick, [&] { log.push_back("dbl"); });

  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
    int code, shift;
  };
  // Shift counts 1, Control 2 and Alt 4, and held keys are added up: Control with Alt gives 6.
  // Buttons are likewise separate bits, which lets a move report several at once.
  const Case cases[] = {
      {Qt::LeftButton, {}, 1, 0},
      {Qt::RightButton, Qt::ShiftModifier, 2, 1},
      {Qt::MiddleButton, Qt::ControlModifier | Qt::AltModifier, 4, 6},
  };
  const double tpx = vb::Screen::TwipsPerPixelX(), tpy = vb::Screen::TwipsPerPixelY();
  for (const Case& c : cases) {
    downs.clear();
    QTest::mouseClick(map.get(), c.button, c.mods, QPoint(10, 20));
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].button, c.code);
    EXPECT_EQ(downs[0].shift, c.shift);
    // The position is pixels times twips per pixel. At 96 dpi a pixel is 15 twips, so x = 10
    // arrives as 150.
    EXPECT_DOUBLE_EQ(downs[0].x, 10 * tpx);
    EXPECT_DOUBLE_EQ(downs[0].y, 20 * tpy);
  }

  // A moving mouse reports the buttons it holds, with no button too.
  std::vector<int> moveButtons;
  QObject::connect(map.get(), &Map::MouseMove,
                   [&](int b, int, double, double) { moveButtons.push_back(b); });
  // Built by hand to choose which buttons count as held. A move names no button of its own, so the
  // code has to come from the set of held buttons: none gives 0, left with right gives 1 + 2 = 3.
  QMouseEvent free(QEvent::MouseMove, QPointF(30, 30), map->mapToGlobal(QPointF(30, 30)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(map.get(), &free);
  QMouseEvent held(QEvent::MouseMove, QPointF(31, 30), map->mapToGlobal(QPointF(31, 30)),
                   Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(map.get(), &held);
  EXPECT_EQ(moveButtons, (std::vector<int>{0, 3}));

  // A double click as the platform delivers it (press, release, double
  // click, release): the first press is an ordinary MouseDown, the second
  // comes as DblClick only.
  log.clear();
  QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseDClick(map.get(), Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_EQ(log, (std::vector<QString>{"down", "up", "dbl", "up"}));
}

TEST_F(MapTest, KeysArriveAsWindowsKeyCodes) {
  auto map = ShownMap();
  std::vector<std::pair<int, int>> got;
  // The code is passed by reference, so a listener may change it. This one just notes it.
  QObject::connect(map.get(), &Map::KeyDown, [&](int& code, int shift) {
    got.push_back({code, shift});
  });
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int code, shift;
  };
  // Letters and digits use the code of the capital letter or digit, and the function keys count on
  // from F1 = 112, so F12 is 123. Punctuation is given by its key and not its character. The
  // keypad modifier adds nothing to shift.
  const Case cases[] = {
      {Qt::Key_Delete, {}, 46, 0},
      {Qt::Key_Return, {}, 13, 0},
      {Qt::Key_Enter, Qt::KeypadModifier, 13, 0},
      {Qt::Key_Escape, {}, 27, 0},
      {Qt::Key_Left, {}, 37, 0},
      {Qt::Key_Down, {}, 40, 0},
      {Qt::Key_F1, {}, 112, 0},
      {Qt::Key_F12, {}, 123, 0},
      {Qt::Key_A, {}, 65, 0},
      {Qt::Key_Z, Qt::ControlModifier, 90, 2},
      {Qt::Key_7, {}, 55, 0},
      {Qt::Key_Minus, {}, 189, 0},
      {Qt::Key_Slash, {}, 191, 0},
      {Qt::Key_Less, Qt::ShiftModifier, 188, 1},  // Shift + comma
      {Qt::Key_Greater, Qt::ShiftModifier, 190, 1},
      {Qt::Key_Equal, Qt::AltModifier, 187, 4},
      // Qt counts a modifier key as held from its own press on.
      {Qt::Key_Shift, {}, 16, 1},
      {Qt::Key_Control, {}, 17, 2},
  };
  for (const Case& c : cases) {
    got.clear();
    // Sent directly, because QTest::keyPress also sends presses for the modifiers themselves.
    // Those would arrive as further KeyDown events and break the check for exactly one.
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
    QApplication::sendEvent(map.get(), &press);
    ASSERT_EQ(got.size(), 1u) << c.key;
    EXPECT_EQ(got[0].first, c.code) << c.key;
    EXPECT_EQ(got[0].second, c.shift) << c.key;
  }
}

TEST_F(MapTest, AKeyListenerCanSwallowTheKeyForLaterListeners) {
  auto map = ShownMap();
  // Starts at -1, so a second listener that is never called is told apart from one that receives
  // 0.
  int seen = -1;
  // Listeners run in the order they connected and share one int, so the 0 written here is what the
  // later one reads.
  QObject::connect(map.get(), &Map::KeyDown, [](int& code, int) { code = 0; });
  QObject::connect(map.get(), &Map::KeyDown, [&](int& code, int) { seen = code; });
  QTest::keyPress(map.get(), Qt::Key_Delete);
  EXPECT_EQ(seen, 0);
}

// --- tracking gestures ------------------------------------------------------------

// Posts the steps of a gesture to run inside the nested loop that the
// MouseDown handler starts.
void Later(std::function<void()> steps) { QTimer::singleShot(0, std::move(steps)); }

// Each gesture test first queues its mouse steps with Later, then presses. The tracking call
// blocks in its own event loop and the queued steps run there, so steps queued after the press
// would come too late and the call would not end.
class Gestures : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    map = ShownMap();
    ASSERT_TRUE(map->Layers().Add(Layer("patches")));
    PixelExtent(*map);
    Settle();
    // Counts moves, releases and double clicks that reach listeners. MouseDown is left out,
    // because the press that starts a gesture is reported as usual. A count of 0 after a gesture
    // shows that it kept the mouse to itself.
    QObject::connect(map.get(), &Map::MouseMove,
                     [this](int, int, double, double) { ++mouseSignals; });
    QObject::connect(map.get(), &Map::MouseUp,
                     [this](int, int, double, double) { ++mouseSignals; });
    QObject::connect(map.get(), &Map::DblClick, [this] { ++mouseSignals; });
  }
  // Runs `track` from the MouseDown of a press at `at`.
  void PressAndTrack(QPoint at, std::function<void()> track) {
    // The handler needs its own connection to remove itself, but that value exists only once
    // connect has returned. The shared pointer is captured first and filled afterwards.
    auto c = std::make_shared<QMetaObject::Connection>();
    *c = QObject::connect(map.get(), &Map::MouseDown, [c, track](int, int, double, double) {
      // Disconnected before tracking starts, so that a later press, or one inside the gesture,
      // does not start the same tracking again.
      QObject::disconnect(*c);
      track();
    });
    // Returns only after track has returned, so results can be read straight after PressAndTrack.
    QTest::mousePress(map.get(), Qt::LeftButton, {}, at);
  }
  std::unique_ptr<Map> map;
  int mouseSignals = 0;
};

TEST_F(Gestures, TrackRectangleFollowsTheDragUntilTheButtonIsReleased) {
  Later([this] {
    QTest::mouseMove(map.get(), QPoint(150, 100));
    QTest::mouseMove(map.get(), QPoint(200, 150));
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(200, 150));
  });
  Rectangle r;
  // Pixel (100, 50) is map (100, 250) and pixel (200, 150) is map (200, 150). These two corners
  // give left 100, top 250, right 200, bottom 150.
  PressAndTrack(QPoint(100, 50), [&] { r = map->TrackRectangle(); });
  ExpectRect(r, 100, 250, 200, 150);
  EXPECT_EQ(mouseSignals, 0) << "no mouse events while tracking";
  ExpectRect(map->Extent(), 0, 300, 400, 0);

  // A click without a drag gives a rectangle of no size at the point.
  Later([this] { QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(40, 60)); });
  PressAndTrack(QPoint(40, 60), [&] { r = map->TrackRectangle(); });
  ExpectRect(r, 40, 240, 40, 240);
  EXPECT_EQ(r.Width(), 0);

  // Escape gives nothing.
  Later([this] {
    QTest::mouseMove(map.get(), QPoint(90, 90));
    QTest::keyClick(map.get(), Qt::Key_Escape);
  });
  PressAndTrack(QPoint(10, 10), [&] { r = map->TrackRectangle(); });
  // r still held the rectangle of the click before, so being empty shows that Escape gave a new,
  // empty result. Callers can tell this from a click, which gives a rectangle of zero width at a
  // point.
  EXPECT_TRUE(r.IsEmpty());
  // Escape ended the gesture with the button still down. The release brings the mouse back to its
  // resting state.
  QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(90, 90));
}

TEST_F(Gestures, TrackRectangleOutsideAPressStartsAtTheNextPress) {
  Later([this] {
    QTest::mousePress(map.get(), Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(map.get(), QPoint(250, 250));
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(250, 250));
  });
  // Called without a press, so it waits for one. The drag goes left and down, from map (300, 100)
  // to (250, 50), and the result still has left below right and bottom below top.
  const Rectangle r = map->TrackRectangle();
  ExpectRect(r, 250, 100, 300, 50);
  EXPECT_EQ(mouseSignals, 0);
}

TEST_F(Gestures, PanMovesTheMapWithTheMouse) {
  EventLog log;
  log.Listen(*map);
  Later([this] {
    QTest::mouseMove(map.get(), QPoint(130, 110));
    QTest::mouseMove(map.get(), QPoint(150, 120));
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(150, 120));
  });
  PressAndTrack(QPoint(100, 100), [&] { map->Pan(); });
  // Dragged 50 right and 20 down: the map shows what lay 50 left and 20 up.
  ExpectRect(map->Extent(), -50, 320, 350, 20);
  EXPECT_EQ(mouseSignals, 0);
  auto events = log.Take();
  // The final redraw alone gives four events: before and after the layer, then before and after
  // tracking.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(std::count(events.begin(), events.end(), QString("before 0")), 1)
      << "the map is drawn again where it went, once";
  // The drag shows the layers already drawn, with the tracking layer's
  // events over them.
  const auto redraw = std::find(events.begin(), events.end(), QString("before 0"));
  EXPECT_TRUE(std::all_of(events.begin(), redraw, [](const QString& e) { return e.endsWith("tracking"); }));
}

TEST_F(Gestures, LinesAndPolygonsTakeAVertexPerClickAndEndOnADoubleClick) {
  // The press at (10, 10) sets the first vertex and the two clicks add one each. The double click
  // falls on the last vertex and ends the shape without adding another, so three remain.
  auto clicks = [this] {
    QTest::mouseMove(map.get(), QPoint(60, 10));
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(map.get(), QPoint(100, 60));
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseDClick(map.get(), Qt::LeftButton, {}, QPoint(100, 100));
  };
  Later(clicks);
  Shape line;
  PressAndTrack(QPoint(10, 10), [&] { line = map->TrackLine(); });
  ASSERT_NE(line.AsLine(), nullptr);
  const Points& part = line.AsLine()->Parts().Item(0);
  ASSERT_EQ(part.Count(), 3);
  EXPECT_EQ(part.Item(0), Point(10, 290));
  EXPECT_EQ(part.Item(1), Point(100, 290));
  EXPECT_EQ(part.Item(2), Point(100, 200));
  EXPECT_EQ(mouseSignals, 0);
  Settle();

  Later(clicks);
  Shape polygon;
  PressAndTrack(QPoint(10, 10), [&] { polygon = map->TrackPolygon(); });
  ASSERT_NE(polygon.AsPolygon(), nullptr);
  // A right triangle with two sides of 90, so 4050. The sign of Area may depend on the direction
  // of the ring, hence the absolute value.
  EXPECT_NEAR(std::abs(polygon.Area()), 90.0 * 90 / 2, 1e-9);
  Settle();

  // Two vertices are no polygon.
  Later([this] {
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseDClick(map.get(), Qt::LeftButton, {}, QPoint(50, 50));
  });
  // polygon still holds the triangle from above, so IsNothing shows that the failed gesture
  // replaced it.
  PressAndTrack(QPoint(10, 10), [&] { polygon = map->TrackPolygon(); });
  EXPECT_TRUE(polygon.IsNothing());
}

TEST_F(Gestures, TrackCircleGivesTheCircleAroundThePress) {
  Later([this] {
    // The release is 30 right of the press and 40 below it, so the radius is √(900 + 1600) = 50.
    QTest::mouseMove(map.get(), QPoint(230, 190));
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, QPoint(230, 190));
  });
  Shape circle;
  PressAndTrack(QPoint(200, 150), [&] { circle = map->TrackCircle(); });
  ASSERT_NE(circle.AsEllipse(), nullptr);
  ExpectRect(circle.Extent(), 150, 200, 250, 100);  // radius 50 about (200, 150)
}

TEST_F(Gestures, FlashShapeShowsTheShapeAndReturns) {
  int paints = 0;
  QObject::connect(map.get(), &Map::AfterTrackingLayerDraw, [&](QPainter*) { ++paints; });
  QElapsedTimer t;
  t.start();
  // Blocks until both flashes are over. The time limits prove that it really waited but did not
  // hang.
  map->FlashShape(Square(100, 100, 50), 2);
  EXPECT_GE(t.elapsed(), 350);
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_EQ(paints, 0) << "flashing draws over the picture without draw events";

  // Called inside a draw event it flashes once the drawing is over, and
  // does not start the next draw event.
  QObject::disconnect(map.get(), &Map::AfterTrackingLayerDraw, nullptr, nullptr);
  int flashes = 0;
  QObject::connect(map.get(), &Map::AfterTrackingLayerDraw, [&](QPainter*) {
    ++flashes;
    // Flashing from inside the event must not raise the event again, or each flash would start
    // another and the count would pass 1.
    map->FlashShape(Square(0, 0, 50), 1);
  });
  map->TrackingLayer().Refresh(true);
  // Runs the event loop, in which the postponed flash can take place.
  QTest::qWait(400);
  EXPECT_EQ(flashes, 1);
}

// --- output ----------------------------------------------------------------------

TEST_F(MapTest, ExportsWriteReadablePicturesAndLeaveTheMapAsItWas) {
  auto map = ShownMap();
  ASSERT_TRUE(map->Layers().Add(Layer("patches")));
  PixelExtent(*map);
  // Draws a red square over the top 40 × 40 pixels on the left. It exists only through this event,
  // so finding it in an exported picture proves that the export raised the event with a painter on
  // that picture.
  QObject::connect(map.get(), &Map::AfterTrackingLayerDraw,
                   [&](QPainter*) { map->DrawShape(Rectangle(0, 300, 40, 260), Fill(255)); });
  map->Refresh();
  EventLog log;
  log.Listen(*map);
  const Rectangle before = map->Extent();

  struct Case {
    int type;
    const char* file;
    const char* format;  // for QImageReader; "" for the vector kinds
  };
  const Case cases[] = {
      {moExportEMF, "map.emf", ""},      {moExportBMP, "map.bmp", "bmp"},
      {moExportJPEG, "map.jpg", "jpeg"}, {moExportPNG, "map.png", "png"},
      {moExportPDF, "map.pdf", ""},
  };
  for (const Case& c : cases) {
    const QString path = mDir.filePath(c.file);
    ASSERT_TRUE(map->ExportMap(c.type, path, 2.0, 0)) << c.file;
    EXPECT_EQ(log.Take(),
              (std::vector<QString>{"before 0", "after 0", "before tracking", "after tracking"}))
        << c.file;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(64);
    if (c.type == moExportEMF) {
      // The moExportEMF kind writes SVG text, so the start of the file is checked for XML and not
      // for an image header.
      EXPECT_TRUE(head.startsWith("<?xml") || head.startsWith("<svg")) << head.constData();
    } else if (c.type == moExportPDF) {
      EXPECT_TRUE(head.startsWith("%PDF")) << head.constData();
    } else {
      QImageReader reader(path, c.format);
      const QImage img = reader.read();
      ASSERT_FALSE(img.isNull()) << c.file << reader.errorString().toStdString();
      // Scale 2.0 doubles the widget's 400 × 300. The red square then reaches to pixel 80, so (20,
      // 20) lies well inside it. The colour limits below are loose because JPEG changes colours
      // slightly.
      EXPECT_EQ(img.size(), QSize(800, 600));
      const QColor corner = img.pixelColor(20, 20);
      EXPECT_GT(corner.red(), 200) << c.file << ": the draw events are in the picture";
      EXPECT_LT(corner.green(), 60) << c.file;
    }
  }
  // Into a device: the same picture as the file, drawn the same way.
  QByteArray png;
  QBuffer buffer(&png);
  // A refused export must not draw either: the log read after the next, successful export holds
  // the events of just one drawing.
  EXPECT_FALSE(map->ExportMapTo(moExportPNG, &buffer, 2.0)) << "a device not open";
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(map->ExportMapTo(moExportPNG, &buffer, 2.0));
  EXPECT_EQ(log.Take(), (std::vector<QString>{"before 0", "after 0", "before tracking", "after tracking"}));
  QFile file(mDir.filePath("map.png"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(png, file.readAll());
  ExpectRect(map->Extent(), before.Left(), before.Top(), before.Right(), before.Bottom());
  // A repaint takes the layers from their stored picture and draws just the tracking layer. Layer
  // events here would mean that an export had discarded or replaced that picture.
  map->repaint();
  EXPECT_EQ(log.Take(), kTrackingOnly) << "the layers on screen were not touched";

  // A missing folder and an unknown kind are both reported by the return value, and the unknown
  // kind leaves no file behind.
  EXPECT_FALSE(map->ExportMap(moExportPNG, mDir.filePath("no/such/folder/map.png"), 1.0));
  EXPECT_FALSE(map->ExportMap(9, mDir.filePath("map.xyz"), 1.0));
  EXPECT_FALSE(QFile::exists(mDir.filePath("map.xyz")));

  map->CopyMap(1.0);
  const QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(400, 300));

  const QString pdf = mDir.filePath("print.pdf");
  // Given a file name, printing writes a PDF there, so the test needs no printer.
  ASSERT_TRUE(map->PrintMap("地图", pdf, true));
  QFile printed(pdf);
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(printed.read(5).startsWith("%PDF"));
  ExpectRect(map->Extent(), before.Left(), before.Top(), before.Right(), before.Bottom());
}

// --- a window zoomed and panned by hand ------------------------------------------

TEST_F(MapTest, AWindowZoomedByABoxPannedAndZoomedAgainShowsPatchesLabelsAndTheHighlight) {
  QWidget window;
  window.setWindowTitle("地图");
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel("林区图斑"));
  // The layout makes the window its parent, so the window deletes it at the end of the test. Its
  // size follows from what the label leaves free, which is why positions below are computed with
  // px.
  auto* map = new Map;
  layout->addWidget(map, 1);
  window.resize(520, 440);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  MapLayer patches = Layer("patches");
  Symbol fill = Fill(0x90EE90);  // light green
  fill.SetOutline(true);
  fill.SetOutlineColor(0x006400);
  patches.SetSymbol(fill);
  auto labels = std::make_shared<LabelRenderer>();
  labels->SetField("NAME");
  QFont font("Sans");
  font.setPointSize(14);
  font.setBold(true);
  labels->Symbol(0).SetFont(font);
  // The labels go into a group set as the layer's renderer. The counts at the end need both the
  // green fill and the dark text, so adding labels must not replace the layer's own symbol.
  auto group = std::make_shared<GroupRenderer>();
  group->Add(labels);
  patches.SetRenderer(group);
  ASSERT_TRUE(map->Layers().Add(patches));
  ASSERT_TRUE(map->Layers().Add(Layer("roads")));

  map->TrackingLayer().Symbol(0).SetSymbolType(moFillSymbol);
  map->TrackingLayer().Symbol(0).SetStyle(moLightGrayFill);
  map->TrackingLayer().Symbol(0).SetColor(255);
  map->TrackingLayer().Symbol(0).SetOutlineColor(255);
  map->TrackingLayer().Symbol(0).SetSize(3);
  // The same square as the patch 林区, laid over it in red.
  map->TrackingLayer().AddEvent(Square(200, 200, 200), 0).SetTag("highlight");

  // The handler reads this by reference at each press, so a new value switches the tool without
  // connecting again.
  int tool = 1;  // 1 zoom box, 3 pan
  QObject::connect(map, &Map::MouseDown, [&](int button, int, double, double) {
    if (button != 1) return;
    if (tool == 1) {
      const Rectangle r = map->TrackRectangle();
      // A click without a drag gives a width of 0, and so does an escaped gesture if its empty
      // rectangle has none. Such a result must not change the extent.
      if (r.Width() > 0) map->SetExtent(r);
    } else if (tool == 3) {
      map->Pan();
    }
  });
  // Turns a map point into a widget pixel by way of twips. It uses the extent of the moment, so
  // points must be converted before a gesture changes it.
  auto px = [&](double x, double y) {
    double tx = 0, ty = 0;
    map->FromMapPoint(Point(x, y), &tx, &ty);
    return QPoint(qRound(tx / vb::Screen::TwipsPerPixelX()),
                  qRound(ty / vb::Screen::TwipsPerPixelY()));
  };

  // Zoom to the four patches around (300, 200).
  const QPoint from = px(100, 380), to = px(500, 20);
  Later([&] {
    QTest::mouseMove(map, (from + to) / 2);
    QTest::mouseRelease(map, Qt::LeftButton, {}, to);
  });
  // The zoom is finished when this returns. The box had its centre at ((100 + 500) / 2, (380 + 20)
  // / 2) = (300, 200), and the tolerance of 2 units below covers rounding to whole pixels.
  QTest::mousePress(map, Qt::LeftButton, {}, from);
  Rectangle e = map->Extent();
  EXPECT_NEAR(e.Center().X(), 300, 2);
  EXPECT_NEAR(e.Center().Y(), 200, 2);
  EXPECT_LT(e.Width(), 600);

  // Pan 40 pixels to the right: the map shows what lay to the left.
  tool = 3;
  // Taken from the extent before the pan. Dragging 40 pixels right moves the centre left by 40
  // times this value.
  const double unitsPerPixel = e.Width() / map->width();
  const QPoint start(map->width() / 2, map->height() / 2);
  Later([&] {
    QTest::mouseMove(map, start + QPoint(20, 0));
    QTest::mouseRelease(map, Qt::LeftButton, {}, start + QPoint(40, 0));
  });
  QTest::mousePress(map, Qt::LeftButton, {}, start);
  EXPECT_NEAR(map->Extent().Center().X(), e.Center().X() - 40 * unitsPerPixel, 1e-6);

  // Zoom out a little without the mouse.
  e = map->Extent();
  e.ScaleRectangle(1.2);
  map->SetExtent(e);
  Settle();

  const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Saved under the working directory and not in the temporary folder, so the picture is still
  // there after the test.
  const QString dir = QDir::currentPath() + "/screenshots";
  QDir().mkpath(dir);
  ASSERT_TRUE(shot.save(dir + "/map_window.png"));

  // Green patches, dark label ink and the red highlight are all there.
  const QImage inMap = map->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int green = 0, dark = 0, red = 0;
  for (int y = 0; y < inMap.height(); ++y)
    for (int x = 0; x < inMap.width(); ++x) {
      const QColor c = inMap.pixelColor(x, y);
      // Light green is 144, 238, 144 in red, green and blue, inside these limits. The three tests
      // exclude one another: green needs a high green, dark needs all parts low, and red needs a
      // high red with the others low.
      if (c.green() > 200 && c.red() > 120 && c.red() < 170 && c.blue() < 170) ++green;
      if (c.red() < 60 && c.green() < 60 && c.blue() < 60) ++dark;
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
    }
  const int area = inMap.width() * inMap.height();
  // The limits are low on purpose, since the exact counts depend on the font and on how the window
  // is laid out.
  EXPECT_GT(green, area / 4);
  EXPECT_GT(dark, 100) << "labels";
  EXPECT_GT(red, 300) << "highlight";
}

}  // namespace
