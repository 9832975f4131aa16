// Drawing map content: the placement of a map area on a device, shapes and
// texts, layers with each renderer (labels without duplicates or overlaps,
// class boundaries, dots, charts, groups), layers in another coordinate
// system, image layers; large drawings split into bands drawn side by side;
// wide mitred outlines filled as the stroker makes them.

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPicture>
#include <QPolygonF>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mo/DataConnection.h"
#include "platform/mo/DrawBands.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/ImageLayer.h"
#include "platform/mo/LabelPlacement.h"
#include "platform/mo/LayerDrawing.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/PenOutline.h"
#include "platform/mo/ProjectedGeometries.h"
#include "platform/mo/SymbolPainter.h"
#include "tests/platform/mo/RenderCompare.h"
#include "tests/support/MoTables.h"

using namespace mo;
using namespace mo::test;

namespace {

// Symbol colours are integers with red in the lowest byte, then green, then blue: 255 is red and
// 16711680, or 0xFF0000, is blue. QRgb has the opposite order, so these values must not be
// compared with image pixels; the pixel checks use Qt colours instead.
constexpr int kRed = 255, kGreen = 65280, kBlue = 16711680, kWhite = 16777215;

// The outline is off unless asked for, which keeps the filled area free of an edge colour in pixel
// counts. Callers that need a wide outline raise the size afterwards.
Symbol Fill(int color, int style = moSolidFill, bool outline = false, int edge = 0) {
  Symbol s;
  s.SetSymbolType(moFillSymbol);
  s.SetStyle(style);
  s.SetColor(color);
  s.SetOutline(outline);
  s.SetOutlineColor(edge);
  s.SetSize(1);
  return s;
}

// Type and style stay at the symbol's defaults. The outline is switched off so that the marker
// shows one colour.
Symbol Marker(int color, int size = 6) {
  Symbol s;
  s.SetColor(color);
  s.SetSize(size);
  s.SetOutline(false);
  return s;
}

// Used as a layer symbol when a test wants to see the renderer's ink alone: neither fill nor
// outline leaves a pixel.
Symbol Nothing() { return Fill(0, moTransparentFill); }

// Keeps the points in the order given and does not repeat the first one, so a caller's winding
// direction is preserved.
Points Ring(std::initializer_list<std::pair<double, double>> xy) {
  Points pts;
  for (const auto& [x, y] : xy) pts.Add(Point(x, y));
  return pts;
}

// A clockwise box as a stored polygon record (closed, as files keep rings).
shp::Geometry Box(double x0, double y0, double x1, double y1) {
  shp::Geometry g;
  g.shapeType = moShapeTypePolygon;
  // Coordinates lie flat as x, y pairs, and parts holds the index at which each ring starts, so a
  // single ring needs just the 0.
  g.xy = {x0, y0, x0, y1, x1, y1, x1, y0, x0, y0};
  g.parts = {0};
  return g;
}

shp::Geometry Pt(double x, double y) {
  shp::Geometry g;
  g.shapeType = moShapeTypePoint;
  g.xy = {x, y};
  return g;
}

// Numbers left out stay null variants. The renderer tests rely on this to have records without a
// value, so do not replace the defaults with zero.
struct Record {
  Record(shp::Geometry geometry, const QString& n = QString(), QVariant va = QVariant(),
         QVariant vb = QVariant())
      : g(std::move(geometry)), name(n), a(std::move(va)), b(std::move(vb)) {}
  shp::Geometry g;
  QString name;
  QVariant a, b;
};

// A read-only layer of the records, with the fields 名称 (text), 甲 and 乙
// (numbers).
MapLayer Layer(int shapeType, const std::vector<Record>& records, const CoordSys& cs = CoordSys()) {
  TableDesc t;
  t.SetFieldCount(3);
  t.SetFieldName(0, QStringLiteral("名称"));
  t.SetFieldType(0, moString);
  t.SetFieldName(1, QStringLiteral("甲"));
  t.SetFieldType(1, moDouble);
  t.SetFieldName(2, QStringLiteral("乙"));
  t.SetFieldType(2, moDouble);
  std::vector<shp::Geometry> shapes;
  std::vector<QVariantList> rows;
  // Shapes and rows are matched by index, and the values in a row by field position, so both lists
  // must grow together and the row order must follow the fields set above.
  for (const Record& r : records) {
    shapes.push_back(r.g);
    rows.push_back({r.name, r.a, r.b});
  }
  MapLayer layer;
  layer.SetGeoDataset(GeoDataset::FromStore(
      FeatureStore::InMemory(shapeType, t, std::move(shapes), std::move(rows), cs),
      QStringLiteral("fixture")));
  return layer;
}

// One map unit is one pixel with y pointing up, so on the default canvas of 120 by 80 map y 60
// lies at image row 20. Checks through At use map positions, while QRect areas and img.pixel use
// image rows.
QImage Draw(const MapLayer& layer, int w = 120, int h = 80, const CoordSys& mapCs = CoordSys()) {
  QImage img = Canvas(w, h);
  QPainter p(&img);
  DrawLayer(p, PixelView(img), layer, mapCs);
  return img;
}

// Names a fixed font family so that the ink positions the tests expect do not depend on the
// system's default font.
TextSymbol Text(double points = 12) {
  TextSymbol t;
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSizeF(points);
  t.SetFont(f);
  return t;
}

// The tolerance lets pixels softened a little by antialiasing count as red.
bool IsRed(QRgb c) { return Near(c, Qt::red, 40); }

}  // namespace

// --- Views

TEST(MapViews, FitTheExtentCentredWithOneScale) {
  // The smaller of the two ratios sets the scale. For 100 x 100 units on 200 x 100 pixels, width
  // would allow 2 but height allows 1; the spare 100 pixels are halved, so the left edge falls at
  // 50. With the device moved to 10,20 the middle lands at 10 + 100, 20 + 50.
  struct Case {
    Rectangle extent;
    QRectF device;
    double ppu;
    Point map;
    QPointF device_point;
  } cases[] = {
      {Rectangle(0, 200, 400, 0), QRectF(0, 0, 200, 100), 0.5, Point(0, 200), QPointF(0, 0)},
      {Rectangle(0, 200, 400, 0), QRectF(0, 0, 200, 100), 0.5, Point(400, 0), QPointF(200, 100)},
      // An extent taller than the device: the height sets the scale, centred across.
      {Rectangle(0, 100, 100, 0), QRectF(0, 0, 200, 100), 1, Point(0, 100), QPointF(50, 0)},
      {Rectangle(0, 100, 100, 0), QRectF(10, 20, 200, 100), 1, Point(50, 50), QPointF(110, 70)},
  };
  for (const Case& c : cases) {
    MapView v;
    v.extent = c.extent;
    v.device = c.device;
    EXPECT_DOUBLE_EQ(v.PixelsPerUnit(), c.ppu);
    const QPointF d = v.ToDevice(c.map.X(), c.map.Y());
    EXPECT_NEAR(d.x(), c.device_point.x(), 1e-9);
    EXPECT_NEAR(d.y(), c.device_point.y(), 1e-9);
    // The inverse must undo the offset from centring as well as the scale, so each point is
    // carried back and compared.
    const Point back = v.ToMap(d);
    EXPECT_NEAR(back.X(), c.map.X(), 1e-9);
    EXPECT_NEAR(back.Y(), c.map.Y(), 1e-9);
  }
  // A view without an extent or device reports zero scale instead of dividing by zero.
  MapView empty;
  EXPECT_EQ(empty.PixelsPerUnit(), 0);
}

// --- Shapes

TEST(DrawShapes, HolesStayOpenAndEveryOtherPartIsFilled) {
  // With y up, the outer ring and the island run clockwise and the hole runs the other way. The
  // island must be filled even though it lies inside a hole.
  Polygon pg;
  pg.Parts().Add(Ring({{10, 10}, {10, 70}, {110, 70}, {110, 10}}));
  pg.Parts().Add(Ring({{40, 30}, {80, 30}, {80, 50}, {40, 50}}));  // hole
  pg.Parts().Add(Ring({{55, 35}, {55, 45}, {65, 45}, {65, 35}}));  // island in the hole
  QImage img = Canvas();
  QPainter p(&img);
  DrawShape(p, PixelView(img), pg, Fill(kRed));
  // Painting ends before the pixels are read, so that everything drawn has reached the image.
  p.end();
  EXPECT_TRUE(IsRed(At(img, 20, 20)));
  EXPECT_TRUE(IsWhite(At(img, 45, 40)));
  EXPECT_TRUE(IsRed(At(img, 60, 40)));
  EXPECT_TRUE(IsWhite(At(img, 5, 5)));
}

