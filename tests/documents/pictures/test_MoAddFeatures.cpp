#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "documents/pictures/MoAddFeatures.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/Screen.h"

namespace {

mo::Polygon Rect(double x, double y, double w, double h) {
  mo::Points ring;
  ring.Add(mo::Point(x, y));
  ring.Add(mo::Point(x, y + h));
  ring.Add(mo::Point(x + w, y + h));
  ring.Add(mo::Point(x + w, y));
  ring.Add(mo::Point(x, y));
  return mo::Polygon(ring);
}

// A hidden map of the size of the main window's picture map.
struct PictureMap {
  PictureMap() {
    map.resize(vb::Screen::PxX(5115), vb::Screen::PxY(3570));
    map.SetBackColor(0xFFFFFF);
  }
  QImage Picture() {
    const QString path = QDir::temp().filePath(QStringLiteral("moaddfeatures-test.png"));
    EXPECT_TRUE(map.ExportMap(mo::moExportPNG, path, 1.0));
    QImage img(path);
    QFile::remove(path);
    return img;
  }
  mo::Map map;
};

int RedPixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++n;
    }
  return n;
}

void RemoveTempPngs() {
  QDir temp(vb::App::Path() + QStringLiteral("/TEMP"));
  for (const QString& f : temp.entryList({QStringLiteral("*.png")}, QDir::Files)) temp.remove(f);
}

}  // namespace

// The scale in the picture is a plain figure: its whole part rounded down to
// a step of 500, 100, 10 or 1 by its size.
TEST(MoAddFeatures, ScaleIsRoundedDownToAPlainFigure) {
  const std::pair<double, double> cases[] = {{8, 8},     {57, 50},   {123, 100},    {499, 400},
                                             {500, 500}, {999, 500}, {12345, 12000}, {8.9, 8}};
  for (auto [s, expected] : cases) EXPECT_EQ(MoAddFeatures::RoundScale(s), expected) << s;
}