TEST(DrawShapes, RectanglesEllipsesAndOutlines) {
  QImage img = Canvas();
  QPainter p(&img);
  const MapView v = PixelView(img);
  DrawShape(p, v, Rectangle(5, 75, 35, 45), Fill(kRed));
  DrawShape(p, v, Ellipse(45, 75, 85, 45), Fill(kRed));
  Symbol line;
  line.SetSymbolType(moLineSymbol);
  line.SetColor(kBlue);
  DrawShape(p, v, Rectangle(5, 35, 55, 5), line);  // a line symbol draws the edge only
  // An empty shape and a polygon without parts must pass through quietly and leave no ink.
  DrawShape(p, v, Shape(), Fill(kRed));
  DrawShape(p, v, Polygon(), Fill(kRed));
  p.end();
  EXPECT_TRUE(IsRed(At(img, 20, 60)));
  EXPECT_TRUE(IsRed(At(img, 65, 60)));
  // Centre 65,60 with half axes 20 and 15: (19/20)² + (14/15)² is about 1.77, more than 1, so the
  // point lies outside the curve though inside its box.
  EXPECT_TRUE(IsWhite(At(img, 46, 46)));  // outside the ellipse, inside its box
  EXPECT_TRUE(IsWhite(At(img, 30, 20)));
  EXPECT_TRUE(Near(At(img, 30, 35), Qt::blue, 100));
  EXPECT_TRUE(IsWhite(At(img, 100, 20)));
}

TEST(DrawShapes, FarOffCoordinatesAreClippedNotLost) {
  // Deep inside a huge polygon and across a huge line: device coordinates
  // of about 10^8 pixels.
  QImage img = Canvas();
  QPainter p(&img);
  MapView v = PixelView(img);
  // One unit now spans 120 pixels, so 1e6 units become 1.2e8 pixels. The line at y 0.3 lies 36
  // pixels above the bottom, which is row 44 of 80.
  v.extent = Rectangle(0, 80.0 / 120, 1, 0);
  DrawShape(p, v, Polygon(Ring({{-1e6, -1e6}, {-1e6, 1e6}, {1e6, 1e6}, {1e6, -1e6}})), Fill(kRed));
  Symbol line;
  line.SetSymbolType(moLineSymbol);
  line.SetSize(3);
  DrawShape(p, v, Line(Ring({{-1e6, 0.3}, {1e6, 0.3}})), line);
  p.end();
  // Allows five full rows for the line, which is 3 pixels wide, so its softened edges do not fail
  // the count.
  EXPECT_GE(CountPixels(img, IsRed), 120 * 80 - 5 * 120);  // all but the line
  for (int x : {0, 60, 119}) EXPECT_TRUE(Near(img.pixel(x, 44), Qt::black, 60)) << x;
}

// Markers on a raster image are drawn once and copied; a picture records
// each figure as drawn. Both give the same pixels, overlaps included, for
// every kind of marker at places that fall anywhere within a pixel.
TEST(DrawShapes, CopiedMarkersLookLikeDrawnOnes) {
  struct Case {
    int style, size;
    bool outline;
  } cases[] = {{moCircleMarker, 8, true},  {moCircleMarker, 4, false}, {moSquareMarker, 7, true},
               {moTriangleMarker, 9, true}, {moCrossMarker, 6, false},  {moTrueTypeMarker, 14, false}};
  std::vector<Point> points;
  // The odd steps put the points at many different fractions of a pixel, and x steps smaller than
  // the markers' size bring neighbours close enough to overlap in places.
  for (int i = 0; i < 30; ++i) points.emplace_back(6 + i * 3.37, 10 + (i % 7) * 9.61);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Symbol s = Marker(kRed, c.size);
    s.SetStyle(c.style);
    s.SetOutline(c.outline);
    s.SetOutlineColor(kBlue);
    s.SetCharacterIndex(65);
    const auto draw = [&](QPaintDevice* device) {
      QPainter p(device);
      std::vector<DrawItem> items;
      // An item holds a pointer to the symbol, so the symbol must outlive the DrawShapes call. The
      // geometry pointer is null because a marker needs just its position.
      for (const Point& pt : points) items.push_back({&s, nullptr, pt.X(), pt.Y()});
      // The view is made from a canvas and not from the device, since a picture has no pixel size
      // of its own to fit.
      DrawShapes(p, PixelView(Canvas()), items);
    };
    QImage copied = Canvas();
    draw(&copied);
    QPicture picture;
    draw(&picture);
    QImage drawn = Canvas();
    QPainter p(&drawn);
    picture.play(&p);
    p.end();
    int worst = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) {
        const QRgb a = copied.pixel(x, y), b = drawn.pixel(x, y);
        // Keeps the largest difference found in any colour channel; up to 2 levels out of 255 are
        // accepted as rounding.
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    EXPECT_LE(worst, 2);
    // Two blank images would also agree, so this makes sure that something was drawn.
    EXPECT_GT(CountPixels(copied, IsRed), 0);
  }
}

// --- Texts

TEST(DrawTexts, AlignmentPutsTheTextAroundItsAnchor) {
  // The alignment names the side of the text that touches the anchor: left alignment puts the text
  // to the right of it, and bottom alignment puts it above.
  struct Case {
    int h, v;
    const char* where;
  } cases[] = {{moAlignLeft, moAlignBottom, "upper right"},
               {moAlignRight, moAlignTop, "lower left"},
               {moAlignCenter, moAlignCenter, "centred"},
               {moAlignCenter, moAlignBottom, "centred above"},
               {moAlignLeft, moAlignBaseline, "on the baseline"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    QImage img = Canvas();
    QPainter p(&img);
    TextSymbol t = Text(16);
    t.SetHorizontalAlignment(c.h);
    t.SetVerticalAlignment(c.v);
    // The anchor at 60,40 is the middle of the canvas, so map y 40 is also image row 40 and the
    // limits below can be read in rows.
    DrawText(p, PixelView(img), QStringLiteral("HH"), Point(60, 40), t);
    p.end();
    const QRect ink = InkBox(img);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.height(), 10);
    if (c.h == moAlignLeft) {
      EXPECT_GE(ink.left(), 59);
    } else if (c.h == moAlignRight) {
      EXPECT_LE(ink.right(), 61);
    } else {
      EXPECT_NEAR(ink.center().x(), 60, 2);
    }
    if (c.v == moAlignBottom) {
      EXPECT_LE(ink.bottom(), 37);  // the descent stays below the letters
    } else if (c.v == moAlignTop) {
      EXPECT_GE(ink.top(), 40);
    } else if (c.v == moAlignCenter) {
      EXPECT_NEAR(ink.center().y(), 40, 3);
    } else {
      // H has no descender, so on the baseline its ink ends in the row just above the anchor, row
      // 39.
      EXPECT_NEAR(ink.bottom(), 39.5, 1);
    }
  }
}

TEST(DrawTexts, HeightInMapUnitsFollowsTheScaleAndRotationTurnsTheText) {
  // The anchor is the middle of the view at either scale, since the extent is two thirds as high
  // as it is wide. 12 units are 12 pixels when 120 units cross the canvas and 24 pixels when 60
  // do, hence the ratio of 2.
  auto inkOf = [](double unitsAcross, double rotation) {
    QImage img = Canvas();
    QPainter p(&img);
    MapView v = PixelView(img);
    v.extent = Rectangle(0, unitsAcross * 80 / 120, unitsAcross, 0);
    TextSymbol t = Text();
    t.SetHeight(12);
    t.SetRotation(rotation);
    DrawText(p, v, QStringLiteral("HHH"), Point(unitsAcross / 2, unitsAcross / 3), t);
    p.end();
    return InkBox(img);
  };
  const QRect one = inkOf(120, 0), two = inkOf(60, 0);
  EXPECT_NEAR(double(two.height()) / one.height(), 2.0, 0.3);
  const QRect turned = inkOf(120, 90);
  EXPECT_GT(turned.height(), turned.width());
  // After a quarter turn the former width becomes the height, give or take pixel rounding.
  EXPECT_NEAR(turned.height(), one.width(), 2);
}

// --- Layers

TEST(DrawLayers, WithoutARendererTheLayerSymbolAndOnlyWhenVisible) {
  // The second box lies wholly beyond the 120-unit canvas and checks that a record outside the
  // view does no harm.
  MapLayer layer = Layer(moShapeTypePolygon, {{Box(10, 10, 50, 50)}, {Box(200, 10, 250, 50)}});
  layer.SetSymbol(Fill(kRed, moSolidFill, true, kBlue));
  const QImage img = Draw(layer);
  EXPECT_TRUE(IsRed(At(img, 30, 30)));
  EXPECT_TRUE(Near(At(img, 10.5, 30), Qt::blue, 60));
  // A recordset of the layer drawn with the same symbol looks the same.
  QImage records = Canvas();
  QPainter p(&records);
  DrawRecordset(p, PixelView(records), *layer.Records(), layer.Symbol());
  p.end();
  EXPECT_EQ(DifferingPixels(records, img, 0), 0);
  layer.SetVisible(false);
  EXPECT_EQ(InkBox(Draw(layer)), QRect());
}

TEST(DrawLayers, AreasUnderAPixelBecomeOnePixel) {
  std::vector<Record> tiny;
  // Each box is 0.3 by 0.2 units and sits inside one pixel, with ten units between boxes, so ten
  // separate pixels are expected. The outline's black shows in them, not the red fill.
  for (int i = 0; i < 10; ++i) tiny.push_back({Box(10 + 10 * i + 0.1, 40.1, 10 + 10 * i + 0.4, 40.3)});
  MapLayer layer = Layer(moShapeTypePolygon, tiny);
  layer.SetSymbol(Fill(kRed, moSolidFill, true, 0));
  const QImage img = Draw(layer);
  EXPECT_EQ(CountPixels(img, [](QRgb c) { return !IsWhite(c); }), 10);
  EXPECT_EQ(CountPixels(img, [](QRgb c) { return Near(c, Qt::black, 8); }), 10);  // outline colour
}

TEST(DrawLayers, ValueMapPicksSymbolsByTheValueAsText) {
  // The first two boxes make the upper row and the last two the lower row. Neither the third name
  // nor the empty one is listed as a value, so both fall to the default symbol.
  MapLayer layer = Layer(moShapeTypePolygon, {{Box(5, 45, 55, 75), "杉木"},
                                              {Box(65, 45, 115, 75), "马尾松"},
                                              {Box(5, 5, 55, 35), "阔叶"},
                                              {Box(65, 5, 115, 35), ""}});
  layer.SetSymbol(Fill(kBlue));
  auto r = std::make_shared<ValueMapRenderer>();
  r->SetField(QStringLiteral("名称"));
  r->SetValueCount(2);
  r->SetValue(0, QStringLiteral("杉木"));
  r->Symbol(0) = Fill(kGreen, moSolidFill, true, 0);
  // The trailing space is deliberate: the record holds the name without it and must still get this
  // symbol, as the count of red hatching in the upper right shows.
  r->SetValue(1, QStringLiteral("马尾松 "));
  r->Symbol(1) = Fill(kRed, moDiagonalCrossFill, true, kRed);
  r->DefaultSymbol() = Fill(0x808080, moGrayFill);
  layer.SetRenderer(r);
  QImage img = Draw(layer);
  EXPECT_TRUE(MatchesReference(img, QStringLiteral("valuemap")));
  EXPECT_TRUE(Near(At(img, 30, 60), Qt::green));
  EXPECT_GT(CountPixels(img, IsRed, QRect(70, 10, 40, 20)), 100);
  EXPECT_GT(CountPixels(img, [](QRgb c) { return Near(c, QColor(128, 128, 128)); },
                        QRect(10, 50, 40, 20)),
            100);
  // Without the default, unmatched records are left out altogether; they do not fall back to the
  // blue layer symbol.
  r->SetUseDefault(false);
  img = Draw(layer);
  EXPECT_EQ(InkBox(img, QRect(0, 42, 120, 38)), QRect());  // no default: the lower row is empty
}

TEST(DrawLayers, ClassBreaksPutAValueOnABreakInTheLowerClass) {
  MapLayer layer = Layer(moShapeTypePolygon, {{Box(5, 20, 25, 60), "", 10.0},
                                              {Box(35, 20, 55, 60), "", 20.0},
                                              {Box(65, 20, 85, 60), "", 30.0},
                                              {Box(95, 20, 115, 60), "", QVariant()}});
  auto r = std::make_shared<ClassBreaksRenderer>();
  r->SetField(QStringLiteral("甲"));
  // One break makes two classes, so there is one more symbol than breaks. The values 10 and 20
  // belong to symbol 0, 30 to symbol 1, and the null record to neither.
  r->SetBreakCount(1);
  r->SetBreak(0, 20);
  r->Symbol(0) = Fill(kRed);
  r->Symbol(1) = Fill(kBlue);
  layer.SetRenderer(r);
  const QImage img = Draw(layer);
  EXPECT_TRUE(IsRed(At(img, 15, 40)));
  EXPECT_TRUE(IsRed(At(img, 45, 40)));
  EXPECT_TRUE(Near(At(img, 75, 40), Qt::blue));
  EXPECT_TRUE(IsWhite(At(img, 105, 40)));  // no number, no class
}

TEST(DrawLayers, AValueMapMatchesValuesWrittenAsTheSystemWritesThem) {
  // The in-memory rows carry a date and booleans in fields declared as numbers, so one layer can
  // test the text form of several value types.
  MapLayer layer = Layer(moShapeTypePolygon, {{Box(5, 20, 25, 60), "", QDate(2024, 1, 5), true},
                                              {Box(35, 20, 55, 60), "", 2.0, false},
                                              {Box(65, 20, 85, 60), "", 1e-5, QVariant()}});
  layer.SetSymbol(Nothing());
  auto r = std::make_shared<ValueMapRenderer>();
  r->SetUseDefault(false);
  // The position in the list decides the colour: first red, then blue, then green. The same
  // renderer is reused, so field, count and values are all set anew before drawing.
  const auto draw = [&](const char* field, const QStringList& values) {
    r->SetField(QString::fromUtf8(field));
    r->SetValueCount(int(values.size()));
    for (int i = 0; i < int(values.size()); ++i) {
      r->SetValue(i, values[i]);
      r->Symbol(i) = Fill(i == 0 ? kRed : i == 1 ? kBlue : kGreen);
    }
    layer.SetRenderer(r);
    return Draw(layer);
  };
  // The date has no leading zeros, the whole number no decimal point, and the small number a
  // capital E with a two-digit exponent. Another text form would match none of these.
  QImage img = draw("甲", {"2024/1/5", "2", "1E-05"});
  EXPECT_TRUE(IsRed(At(img, 15, 40))) << "a date";
  EXPECT_TRUE(Near(At(img, 45, 40), Qt::blue)) << "a whole double";
  EXPECT_TRUE(Near(At(img, 75, 40), Qt::green)) << "a small number";
  img = draw("乙", {"True", "False"});
  EXPECT_TRUE(IsRed(At(img, 15, 40)));
  EXPECT_TRUE(Near(At(img, 45, 40), Qt::blue));
  EXPECT_TRUE(IsWhite(At(img, 75, 40))) << "Null matches no value";
}

TEST(DrawLayers, LabelsWithoutDuplicatesWriteARepeatedTextOnce) {
  MapLayer layer = Layer(moShapeTypePolygon, {{Box(2, 40, 38, 78), "AB"},
                                              {Box(42, 40, 78, 78), "AB"},
                                              {Box(82, 40, 118, 78), "CD"}});
  layer.SetSymbol(Nothing());
  auto r = std::make_shared<LabelRenderer>();
  r->SetField(QStringLiteral("名称"));
  r->Symbol(0) = Text(10);
  layer.SetRenderer(r);
  // Looks at a strip 40 pixels wide and at rows 0..44, which take in the boxes' rows 2..40 and a
  // little room below.
  auto inked = [](const QImage& img, int x) { return !InkBox(img, QRect(x, 0, 40, 45)).isNull(); };
  QImage img = Draw(layer);
  EXPECT_TRUE(inked(img, 0));
  EXPECT_FALSE(inked(img, 40));
  EXPECT_TRUE(inked(img, 80));
  r->SetAllowDuplicates(true);
  img = Draw(layer);
  EXPECT_TRUE(inked(img, 40));
  // A fitted label stays out of a polygon narrower than its text.
  layer = Layer(moShapeTypePolygon, {{Box(2, 40, 12, 78), "WIDE"}, {Box(30, 40, 110, 78), "WIDE"}});
  layer.SetSymbol(Nothing());
  r->SetFittedText(true);
  layer.SetRenderer(r);
  img = Draw(layer);
  EXPECT_TRUE(InkBox(img, QRect(0, 0, 20, 80)).isNull());
  EXPECT_FALSE(InkBox(img, QRect(30, 0, 80, 80)).isNull());
}

TEST(DrawLayers, ALabelPlacerLeavesOutLabelsThatWouldOverlap) {
  // Records on one spot: each label takes a free place around it, and once
  // the places are used up the rest are left out.
  auto draw = [](int count, bool duplicates) {
    std::vector<Record> recs(size_t(count), Record{Pt(60, 40), "WWW"});
    MapLayer layer = Layer(moShapeTypePoint, recs);
    // White markers on a white canvas leave the labels as the visible ink, so image comparisons
    // measure label placement alone.
    layer.SetSymbol(Marker(kWhite));
    auto r = std::make_shared<LabelPlacer>();
    r->SetField(QStringLiteral("名称"));
    r->SetAllowDuplicates(duplicates);
    r->DefaultSymbol() = Text(9);
    layer.SetRenderer(r);
    return Draw(layer);
  };
  const QImage one = draw(1, true), two = draw(2, true);
  EXPECT_GT(DifferingPixels(one, two, 40), 20);
  // If every place is taken by the twentieth label, twenty more change nothing. The two images
  // must therefore be identical, which also requires the same placement order in each run.
  EXPECT_EQ(DifferingPixels(draw(20, true), draw(40, true), 0), 0);
  // With duplicates refused, twenty equal texts come down to the single label of the first
  // drawing, in the same place.
  EXPECT_EQ(DifferingPixels(draw(20, false), one, 0), 0);
}