// A polygon or line is framed by its extent scaled by 1.3 about its centre, a
// point by 1000 map units each way; the map shows at least the frame.
TEST(MoAddFeatures, FramesTheShapeWithAMargin) {
  struct Case {
    const char* name;
    mo::Shape shape;
    double width, height, cx, cy;
  };
  mo::Points line;
  line.Add(mo::Point(0, 0));
  line.Add(mo::Point(100, 50));
  const Case cases[] = {
      {"polygon 800 by 400", Rect(1000, 2000, 800, 400), 1040, 520, 1400, 2200},
      {"line", mo::Line(line), 130, 65, 50, 25},
      {"point", mo::Point(5, 7), 2000, 2000, 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const mo::Rectangle f = MoAddFeatures::FrameOf(c.shape);
    EXPECT_NEAR(f.Width(), c.width, 1e-9);
    EXPECT_NEAR(f.Height(), c.height, 1e-9);
    EXPECT_NEAR(f.Center().X(), c.cx, 1e-9);
    EXPECT_NEAR(f.Center().Y(), c.cy, 1e-9);

    PictureMap m;
    MoAddFeatures picture;
    picture.Add(&m.map, mo::CoordSys(), c.shape, 0);
    EXPECT_TRUE(picture.key1);
    ASSERT_EQ(m.map.Layers().Count(), 1);
    const mo::Rectangle shown = m.map.Extent();
    EXPECT_LE(shown.MinX(), f.MinX() + 1e-6);
    EXPECT_GE(shown.MaxX(), f.MaxX() - 1e-6);
    EXPECT_LE(shown.MinY(), f.MinY() + 1e-6);
    EXPECT_GE(shown.MaxY(), f.MaxY() - 1e-6);
    EXPECT_EQ(picture.ScaleValue,
              MoAddFeatures::RoundScale(shown.Width() * 39.37 / (m.map.WidthTwips() / 1440)));
  }
}

// The shape shows only as drawn over the map (the scratch layer has the
// map's background colour), with markers and numbers, until Hide.
TEST(MoAddFeatures, ShapeIsDrawnOverTheMapUntilHidden) {
  PictureMap m;
  MoAddFeatures picture;
  picture.Range = int(m.map.WidthTwips() / 20);
  picture.Add(&m.map, mo::CoordSys(), Rect(0, 0, 800, 400), 0);
  const int drawn = RedPixels(m.Picture());
  EXPECT_GT(drawn, 100);  // the default outline is red
  ASSERT_TRUE(picture.Symbol1 && picture.PointSymbol && picture.TextSymbol1);
  EXPECT_EQ(picture.TextSymbol1->Font().family(), QStringLiteral("Times New Roman"));
  EXPECT_EQ(picture.TextSymbol1->HorizontalAlignment(), 3);
  EXPECT_EQ(picture.TextSymbol1->VerticalAlignment(), 2);

  picture.Hide();
  EXPECT_FALSE(picture.key1);
  EXPECT_EQ(RedPixels(m.Picture()), 0);
  EXPECT_EQ(m.map.Layers().Count(), 1);  // the invisible scratch layer stays

  // A symbol the caller gives is drawn instead of the default.
  MoAddFeatures black;
  mo::Symbol outline;
  outline.SetSymbolType(mo::moFillSymbol);
  outline.SetStyle(mo::moTransparentFill);
  outline.SetOutlineColor(0);
  black.Symbol1 = outline;
  mo::Symbol marker;
  marker.SetColor(0);
  black.PointSymbol = marker;
  black.Add(&m.map, mo::CoordSys(), Rect(0, 0, 800, 400), 0);
  EXPECT_EQ(RedPixels(m.Picture()), 0);
}

// No shape or no map does nothing; a shape of another kind leaves the map's
// layers as they were; a map-sheet background with no sheets set shows none
// and asks nothing.
TEST(MoAddFeatures, LeavesTheMapAloneWhenThereIsNothingToShow) {
  PictureMap m;
  MoAddFeatures picture;
  picture.Add(nullptr, mo::CoordSys(), Rect(0, 0, 10, 10), 0);
  picture.Add(&m.map, mo::CoordSys(), mo::Shape(), 0);
  EXPECT_FALSE(picture.key1);
  EXPECT_EQ(picture.BoundMap(), nullptr);

  picture.Add(&m.map, mo::CoordSys(), Rect(0, 0, 10, 10), 1);
  ASSERT_EQ(m.map.Layers().Count(), 1);
  EXPECT_EQ(m.map.Layers().Item(0).LayerType(), 0);  // no image layer
  const mo::Layer before = m.map.Layers().Item(0);

  mo::Points set;
  set.Add(mo::Point(1, 1));
  picture.Add(&m.map, mo::CoordSys(), mo::Shape(set), 0);
  EXPECT_TRUE(picture.key1);
  ASSERT_EQ(m.map.Layers().Count(), 1);
  EXPECT_TRUE(m.map.Layers().Item(0) == before);
}

// Pictures go into TEMP as PNG at print resolution, each under a new name.
TEST(MoAddFeatures, ExportsPngPicturesAtPrintResolutionUnderNewNames) {
  RemoveTempPngs();
  PictureMap m;
  MoAddFeatures picture;
  EXPECT_EQ(picture.ExportPicture(), QString());  // no map yet
  picture.Add(&m.map, mo::CoordSys(), Rect(0, 0, 800, 400), 0);
  const QString first = picture.ExportPicture();
  const QString second = picture.ExportPicture();
  const QString temp = vb::App::Path() + QStringLiteral("/TEMP/");
  EXPECT_EQ(first, temp + QStringLiteral("TEMP.png"));
  EXPECT_EQ(second, temp + QStringLiteral("TEMP(1).png"));
  const QImage img(first);
  ASSERT_FALSE(img.isNull());
  // 5115 twips at 300 dpi.
  EXPECT_NEAR(img.width(), 5115.0 / 1440 * MoAddFeatures::ExportDpi, 2);
  EXPECT_NEAR(img.dotsPerMeterX() * 0.0254, MoAddFeatures::ExportDpi, 1);
  EXPECT_GT(RedPixels(img), 300);
  RemoveTempPngs();
}