TEST(LabelSpaces, FindOverlapsAcrossCellsAndOffTheDevice) {
  // The second argument is the cell size. The first box crosses several 16-pixel cells, so an
  // overlap has to be found from a cell other than the one where the box begins.
  draw::LabelSpace space(QRectF(0, 0, 200, 100), 16);
  space.Add(QRectF(10, 10, 40, 10));
  space.Add(QRectF(190, 90, 30, 30));  // reaches past the device
  EXPECT_TRUE(space.Overlaps(QRectF(45, 15, 10, 10)));
  EXPECT_FALSE(space.Overlaps(QRectF(50, 10, 10, 10)));  // touching is no overlap
  // The stored box covers x 190..220 and y 90..120, so this query is inside it although both lie
  // past the 200 x 100 device here.
  EXPECT_TRUE(space.Overlaps(QRectF(210, 110, 5, 5)));
  EXPECT_FALSE(space.Overlaps(QRectF(100, 50, 20, 20)));
}

TEST(DrawLayers, DotDensityScattersTheSameDotsInsideEachTime) {
  // An L-shaped patch: nothing may fall into the notch.
  shp::Geometry l;
  l.shapeType = moShapeTypePolygon;
  l.xy = {10, 10, 10, 70, 50, 70, 50, 40, 110, 40, 110, 10, 10, 10};
  l.parts = {0};
  MapLayer layer = Layer(moShapeTypePolygon, {{l, "", 200.0}, {Box(200, 0, 300, 80), "", 500.0}});
  layer.SetSymbol(Nothing());
  auto r = std::make_shared<DotDensityRenderer>();
  r->SetField(QStringLiteral("甲"));
  // A value of 200 at 2 a dot gives 100 dots of one pixel, the upper limit below. The second
  // record lies off the canvas and must add none.
  r->SetDotValue(2);
  r->SetDotSize(1);
  r->SetDotColor(kRed);
  layer.SetRenderer(r);
  const QImage img = Draw(layer);
  const int dots = CountPixels(img, IsRed);
  EXPECT_LE(dots, 100);
  EXPECT_GE(dots, 90);  // a few may share a pixel
  // Image rows 11..38 are map y 41 to 69, so this rectangle is the notch less a small margin.
  EXPECT_EQ(CountPixels(img, IsRed, QRect(52, 11, 58, 28)), 0);
  // Dots look random but must fall on the same places in each redraw, or the map would flicker and
  // the reference image could not match.
  EXPECT_EQ(DifferingPixels(img, Draw(layer), 0), 0);
  EXPECT_TRUE(MatchesReference(img, QStringLiteral("dotdensity")));
}

TEST(DrawLayers, GroupsDrawTheLayerSymbolFirstWhenAsked) {
  MapLayer layer = Layer(moShapeTypePolygon, {{Box(10, 10, 110, 70), "AB", 1.0}});
  layer.SetSymbol(Fill(kGreen));
  auto values = std::make_shared<ClassBreaksRenderer>();
  values->SetField(QStringLiteral("甲"));
  // No breaks are set, so there is a single class and its symbol 0 serves all values.
  values->Symbol(0) = Fill(kRed, moHorizontalFill);
  auto labels = std::make_shared<LabelRenderer>();
  labels->SetField(QStringLiteral("名称"));
  auto group = std::make_shared<GroupRenderer>();
  // The order of adding is the order of drawing: labels go in last so that the hatching does not
  // cover them.
  group->Add(values);
  group->Add(labels);
  layer.SetRenderer(group);
  auto green = [](QRgb c) { return Near(c, Qt::green); };
  auto text = [](QRgb c) { return Near(c, Qt::black, 60); };
  QImage img = Draw(layer);
  EXPECT_GT(CountPixels(img, green), 1000);
  EXPECT_GT(CountPixels(img, IsRed), 200);  // hatching over the background
  EXPECT_GT(CountPixels(img, text, QRect(40, 30, 40, 20)), 5);  // the label on top
  group->SetDrawBackground(false);
  img = Draw(layer);
  EXPECT_EQ(CountPixels(img, green), 0);
  EXPECT_GT(CountPixels(img, IsRed), 200);
  EXPECT_GT(CountPixels(img, text, QRect(40, 30, 40, 20)), 5);
}

TEST(DrawLayers, ChartsStandOnEachFeature) {
  MapLayer layer = Layer(moShapeTypePolygon, {{Box(0, 0, 60, 80), "", 10.0, 5.0},
                                              {Box(60, 0, 120, 80), "", 4.0, 4.0}});
  layer.SetSymbol(Nothing());
  auto r = std::make_shared<ChartRenderer>();
  r->SetFieldCount(2);
  r->SetField(0, QStringLiteral("甲"));
  r->SetField(1, QStringLiteral("乙"));
  r->SetColor(0, kRed);
  r->SetColor(1, kBlue);
  r->SetSize(30);  // 40 pixels
  layer.SetRenderer(r);
  QImage img = Draw(layer);
  EXPECT_TRUE(MatchesReference(img, QStringLiteral("chart_pie")));
  // Pie of 10 and 5: two thirds red.
  const int red = CountPixels(img, IsRed, QRect(0, 0, 60, 80));
  const int blue = CountPixels(img, [](QRgb c) { return Near(c, Qt::blue, 40); }, QRect(0, 0, 60, 80));
  EXPECT_NEAR(double(red) / blue, 2.0, 0.25);

  r->SetChartType(moBar);
  img = Draw(layer);
  // Bars stand on the centre (y 40); the largest value of the layer is 40 pixels.
  auto height = [&](int x, const QColor& c) {
    return CountPixels(img, [&](QRgb p) { return Near(p, c, 40); }, QRect(x, 0, 1, 80));
  };
  // Heights are scaled by the largest value in the layer, 10, and not per feature: 5 gives 20
  // pixels and 4 gives 16.
  EXPECT_NEAR(height(26, Qt::red), 40, 2);
  EXPECT_NEAR(height(34, Qt::blue), 20, 2);
  EXPECT_NEAR(height(86, Qt::red), 16, 2);
  // Rows from 41 down lie below the centre line, so ink here would mean that a bar hangs instead
  // of standing.
  EXPECT_EQ(CountPixels(img, IsRed, QRect(0, 41, 120, 39)), 0);
}

// --- Other coordinate systems, edits, images

class ShapefileLayers : public ::testing::Test {
 protected:
  // The database is the temporary folder itself, so datasets are created as files there. A failed
  // assertion here also stops the test body from running on a dead connection.
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mConn.SetDatabase(mDir.path());
    ASSERT_TRUE(mConn.Connect());
  }
  QTemporaryDir mDir;
  DataConnection mConn;
};

TEST_F(ShapefileLayers, AnotherSystemIsCarriedOnceAndAgainAfterAnEdit) {
  TableDesc t;
  t.SetFieldCount(1);
  t.SetFieldName(0, QStringLiteral("名称"));
  std::shared_ptr<GeoDataset> ds = mConn.AddGeoDataset(QStringLiteral("井"), moShapeTypePoint, t);
  ASSERT_TRUE(ds);
  MapLayer layer;
  layer.SetGeoDataset(ds);
  GeoCoordSys wgs84;
  ASSERT_TRUE(wgs84.SetType(4326));
  layer.SetCoordinateSystem(wgs84);
  layer.SetSymbol(Marker(kRed, 4));
  std::shared_ptr<Recordset> rs = layer.Records();
  rs->AddNew();
  rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(Shape(Point(117, 30))));
  ASSERT_TRUE(rs->Update());

  ProjCoordSys utm;
  ASSERT_TRUE(utm.SetType(32650));
  // The well's position is transformed in place: after the call x and y are projected metres, and
  // the drawing below is centred on them.
  double x = 117, y = 30;
  ASSERT_TRUE(TransformXY(wgs84, utm, &x, &y, 1));
  // 10 m a pixel around the well.
  auto draw = [&] {
    QImage img = Canvas();
    QPainter p(&img);
    MapView v = PixelView(img);
    // 1200 metres across 120 pixels gives the 10 metres a pixel on which the expected ink
    // positions rest.
    v.extent = Rectangle(x - 600, y + 400, x + 600, y - 400);
    DrawLayer(p, v, layer, utm);
    return InkBox(img);
  };
  // Taken before the first drawing, because other tests may have made sets already. Two drawings
  // may add just one, so the second has to reuse the coordinates carried by the first.
  const int sets = draw::ProjectedGeometries::Count();
  QRect ink = draw();
  ASSERT_FALSE(ink.isNull());
  EXPECT_NEAR(ink.center().x(), 60, 1);
  EXPECT_NEAR(ink.center().y(), 40, 1);
  draw();
  EXPECT_EQ(draw::ProjectedGeometries::Count(), sets + 1);

  // 0.0005 degrees east is about 48 m, 5 pixels.
  rs = layer.Records();
  rs->Edit();
  rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(Shape(Point(117.0005, 30))));
  ASSERT_TRUE(rs->Update());
  // Coordinates kept from before the edit would leave the ink at column 60, so the move to 65
  // proves that they were carried again.
  ink = draw();
  EXPECT_NEAR(ink.center().x(), 65, 1);
  EXPECT_NEAR(ink.center().y(), 40, 1);
}

TEST_F(ShapefileLayers, ImagePixelsLandOnTheirMapArea) {
  // A 2 x 2 raster of 30-unit pixels over x 0..60, y 20..80.
  QImage raster(2, 2, QImage::Format_RGB32);
  raster.setPixel(0, 0, qRgb(255, 0, 0));
  raster.setPixel(1, 0, qRgb(0, 255, 0));
  raster.setPixel(0, 1, qRgb(0, 0, 255));
  raster.setPixel(1, 1, qRgb(0, 0, 0));
  const QString png = mDir.filePath(QStringLiteral("scan.png"));
  ASSERT_TRUE(raster.save(png));
  QFile world(mDir.filePath(QStringLiteral("scan.pgw")));
  ASSERT_TRUE(world.open(QIODevice::WriteOnly));
  // The centre of the first pixel at 15,65 with a size of 30 puts the corner at 0,80, the top left
  // of the canvas. The image therefore fills columns and rows 0..59.
  world.write("30\n0\n0\n-30\n15\n65\n");
  // Closing writes the buffered text out, so that the layer finds a complete world file.
  world.close();
  ImageLayer layer;
  ASSERT_TRUE(layer.SetFile(png)) << layer.LastError().toStdString();
  QImage img = Canvas();
  QPainter p(&img);
  DrawImageLayer(p, PixelView(img), layer);
  p.end();
  // No tolerance is given, and the points lie on both sides of the seam between columns and rows
  // 29 and 30, so a shift of one pixel or any blending fails.
  EXPECT_TRUE(Near(img.pixel(1, 1), Qt::red, 0));
  EXPECT_TRUE(Near(img.pixel(29, 29), Qt::red, 0));
  EXPECT_TRUE(Near(img.pixel(30, 29), Qt::green, 0));
  EXPECT_TRUE(Near(img.pixel(29, 30), Qt::blue, 0));
  EXPECT_TRUE(Near(img.pixel(59, 59), Qt::black, 0));
  EXPECT_TRUE(IsWhite(img.pixel(60, 30)));
  EXPECT_TRUE(IsWhite(img.pixel(30, 60)));
}

// --- Large drawings split into bands

namespace {

// Sets how drawings are split for the life of the object.
struct BandSplit {
  // The old limits are copied before the body changes them. Limits() refers to shared settings, so
  // an object of this type must stay in scope for the whole drawing that it governs. Zero minimum
  // work lets even small test drawings split.
  explicit BandSplit(int bands) : saved(draw::Limits()) {
    draw::Limits().bands = bands;
    draw::Limits().minWork = 0;
  }
  // Restores the limits on leaving the scope, even when a fatal assertion returns from the test
  // early.
  ~BandSplit() { draw::Limits() = saved; }
  draw::BandLimits saved;
};

// A fixed sequence of numbers in [0, 1).
struct Numbers {
  // Unsigned overflow wraps, so the sequence is the same on each platform. Dropping the low 8 bits
  // leaves 24, and dividing by 2^24 keeps the result below 1.
  std::uint32_t state = 12345;
  double Next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1 << 24);
  }
};

// Slivers, triangles and specks all over a 200 x 150 map: sharp corners
// throw long mitre joins across the rows where bands meet.
std::vector<Record> Scattered(int shapeType, int count) {
  Numbers n;
  std::vector<Record> out;
  for (int i = 0; i < count; ++i) {
    // Positions reach 10 units beyond the map on each side, so some figures are cut by its border.
    const double x = n.Next() * 220 - 10, y = n.Next() * 170 - 10;
    // Each ninth figure is a speck of 0.3 units, small enough to take the path for areas under a
    // pixel; the others measure 3 to 43.
    const double size = i % 9 == 0 ? 0.3 : 3 + n.Next() * 40;
    shp::Geometry g;
    g.shapeType = shapeType;
    if (shapeType == moShapeTypePoint) {
      g.xy = {x, y};
    } else if (i % 3 == 1) {
      // A needle: the mitre at its tip reaches furthest.
      const double a = n.Next() * 6.283, ex = x + size * std::cos(a), ey = y + size * std::sin(a);
      // The third point stands 0.08 of the length to the side of the far end, which leaves an
      // angle of under 5 degrees at x,y.
      g.xy = {x, y, ex, ey, ex - 0.08 * size * std::sin(a), ey + 0.08 * size * std::cos(a)};
      // Stored polygon rings repeat their first point, while lines stay open.
      if (shapeType == moShapeTypePolygon) g.xy.insert(g.xy.end(), {x, y});
      g.parts = {0};
    } else {
      g.xy = {x, y, x + size * n.Next(), y + size, x + size, y + size * n.Next() * 0.2};
      if (shapeType == moShapeTypePolygon) g.xy.insert(g.xy.end(), {x, y});
      g.parts = {0};
    }
    // The box is worked out from the coordinates, so this has to follow the last change to them.
    draw::ComputeBox(g);
    // The remainders give 40 names that repeat, a first number of 0..6 and a second of 1..5, so
    // that value maps, classes, labels and charts all have groups to work with.
    out.push_back(Record{g, QStringLiteral("第%1号").arg(i % 40), double(i % 7), double(i % 5 + 1)});
  }
  return out;
}

}  // namespace

TEST(DrawBands, SplittingADrawingIntoBandsChangesNoPixel) {
  auto outlined = [](int color, int style, int size) {
    Symbol s = Fill(color, style, true, 0x204080);
    s.SetSize(size);
    return s;
  };
  auto line = [](int color, int style, int size) {
    Symbol s;
    s.SetSymbolType(moLineSymbol);
    s.SetColor(color);
    s.SetStyle(style);
    s.SetSize(size);
    return s;
  };
  auto marker = [](int style, int size) {
    Symbol s = Marker(kBlue, size);
    s.SetStyle(style);
    s.SetOutline(true);
    s.SetOutlineColor(kRed);
    // The letter marker is turned so that its pixels do not line up with the rows where bands
    // meet.
    if (style == moTrueTypeMarker) {
      s.SetFont(QFont(QStringLiteral("DejaVu Sans")));
      s.SetCharacterIndex('W');
      s.SetRotation(30);
    }
    return s;
  };
  struct Case {
    const char* what;
    std::function<MapLayer()> layer;
  } cases[] = {
      {"fills with wide mitred outlines, hatches and specks by value",
       [&] {
         MapLayer l = Layer(moShapeTypePolygon, Scattered(moShapeTypePolygon, 160));
         l.SetSymbol(outlined(kGreen, moSolidFill, 4));
         auto r = std::make_shared<ValueMapRenderer>();
         r->SetField(QStringLiteral("甲"));
         r->SetValueCount(3);
         // The field runs from 0 to 6. The values 0 to 2 get their own symbols and 3 to 6 share
         // the default, so all four outline widths appear in one drawing.
         for (int i = 0; i < 3; ++i) r->SetValue(i, QString::number(i));
         r->Symbol(0) = outlined(kRed, moDiagonalCrossFill, 6);
         r->Symbol(1) = outlined(kBlue, moSolidFill, 1);
         r->Symbol(2) = outlined(kWhite, moTransparentFill, 9);
         r->DefaultSymbol() = outlined(0x808080, moGrayFill, 3);
         l.SetRenderer(r);
         return l;
       }},
      {"wide, dashed and thin lines",
       [&] {
         MapLayer l = Layer(moShapeTypeLine, Scattered(moShapeTypeLine, 120));
         l.SetSymbol(line(kRed, moSolidLine, 5));
         auto r = std::make_shared<ClassBreaksRenderer>();
         r->SetField(QStringLiteral("甲"));
         r->SetBreakCount(2);
         // The values 0 to 2 get the wide line, 3 and 4 the dashed one, and 5 and 6 the line of
         // size zero.
         r->SetBreak(0, 2);
         r->SetBreak(1, 4);
         r->Symbol(0) = line(kRed, moSolidLine, 5);
         r->Symbol(1) = line(kBlue, moDashDotLine, 2);
         r->Symbol(2) = line(0, moSolidLine, 0);
         l.SetRenderer(r);
         return l;
       }},
      {"markers of every kind",
       [&] {
         MapLayer l = Layer(moShapeTypePoint, Scattered(moShapeTypePoint, 150));
         auto r = std::make_shared<ValueMapRenderer>();
         r->SetSymbolType(moPointSymbol);
         r->SetField(QStringLiteral("甲"));
         r->SetValueCount(4);
         for (int i = 0; i < 4; ++i) r->SetValue(i, QString::number(i));
         r->Symbol(0) = marker(moCircleMarker, 12);
         r->Symbol(1) = marker(moTriangleMarker, 9);
         r->Symbol(2) = marker(moCrossMarker, 14);
         r->Symbol(3) = marker(moTrueTypeMarker, 16);
         r->DefaultSymbol() = marker(moSquareMarker, 7);
         l.SetRenderer(r);
         return l;
       }},
      {"labels placed and turned, dots and charts over fills",
       [&] {
         MapLayer l = Layer(moShapeTypePolygon, Scattered(moShapeTypePolygon, 100));
         l.SetSymbol(outlined(kGreen, moSolidFill, 1));
         auto placer = std::make_shared<LabelPlacer>();
         placer->SetField(QStringLiteral("名称"));
         placer->DefaultSymbol() = Text(8);
         auto turned = std::make_shared<LabelRenderer>();
         turned->SetField(QStringLiteral("乙"));
         turned->Symbol(0) = Text(11);
         turned->Symbol(0).SetRotation(35);
         turned->SetAllowDuplicates(true);
         auto dots = std::make_shared<DotDensityRenderer>();
         dots->SetField(QStringLiteral("乙"));
         // The second number is 1 to 5, so at 0.2 a dot each area gets 5 to 25 dots.
         dots->SetDotValue(0.2);
         auto charts = std::make_shared<ChartRenderer>();
         charts->SetFieldCount(2);
         charts->SetField(0, QStringLiteral("甲"));
         charts->SetField(1, QStringLiteral("乙"));
         charts->SetSize(10);
         auto group = std::make_shared<GroupRenderer>();
         // Dots and charts are drawn before the two label renderers, so the texts lie over them.
         for (RendererPtr r : {RendererPtr(dots), RendererPtr(charts), RendererPtr(placer),
                               RendererPtr(turned)})
           group->Add(r);
         l.SetRenderer(group);
         return l;
       }},
  };
  // A plain image, a painter moved and clipped as the map widget's, and an
  // image of a high-density screen.
  struct Target {
    const char* what;
    qreal dpr;
    bool moved;
  } targets[] = {{"plain", 1, false}, {"moved and clipped", 1, true}, {"two pixels a point", 2, false}};
  for (const Case& c : cases) {
    const MapLayer layer = c.layer();
    for (const Target& t : targets) {
      SCOPED_TRACE(std::string(c.what) + ", " + t.what);
      auto draw = [&](int bands) {
        // Declared first so that the split limits hold through both the band check and the
        // drawing, and are restored when the lambda returns.
        const BandSplit split(bands);
        // The pixel size grows with the ratio while painter coordinates stay at 200 x 150, so the
        // same view serves all targets.
        QImage img(QSize(200, 150) * t.dpr, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(t.dpr);
        img.fill(Qt::white);
        QPainter p(&img);
        MapView v;
        v.extent = Rectangle(0, 150, 200, 0);
        v.device = QRectF(0, 0, 200, 150);
        if (t.moved) {
          p.translate(7, -5);
          p.setClipRect(QRectF(10, 12, 170, 120));
        }
        // Confirms that the drawing really is split as asked. Otherwise the comparison below could
        // pass by comparing two whole drawings.
        EXPECT_EQ(draw::Bands(p, 1).Count(), bands);
        DrawLayer(p, v, layer, CoordSys());
        return img;
      };
      const QImage whole = draw(1);
      // Guards against agreement between images that are nearly blank.
      EXPECT_GT(CountPixels(whole, [](QRgb c) { return !IsWhite(c); }), 3000);
      EXPECT_EQ(DifferingPixels(draw(5), whole, 0), 0);
    }
  }
}

TEST_F(ShapefileLayers, ThematicMapsOfAnEditedFileDrawAsTheSameRecordsInMemory) {
  // A value map and classes read from a shapefile's table, edited, packed
  // and added to, look as the same records held in memory, whole and in
  // bands (the table read side by side).
  std::shared_ptr<GeoDataset> ds = mConn.AddGeoDataset(
      QStringLiteral("林"), moShapeTypePolygon,
      TableOf({{"名称", moString, 8}, {"甲", moDouble, 8, 2}, {"乙", moDouble, 8, 2}}));
  ASSERT_TRUE(ds);
  FeatureStore& store = *ds->Store();
  // The second name ends in a space and the fourth is null. Records are written with trimmed
  // names, while the renderer below uses the untrimmed one, so matching must ignore the space.
  const QString names[] = {QStringLiteral("杉木"), QStringLiteral("马尾松 "), QStringLiteral("阔叶"),
                           QString()};
  std::vector<Record> mirror;  // the file's records as they should read
  auto cell = [](int i) {
    // Six columns and four rows of 20 units fill the 120 x 80 canvas, with a gap of 2 units
    // between boxes.
    const double x = i % 6 * 20, y = i / 6 * 20;
    return Box(x + 1, y + 1, x + 19, y + 19);
  };
  auto put = [&](int fid, const Record& r) {
    const QVariantList values{r.name, r.a, r.b};
    const Shape shape = shp::ToShape(r.g);
    // A negative number means append; any other replaces the record with that number. Both results
    // come back as success or failure.
    if (fid < 0) return store.Append(values, shape) >= 0;
    return store.SetRecord(fid, values, shape);
  };
  for (int i = 0; i < 24; ++i) {
    // The steps of 1.25 fit the two decimals of the file's field, so the table gives back the very
    // numbers held in memory.
    mirror.push_back({cell(i), names[i % 4].trimmed(), (i % 5) * 1.25, QVariant()});
    ASSERT_TRUE(put(-1, mirror.back()));
  }
  ASSERT_TRUE(store.Commit());
  mirror[3] = {cell(3), QStringLiteral("杉木"), 4.0, QVariant()};  // changed, not written yet
  ASSERT_TRUE(put(3, mirror[3]));
  ASSERT_TRUE(store.Remove(0));
  // The mirror drops its first entry as well, so that its positions agree with the record numbers
  // after packing.
  mirror.erase(mirror.begin());
  ASSERT_TRUE(store.Commit());  // packed: the records are renumbered
  // Record 5 was number 6 before packing, hence cell(6). This change and the record appended below
  // stay uncommitted, so the drawing has to combine them with what the file holds.
  mirror[5] = {cell(6), QStringLiteral("阔叶"), QVariant(), QVariant()};
  ASSERT_TRUE(put(5, mirror[5]));
  // Fills the cell that the removed record left empty, so a removed record that is still drawn
  // would show as a wrong colour.
  mirror.push_back({cell(0), QStringLiteral("马尾松"), 2.5, QVariant()});
  ASSERT_TRUE(put(-1, mirror.back()));

  MapLayer file;
  file.SetGeoDataset(ds);
  MapLayer memory = Layer(moShapeTypePolygon, mirror);
  auto values = std::make_shared<ValueMapRenderer>();
  values->SetField(QStringLiteral("名称"));
  values->SetValueCount(3);
  const int colors[] = {kRed, kGreen, kBlue};
  for (int i = 0; i < 3; ++i) {
    values->SetValue(i, names[i]);
    values->Symbol(i) = Fill(colors[i], moSolidFill, true, 0);
  }
  values->DefaultSymbol() = Fill(0x808080, moSolidFill, true, kRed);
  auto classes = std::make_shared<ClassBreaksRenderer>();
  classes->SetField(QStringLiteral("甲"));
  classes->SetBreakCount(2);
  // 1.25 occurs as a value and sits on a break, so the file and the memory layer must both put it
  // in the lower class. Record 5 has no number and falls in none.
  classes->SetBreak(0, 1.25);
  classes->SetBreak(1, 3);
  classes->RampColors(kWhite, kGreen);
  for (const RendererPtr& r : {RendererPtr(values), RendererPtr(classes)}) {
    file.SetRenderer(r);
    memory.SetRenderer(r);
    // Drawn from memory before the split limits are set for the file drawings, and used as the
    // reference for both band counts.
    const QImage expected = Draw(memory);
    EXPECT_GT(CountPixels(expected, [](QRgb c) { return !IsWhite(c); }), 2000);
    for (int bands : {1, 4}) {
      SCOPED_TRACE(bands);
      const BandSplit split(bands);
      EXPECT_EQ(DifferingPixels(Draw(file), expected, 0), 0);
    }
  }
}

TEST_F(ShapefileLayers, ABigLayerReadAsItIsDrawnLooksAsTheSameRecordsInMemory) {
  // Two frames of a million vertices take the .shp past what a redraw
  // keeps: its shapes are read as they are drawn, band by band, beside the
  // ones the store holds (one changed, one read before); a removed record
  // and a null one draw nothing.
  std::shared_ptr<GeoDataset> ds = mConn.AddGeoDataset(
      QStringLiteral("大林"), moShapeTypePolygon,
      TableOf({{"名称", moString, 8}, {"甲", moDouble, 8, 2}, {"乙", moDouble, 8, 2}}));
  ASSERT_TRUE(ds);
  // Walks round the box in n equal steps, starting along the bottom edge and then up the right
  // side, and finally closes the ring.
  auto frame = [](double x0, double y0, double x1, double y1, int n) {
    shp::Geometry g;
    g.shapeType = moShapeTypePolygon;
    const double w = x1 - x0, h = y1 - y0, perimeter = 2 * (w + h);
    for (int i = 0; i < n; ++i) {
      double d = perimeter * i / n;
      double x = x0, y = y0;
      if (d < w) {
        x += d;
      } else if ((d -= w) < h) {
        x = x1, y += d;
      } else if ((d -= h) < w) {
        x = x1 - d, y = y1;
      } else {
        y = y1 - (d - w);
      }
      g.xy.insert(g.xy.end(), {x, y});
    }
    g.xy.insert(g.xy.end(), {x0, y0});
    g.parts = {0};
    draw::ComputeBox(g);
    return g;
  };
  std::vector<Record> records = Scattered(moShapeTypePolygon, 120);
  records.insert(records.begin() + 30, Record{frame(20, 20, 180, 130, 1'050'000), "甲框"});
  records.insert(records.begin() + 90, Record{frame(60, 5, 140, 145, 1'050'000), "乙框"});
  FeatureStore& made = *ds->Store();
  for (const Record& r : records)
    ASSERT_GE(made.Append({r.name, r.a, r.b}, shp::ToShape(r.g)), 0);
  // A record without a shape goes into the file but not into the list used for comparison, since
  // it should leave no ink.
  ASSERT_GE(made.Append({QStringLiteral("无"), 1, 1}, Shape()), 0);
  ASSERT_TRUE(made.Commit());
  // Lets go of the test's own handle to the dataset before the same file is opened as a separate
  // store.
  ds.reset();

  QString error;
  std::shared_ptr<FeatureStore> store =
      FeatureStore::OfShapefile(mDir.filePath(QStringLiteral("大林.shp")), &error);
  ASSERT_TRUE(store) << error.toStdString();
  // Without this the test could pass through the ordinary route with all shapes held in memory,
  // and reading while drawing would go untested.
  ASSERT_TRUE(store->DrawsFromFiles());
  EXPECT_EQ(store->GeometryOf(10).xy, records[10].g.xy);  // held from now on
  // Changes the record in the list and in the store alike. This comes before the removal of 70,
  // and 50 lies below that, so the numbers still agree.
  records[50] = {frame(100, 60, 110, 70, 40), records[50].name, records[50].a, records[50].b};
  ASSERT_TRUE(store->SetRecord(50, {records[50].name, records[50].a, records[50].b},
                               shp::ToShape(records[50].g)));
  // Not committed: the file still contains the record, and drawing has to skip it by the store's
  // own knowledge.
  ASSERT_TRUE(store->Remove(70));
  records.erase(records.begin() + 70);
  MapLayer file;
  file.SetGeoDataset(GeoDataset::FromStore(store, QStringLiteral("大林")));
  MapLayer memory = Layer(moShapeTypePolygon, records);
  // Without a fill the two large frames cannot hide the figures drawn before them, so a missing or
  // misplaced record stays visible.
  Symbol s = Fill(kGreen, moTransparentFill, true, 0x204080);
  s.SetSize(3);
  file.SetSymbol(s);
  memory.SetSymbol(s);

  // The scattered figures are spread over 200 x 150 units, so the usual 120 x 80 canvas would
  // leave part of them out.
  const QImage expected = Draw(memory, 200, 150);
  EXPECT_GT(CountPixels(expected, [](QRgb c) { return !IsWhite(c); }), 4000);
  for (int bands : {1, 4}) {
    SCOPED_TRACE(bands);
    const BandSplit split(bands);
    EXPECT_EQ(DifferingPixels(Draw(file, 200, 150), expected, 0), 0);
  }
}

TEST(DrawBands, OnlyImagesWhoseDrawingCannotChangeAreSplit) {
  const BandSplit split(4);
  QImage img(200, 150, QImage::Format_RGB32);
  // A count of 1 means that the drawing stays whole. Scaling and a clip on whole pixels can be
  // split; a rotation, a clip of several rectangles or a clip edge at half a pixel cannot.
  struct Case {
    const char* what;
    std::function<void(QPainter&)> setUp;
    int bands;
  } cases[] = {
      {"scaled and clipped to a rectangle",
       [](QPainter& p) {
         p.scale(2, 0.5);
         p.setClipRect(QRect(0, 0, 50, 100));
       },
       4},
      {"turned", [](QPainter& p) { p.rotate(10); }, 1},
      {"clipped to two rectangles",
       [](QPainter& p) { p.setClipRegion(QRegion(0, 0, 10, 10) + QRegion(50, 50, 10, 10)); }, 1},
      {"clipped between pixels", [](QPainter& p) { p.setClipRect(QRectF(0.5, 0, 100, 100)); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QPainter p(&img);
    c.setUp(p);
    EXPECT_EQ(draw::Bands(p, 1).Count(), c.bands);
  }
  // Other devices, and too little to draw.
  QImage indexed(200, 150, QImage::Format_Indexed8);
  QPainter onIndexed(&indexed);
  EXPECT_EQ(draw::Bands(onIndexed, 1).Count(), 1);
  // Changes the limit directly; the BandSplit object above still restores the original when the
  // test ends. Work of 99 stays whole, and 100, equal to the limit, is split.
  draw::Limits().minWork = 100;
  QPainter small(&img);
  EXPECT_EQ(draw::Bands(small, 99).Count(), 1);
  EXPECT_EQ(draw::Bands(small, 100).Count(), 4);
}

TEST(DrawBands, SideBySideWorkCoversEveryItemOnce) {
  const BandSplit split(4);
  // The counters are atomic because ranges may run on different threads. Should two ranges overlap
  // by mistake, the count still comes out right and shows it.
  std::vector<std::atomic<int>> seen(1000);
  // Ranges are half open, so one may begin where the previous ends. A gap leaves a 0 behind and an
  // overlap a 2.
  draw::InParallel(1000, 1000, [&](int begin, int end) {
    for (int i = begin; i < end; ++i) ++seen[size_t(i)];
  });
  for (const std::atomic<int>& s : seen) ASSERT_EQ(s.load(), 1);
}

TEST(LabelSpaces, NoTextIsNarrowerThanItsNarrowestWidth) {
  // Kerning pairs, ligatures, digits and signs, CJK and full-width forms:
  // shaped, never narrower than the bound that lets a label be left out
  // unshaped; texts of other scripts get no bound.
  const QString texts[] = {QStringLiteral("AVATAR WAVE To LT"), QStringLiteral("office affluent"),
                           QStringLiteral("130731020015-2023-LB0500-XB00019-0048599"),
                           QStringLiteral("林地权属 国有"), QStringLiteral("（１２３）ＡＢＣ"),
                           QStringLiteral("i.i,i;i:1l|"), QStringLiteral("W")};
  for (const char* family : {"DejaVu Sans", "DejaVu Serif", "Noto Sans CJK SC"}) {
    for (int px : {7, 13, 30}) {
      QFont font{QString::fromLatin1(family)};
      font.setPixelSize(px);
      const QFontMetricsF fm(font);
      // The bound belongs to one font and size, so a new one is made for each pair.
      draw::NarrowestWidth narrowest(fm);
      for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString() + " in " + family);
        const double w = narrowest.Of(t);
        EXPECT_GT(w, 0);
        // The bound may be too small but never too large: an overestimate would leave out a label
        // that fits.
        EXPECT_LE(w, fm.horizontalAdvance(t));
      }
      // Zero means that no bound is known, so such a text has to be shaped before its width can be
      // judged.
      EXPECT_EQ(narrowest.Of(QStringLiteral("e\u0301")), 0);     // a combining accent
      EXPECT_EQ(narrowest.Of(QStringLiteral("سلام")), 0);  // joined letters
    }
  }
}

// The edges of the painter's own stroke of a closed ring with `pen`.
static std::vector<std::vector<QPointF>> StrokeEdges(const std::vector<QPointF>& ring, const QPen& pen) {
  // Starts from the first point, so the ring must not be empty.
  QPainterPath closed(ring[0]);
  for (size_t i = 1; i < ring.size(); ++i) closed.lineTo(ring[i]);
  closed.lineTo(ring[0]);
  std::vector<std::vector<QPointF>> edges;
  // The stroke comes back as polygons, whose sides are the borders between painted and unpainted.
  for (const QPolygonF& poly : QPainterPathStroker(pen).createStroke(closed).toSubpathPolygons())
    edges.emplace_back(poly.begin(), poly.end());
  return edges;
}

TEST(PenOutlines, CoverWhatThePenPaintsButOnItsEdges) {
  // Rings of every kind of corner: needles (mitres cut at the limit),
  // right angles, straight runs, repeated and nearly repeated points, both
  // turning directions, a ring under a pixel, far from the origin. Filled
  // by the winding rule, the outline paints what the painter's aliased pen
  // paints, but for pixels within a pixel of the stroke's edges; pixels
  // well inside the pen's band are always painted.
  Numbers n;
  std::vector<std::vector<QPointF>> rings = {
      {{10, 10}, {90, 12}, {12, 14}},
      {{100, 60}, {20, 62.5}, {100, 61}},
      {{20, 20}, {80, 20}, {80, 70}, {20, 70}},
      {{20, 20}, {20, 70}, {80, 70}, {80, 20}, {20, 20}},
      {{10, 50}, {30, 50}, {50, 50}, {50, 50}, {70, 50.0000000001}, {70, 80}},
      {{30, 30}, {60, 30}, {90, 30}, {90, 30.4}, {60, 60}},
      {{50.2, 40.1}, {50.5, 40.3}, {50.3, 40.6}},
      {{40, 40}, {70, 40}},
      {{4000.25, 3000.5}, {4040.75, 3001}, {4039, 3030.125}, {4000.25, 3000.5}},
  };
  for (int k = 0; k < 200; ++k) {
    std::vector<QPointF> ring;
    // Random rings have 3 to 14 points within 5..95 by 5..75. They often cross themselves, which
    // the winding rule has to cope with.
    const int count = 3 + int(n.Next() * 12);
    for (int i = 0; i < count; ++i) ring.emplace_back(5 + n.Next() * 90, 5 + n.Next() * 70);
    rings.push_back(ring);
  }
  // Distance from a point to the nearest side, the closing one included. For a side 0,0 to 10,0
  // and the point 4,3, len is 100, t is 40 / 100 and the result is 3. Clamping t keeps the foot on
  // the side, and a repeated point, with len 0, is measured as a point.
  auto distance = [](const QPointF& p, const std::vector<QPointF>& ring) {
    double best = 1e300;
    for (size_t i = 0; i < ring.size(); ++i) {
      const QPointF a = ring[i], b = ring[(i + 1) % ring.size()], v = b - a;
      const double len = QPointF::dotProduct(v, v);
      const double t = len > 0 ? std::clamp(QPointF::dotProduct(p - a, v) / len, 0.0, 1.0) : 0;
      best = std::min(best, std::hypot(p.x() - a.x() - t * v.x(), p.y() - a.y() - t * v.y()));
    }
    return best;
  };
  long inked = 0, differing = 0;
  for (const double width : {1.5, 4.0, 9.0}) {
    for (const double limit : {2.0, 0.5, 6.0}) {
      QPen pen(QColor(60, 110, 40), width);
      pen.setJoinStyle(Qt::MiterJoin);
      pen.setMiterLimit(limit);
      for (size_t r = 0; r < rings.size(); ++r) {
        SCOPED_TRACE(testing::Message()
                     << "ring " << r << ", width " << width << ", limit " << limit);
        const std::vector<QPointF>& ring = rings[r];
        // Width and limit must equal those of the pen above, or the two outlines would differ in
        // their mitres and not just at the edges.
        draw::PenOutline ours(width, limit);
        ours.AddRing(ring.data(), int(ring.size()));
        QImage penned = Canvas(), filled = Canvas();
        QPainter p(&penned);
        p.setPen(pen);
        p.drawPolygon(ring.data(), int(ring.size()));
        p.end();
        QPainter f(&filled);
        f.setPen(Qt::NoPen);
        f.setBrush(pen.color());
        const std::vector<QPointF>& polygon = ours.Polygon();
        // The outline overlaps itself at corners and crossings. The winding rule paints such
        // places, where an odd-even fill could leave holes.
        f.drawPolygon(polygon.data(), int(polygon.size()), Qt::WindingFill);
        f.end();
        // Marks the pixels close to the stroke's edges, where the two ways of filling may round
        // differently. Elsewhere not one pixel may differ.
        const std::vector<char> near = NearEdges(StrokeEdges(ring, pen), 120, 80);
        ASSERT_EQ(DifferingAwayFrom(near, filled, penned), 0);
        for (int y = 0; y < 80; ++y) {
          for (int x = 0; x < 120; ++x) {
            const bool mine = filled.pixel(x, y) != qRgb(255, 255, 255);
            // Counts pixels that either image has painted, so the printed share also covers ink
            // that just one of them shows.
            inked += mine || penned.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
            differing += filled.pixel(x, y) != penned.pixel(x, y) ? 1 : 0;
            // Measured from the pixel's centre, with one pixel of margin. A width of 9 checks
            // centres within 3.5 of the ring and a width of 4 those within 1; at 1.5 the limit is
            // negative and no pixel qualifies.
            if (distance(QPointF(x + 0.5, y + 0.5), ring) < width / 2 - 1) {
              ASSERT_TRUE(mine) << "not painted at (" << x << ", " << y << ")";
            }
          }
        }
      }
    }
  }
  std::printf("  wide mitred outlines: %ld of %ld inked pixels differ from the pen's (%.2f %%)\n",
              differing, inked, inked ? 100.0 * differing / double(inked) : 0.0);
  // Two rings in one outline, and the same rings one at a time, paint alike.
  QPen pen(QColor(60, 110, 40), 4);
  pen.setJoinStyle(Qt::MiterJoin);
  // One object collects all the rings, and the other is cleared and refilled for each, so the
  // joined polygon is checked against separate ones.
  draw::PenOutline both(4, 2), each(4, 2);
  QImage one = Canvas(), apart = Canvas();
  QPainter o(&one), a(&apart);
  for (QPainter* q : {&o, &a}) {
    q->setPen(Qt::NoPen);
    q->setBrush(pen.color());
  }
  // The first nine rings are the fixed ones, so 9 to 13 are the first five random rings, all of
  // them lying on the canvas.
  for (size_t r = 9; r < 14; ++r) {
    both.AddRing(rings[r].data(), int(rings[r].size()));
    each.Clear();
    each.AddRing(rings[r].data(), int(rings[r].size()));
    a.drawPolygon(each.Polygon().data(), int(each.Polygon().size()), Qt::WindingFill);
  }
  o.drawPolygon(both.Polygon().data(), int(both.Polygon().size()), Qt::WindingFill);
  QImage path = Canvas();
  QPainter pp(&path);
  // The outline taken as a path is a third way to paint the same area. The colour is opaque, so
  // places painted twice in the separate drawing look no different.
  pp.fillPath(both.Path(), pen.color());
  pp.end();
  o.end();
  a.end();
  EXPECT_EQ(DifferingPixels(one, apart, 0), 0);
  EXPECT_EQ(DifferingPixels(path, apart, 0), 0);
}

TEST(PenOutlines, AreasWithWideOutlinesLookAsThePenDrawsThem) {
  // Areas drawn with a wide outline look as the painter's pen draws them:
  // overlapping rings one after the other (each filled over the outline
  // before it), and a ring with a hole and an island (a path of rings).
  Symbol wide = Fill(kGreen, moSolidFill, true, kBlue);
  wide.SetSize(5);
  QPen pen(QColor(0, 0, 255), 5);
  pen.setJoinStyle(Qt::MiterJoin);
  const std::vector<std::vector<QPointF>> areas = {
      {{10, 10}, {12, 70}, {60, 40}, {110, 72}, {100, 8}},
      {{40, 20}, {80, 20}, {75, 35}},
      {{55, 24}, {65, 24}, {60, 28}}};
  // Paints the expected image with the painter's own pen: as separate polygons, where later ones
  // cover earlier outlines, or as one path whose odd-even rule opens the hole and fills the
  // island.
  auto theirs = [&](bool onePath) {
    QImage img = Canvas();
    QPainter q(&img);
    q.setPen(pen);
    q.setBrush(Qt::green);
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const std::vector<QPointF>& ring : areas) {
      std::vector<QPointF> flipped;
      // The areas are in map units with y up, so they are turned over for the 80-row canvas before
      // the painter gets them.
      for (const QPointF& pt : ring) flipped.emplace_back(pt.x(), 80 - pt.y());
      if (!onePath) q.drawPolygon(flipped.data(), int(flipped.size()), Qt::OddEvenFill);
      path.addPolygon(QPolygonF(QList<QPointF>(flipped.begin(), flipped.end())));
      path.closeSubpath();
    }
    if (onePath) q.drawPath(path);
    return img;
  };
  std::vector<Record> records;
  Polygon pg;
  for (const std::vector<QPointF>& ring : areas) {
    Points pts;
    for (const QPointF& pt : ring) pts.Add(Point(pt.x(), pt.y()));
    // The same rings go into one polygon of three parts for DrawShape and into three single
    // records for the layer, matching the two expected images.
    pg.Parts().Add(pts);
    shp::Geometry g;
    g.shapeType = moShapeTypePolygon;
    for (const QPointF& pt : ring) g.xy.insert(g.xy.end(), {pt.x(), pt.y()});
    g.parts = {0};
    draw::ComputeBox(g);
    records.push_back(Record{g});
  }
  MapLayer layer = Layer(moShapeTypePolygon, records);
  layer.SetSymbol(wide);
  // Through the painter or written straight into the image, the pen's
  // pixels but on the edges of its stroke.
  std::vector<std::vector<QPointF>> edges;
  // The edges of all three strokes are gathered into one list, since the comparison has to ignore
  // each ring's border wherever it falls.
  for (const std::vector<QPointF>& ring : areas) {
    std::vector<QPointF> flipped;
    for (const QPointF& pt : ring) flipped.emplace_back(pt.x(), 80 - pt.y());
    for (const std::vector<QPointF>& e : StrokeEdges(flipped, pen)) edges.push_back(e);
  }
  const std::vector<char> near = NearEdges(edges, 120, 80);
  for (const bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "written directly" : "through the painter");
    // The switch is shared by all drawing, so its former value is kept and put back before the
    // checks.
    const bool was = draw::DirectWriting();
    draw::DirectWriting() = direct;
    const QImage drawn = Draw(layer);
    QImage shape = Canvas();
    QPainter p(&shape);
    DrawShape(p, PixelView(shape), pg, wide);
    p.end();
    draw::DirectWriting() = was;
    EXPECT_EQ(DifferingAwayFrom(near, drawn, theirs(false)), 0);
    EXPECT_EQ(DifferingAwayFrom(near, shape, theirs(true)), 0);
  }
}
