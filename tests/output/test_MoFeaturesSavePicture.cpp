/*
 * Checks how at most six map features are laid out in a grid, written to a shapefile and drawn as
 * a picture. The fixture tests build shapes, hand them to SaveFeatures and judge the result by the
 * placed copies and cell sizes the object keeps, by the records read back from the shapefile, or
 * by the picture itself. Their files go to a TEMP folder made anew for each test, which the checks
 * on default file names depend on. The test on vertex numbers writes nothing and calls
 * NumberedVertices directly.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <vector>

#include "map/core/MoNormal.h"
#include "output/MoFeaturesSavePicture.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Symbol.h"
#include "platform/vb/App.h"

namespace {

// A program folder of its own, so that TEMP/Temp.* start free.
class FeaturePictures : public ::testing::Test {
 protected:
  // The variable has to be set before ResetPath, and the folder has to exist before the test body
  // runs, because the default file names resolve to TEMP under this home.
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    qputenv("TARVOKIN_HOME", home.path().toUtf8());
    vb::App::ResetPath();
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("TEMP")));  // made at start-up
  }
  // Undoes SetUp in the same order, variable first and then the path, so that no later test
  // resolves its files to this home. The folder itself goes when the QTemporaryDir member is
  // destroyed.
  void TearDown() override {
    qunsetenv("TARVOKIN_HOME");
    vb::App::ResetPath();
  }
  QString Temp(const QString& name) const { return home.path() + QStringLiteral("/TEMP/") + name; }
  QTemporaryDir home;
};

// Builds a w by h rectangle with (x, y) as its lowest corner values. The ring is given as four
// points, without repeating the first.
mo::Polygon Square(double x, double y, double w, double h) {
  return mo::Polygon(mo::Points{mo::Point(x, y), mo::Point(x + w, y), mo::Point(x + w, y + h), mo::Point(x, y + h)});
}

// Reads the shapes back in record order, which the tests rely on to tell frames from features. A
// shapefile that cannot be opened gives an empty list, so the size assertion of the caller fails
// before anything is indexed.
std::vector<mo::Shape> Records(const QString& shapefile) {
  std::vector<mo::Shape> out;
  std::optional<mo::MapLayer> layer = MoNormal().PathToLayer(shapefile);
  if (!layer) return out;
  auto rs = layer->Records();
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
    out.push_back(rs->Fields(QStringLiteral("shape")).Value().value<mo::Shape>());
  return out;
}

// Measured from the corner of the layout at (0, 0), with y growing upwards. Of two features the
// first has y = 1.5 and so stands above the second at 0.5; x = 1.0 is the middle of a cell two
// columns wide.
struct Centre {
  double x, y;  // in cells
};

// The cell centres of each count, in list order, in units of the cell size.
const std::vector<std::vector<Centre>> kCentres = {
    {{0.5, 0.5}},
    {{0.5, 1.5}, {0.5, 0.5}},
    {{1.0, 1.5}, {0.5, 0.5}, {1.5, 0.5}},
    {{0.5, 1.5}, {1.5, 1.5}, {0.5, 0.5}, {1.5, 0.5}},
    {{1.0, 2.5}, {0.5, 1.5}, {1.5, 1.5}, {0.5, 0.5}, {1.5, 0.5}},
    {{0.5, 2.5}, {1.5, 2.5}, {0.5, 1.5}, {1.5, 1.5}, {0.5, 0.5}, {1.5, 0.5}},
};

}  // namespace

// Runs each count from one to six. For n = 6 the largest width is 250 (k = 5) and the largest
// height 300 (k = 0), so a cell measures 287.5 by 345 and the first feature is centred at (0.5 *
// 287.5, 2.5 * 345) = (143.75, 862.5).
TEST_F(FeaturePictures, PolygonsStandCentredInTheirCellsAfterTheFrames) {
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    // Polygons of different sizes far from the origin: the cell takes the
    // largest width and the largest height, which come from different ones.
    std::vector<mo::Shape> features;
    // Width grows with k while height shrinks, from 100 by 300 to 250 by 100 at k = 5, so no
    // single polygon decides both cell sizes once n exceeds one.
    for (int k = 0; k < n; ++k)
      features.emplace_back(Square(500000 + 1000 * k, 4000000 - 700 * k, 100 + 30 * k, 300 - 40 * k));
    // SaveFeatures works on the caller's own vector and can shorten it, so a copy is kept to
    // compare with.
    const std::vector<mo::Shape> before = features;
    MoFeaturesSavePicture pictures;
    pictures.SaveFeatures(nullptr, features, Temp(QStringLiteral("p%1.png").arg(n)),
                          Temp(QStringLiteral("p%1.shp").arg(n)));
    double maxW = 0, maxH = 0;
    for (const mo::Shape& s : before) {
      maxW = std::max(maxW, s.Extent().Width());
      maxH = std::max(maxH, s.Extent().Height());
    }
    // The factor leaves a margin of 15 percent of the largest feature, shared between the two
    // sides because the feature is centred.
    EXPECT_NEAR(pictures.CellWidth, maxW * 1.15, 1e-9);
    EXPECT_NEAR(pictures.CellHeight, maxH * 1.15, 1e-9);
    ASSERT_EQ(int(pictures.PlacedShapes.size()), n);
    for (int k = 0; k < n; ++k) {
      const mo::Point c = pictures.PlacedShapes[std::size_t(k)].Extent().Center();
      EXPECT_NEAR(c.X(), kCentres[std::size_t(n - 1)][std::size_t(k)].x * pictures.CellWidth, 1e-6) << k;
      EXPECT_NEAR(c.Y(), kCentres[std::size_t(n - 1)][std::size_t(k)].y * pictures.CellHeight, 1e-6) << k;
      // Placing moves a shape without scaling it, so its width has to survive.
      EXPECT_NEAR(pictures.PlacedShapes[std::size_t(k)].Extent().Width(), before[std::size_t(k)].Extent().Width(), 1e-6);
      // The caller's shapes do not move.
      EXPECT_EQ(features[std::size_t(k)].Extent().Left(), before[std::size_t(k)].Extent().Left());
    }
    // Frames first (as many as the layout has cells), then the features.
    const MoFeaturesSavePicture::Layout layout = MoFeaturesSavePicture::LayoutOf(n);
    const std::vector<mo::Shape> records = Records(pictures.SaveShapePath);
    ASSERT_EQ(records.size(), layout.frames.size() + std::size_t(n));
    // Starts from the first frame and grows by union, ending as the outline of the whole layout.
    mo::Rectangle all = records.front().Extent();
    for (std::size_t f = 0; f < layout.frames.size(); ++f) {
      const MoFeaturesSavePicture::Cell& cell = layout.frames[f];
      const mo::Rectangle e = records[f].Extent();
      EXPECT_NEAR(e.Left(), cell.column * pictures.CellWidth, 1e-6);
      EXPECT_NEAR(e.Bottom(), cell.row * pictures.CellHeight, 1e-6);
      // A frame may cover more than one column: with three features the first is centred at x =
      // 1.0, the middle of a frame spanning two.
      EXPECT_NEAR(e.Width(), cell.span * pictures.CellWidth, 1e-6);
      all = all.Union(e);
    }
    // One column up to two features, two columns from three on. The rows come from integer
    // division: 3 and 4 give 2, 5 and 6 give 3.
    EXPECT_NEAR(all.Width(), (n <= 2 ? 1 : 2) * pictures.CellWidth, 1e-6);
    EXPECT_NEAR(all.Height(), (n <= 2 ? n : (n + 1) / 2) * pictures.CellHeight, 1e-6);
    EXPECT_TRUE(QFileInfo(pictures.SavePicturePath).size() > 0);
  }
}

TEST_F(FeaturePictures, SevenAreCutToSixAndTheCallersMapIsLeftAlone) {
  mo::Map caller;
  caller.resize(300, 200);
  const QString shp = Temp(QStringLiteral("patch.shp"));
  {
    // The inner scope destroys this first object before its shapefile is opened again as a layer
    // of the caller's map.
    std::vector<mo::Shape> one{Square(0, 0, 10, 10)};
    MoFeaturesSavePicture first;
    first.SaveFeatures(nullptr, one, Temp(QStringLiteral("a.png")), shp);
  }
  std::optional<mo::MapLayer> layer = MoNormal().PathToLayer(shp);
  ASSERT_TRUE(layer);
  caller.Layers().Add(*layer);
  caller.SetExtent(mo::Rectangle(-50, 60, 60, -50));
  // Read back after setting, so the later comparison is with what the map really holds.
  const mo::Rectangle extent = caller.Extent();

  std::vector<mo::Shape> features;
  for (int k = 0; k < 7; ++k) features.emplace_back(Square(100 * k, 0, 50, 50));
  MoFeaturesSavePicture pictures;
  // Without file names, the shapefile and the picture both get default ones. The seventh shape is
  // dropped from the caller's vector too, not just from the placed copies.
  pictures.SaveFeatures(&caller, features);
  EXPECT_EQ(features.size(), 6u);
  EXPECT_EQ(pictures.PlacedShapes.size(), 6u);
  EXPECT_EQ(caller.Layers().Count(), 1);
  EXPECT_EQ(caller.Layers().Item(0).Name(), layer->Name());
  EXPECT_EQ(caller.Extent().Left(), extent.Left());
  EXPECT_EQ(caller.Extent().Top(), extent.Top());
  // The drawing is done on a map of the object's own, which takes only its size from the caller's
  // map.
  ASSERT_TRUE(pictures.Map1());
  EXPECT_NE(pictures.Map1(), &caller);
  EXPECT_EQ(pictures.Map1()->size(), caller.size());
  // The defaults: the scratch folder's first free names, the picture as SVG.
  EXPECT_EQ(pictures.SavePicturePath, Temp(QStringLiteral("Temp.svg")));
  EXPECT_EQ(pictures.SaveShapePath, Temp(QStringLiteral("Temp.shp")));
  EXPECT_TRUE(QFileInfo(pictures.SavePicturePath).size() > 0);
  std::vector<mo::Shape> again{Square(0, 0, 1, 1)};
  // Empty names count as no names. Temp.svg and Temp.shp now exist from the call before, so the
  // next free names carry (1).
  pictures.SaveFeatures(&caller, again, QString(), QString());
  EXPECT_EQ(pictures.SavePicturePath, Temp(QStringLiteral("Temp(1).svg")));
  EXPECT_EQ(pictures.SaveShapePath, Temp(QStringLiteral("Temp(1).shp")));
  // A metafile name is written as SVG beside it.
  pictures.SaveFeatures(&caller, again, Temp(QStringLiteral("layout.EMF")), QString());
  EXPECT_EQ(pictures.SavePicturePath, Temp(QStringLiteral("layout.svg")));
  EXPECT_TRUE(QFileInfo::exists(pictures.SavePicturePath));
}

// Two lines give two frames and two features, four records in all. Each kind of record is a line,
// since a shapefile holds a single shape type.
TEST_F(FeaturePictures, LineFramesHaveNoLeftSide) {
  std::vector<mo::Shape> lines{mo::Line(mo::Points{mo::Point(0, 0), mo::Point(40, 30)}),
                               mo::Line(mo::Points{mo::Point(900, 900), mo::Point(920, 990)})};
  MoFeaturesSavePicture pictures;
  pictures.SaveFeatures(nullptr, lines, Temp(QStringLiteral("l.png")), Temp(QStringLiteral("l.shp")));
  const std::vector<mo::Shape> records = Records(pictures.SaveShapePath);
  ASSERT_EQ(records.size(), 4u);
  // AsLine gives a null pointer for another kind of shape, hence the assertion before it is used.
  const mo::Line* frame = records[0].AsLine();
  ASSERT_TRUE(frame);
  const mo::Points& path = frame->Parts().Item(0);
  // An open path of four points from (0, 0) to (0, CellHeight) draws three sides and leaves out
  // the one at x = 0. This frame starts at y = 0 and so belongs to the bottom cell, although the
  // first feature stands in the top one: frames and features run in different orders.
  ASSERT_EQ(path.Count(), 4);
  EXPECT_EQ(path.Item(0).X(), 0);
  EXPECT_EQ(path.Item(0).Y(), 0);
  EXPECT_EQ(path.Item(3).X(), 0);
  EXPECT_NEAR(path.Item(3).Y(), pictures.CellHeight, 1e-9);
  // The first line stands in the top cell.
  EXPECT_NEAR(pictures.PlacedShapes[0].Extent().Center().Y(), 1.5 * pictures.CellHeight, 1e-9);
}

// Point cells are 100 by 100 whatever the input. Instead of frames, the shapefile starts with two
// opposite corners of the layout, which give it its full extent.
TEST_F(FeaturePictures, PointsTakeFixedCellsWhateverTheirCoordinates) {
  struct Case {
    int count;
    std::vector<std::pair<double, double>> records;  // corners, then the cell centres
  };
  // Seven points are cut to six, in two columns and three rows, hence the far corner (200, 300).
  // With three, the first stands alone in the top row at x = 100, midway between the columns.
  const std::vector<Case> cases = {
      {1, {{0, 0}, {100, 100}, {50, 50}}},
      {2, {{0, 0}, {100, 200}, {50, 150}, {50, 50}}},
      {3, {{0, 0}, {200, 200}, {100, 150}, {50, 50}, {150, 50}}},
      {7, {{0, 0}, {200, 300}, {50, 250}, {150, 250}, {50, 150}, {150, 150}, {50, 50}, {150, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<mo::Shape> points{mo::Point(123456, 7654321)};
    // The first shape decides how the list is treated: the squares after it are placed as points
    // as well.
    for (int k = 1; k < c.count; ++k) points.emplace_back(Square(k, k, 1, 1));  // later kinds do not count
    const std::vector<mo::Shape> before = points;
    MoFeaturesSavePicture pictures;
    pictures.SaveFeatures(nullptr, points, Temp(QStringLiteral("pt%1.png").arg(c.count)),
                          Temp(QStringLiteral("pt%1.shp").arg(c.count)));
    const std::vector<mo::Shape> records = Records(pictures.SaveShapePath);
    ASSERT_EQ(records.size(), c.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      ASSERT_TRUE(records[i].AsPoint()) << i;
      EXPECT_EQ(records[i].AsPoint()->X(), c.records[i].first) << i;
      EXPECT_EQ(records[i].AsPoint()->Y(), c.records[i].second) << i;
    }
    // The two corner records are not features, so they are missing from PlacedShapes and the first
    // centre is record 2.
    ASSERT_EQ(pictures.PlacedShapes.size(), records.size() - 2);
    EXPECT_EQ(pictures.PlacedShapes[0].AsPoint()->X(), c.records[2].first);
    EXPECT_EQ(points.front().AsPoint()->X(), 123456);
    EXPECT_EQ(points.size(), std::min<std::size_t>(before.size(), 6));
  }
}

// A vertex is measured only against those that got a number. With spacing 10, (3, 4) lies 5 from
// the first and is skipped, while (6, 8) lies exactly 10 away and is kept. (0, 12) is 3 from the
// skipped (0, 9) but 12 from the first, so it is numbered.
TEST(FeaturePictureNumbers, CrowdedVerticesGoUnnumbered) {
  struct Case {
    const char* what;
    std::vector<mo::Point> vertices;
    std::vector<int> numbered;
  };
  const double spacing = 10;
  std::vector<mo::Point> many;
  // These stand 100 apart, ten times the spacing, so it is their count and not their closeness
  // that leaves them all without numbers.
  for (int i = 0; i < 100; ++i) many.emplace_back(i * 100.0, 0);
  const std::vector<Case> cases = {
      {"the second too close to the first", {{0, 0}, {3, 4}, {100, 0}}, {0, 2}},
      {"exactly the spacing away keeps its number", {{0, 0}, {6, 8}}, {0, 1}},
      {"close only to an unnumbered one", {{0, 0}, {0, 9}, {0, 18}}, {0, 2}},
      {"close only to an unnumbered one, past the spacing of the first", {{0, 0}, {0, 9}, {0, 12}}, {0, 2}},
      {"a hundred vertices get none", many, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoFeaturesSavePicture::NumberedVertices(c.vertices, spacing), c.numbered) << c.what;
}

TEST_F(FeaturePictures, ThePictureCarriesDotsFrameAndTheLinesBetweenCells) {
  // Three points: an undivided top row, the line between the columns only
  // in the bottom row.
  mo::Map caller;
  caller.resize(400, 400);
  std::vector<mo::Shape> points{mo::Point(1, 1), mo::Point(2, 2), mo::Point(3, 3)};
  MoFeaturesSavePicture pictures;
  pictures.SaveFeatures(&caller, points, Temp(QStringLiteral("three.png")), Temp(QStringLiteral("three.shp")));
  const QImage img(pictures.SavePicturePath);
  ASSERT_FALSE(img.isNull());
  // The object's own map is used because its extent, not the caller's, ties map points to places
  // in the picture.
  mo::Map& map = *pictures.Map1();
  // Whether a dark pixel lies within two pixels of the map point.
  const auto darkNear = [&](double x, double y) {
    double tx = 0, ty = 0;
    map.FromMapPoint(mo::Point(x, y), &tx, &ty);
    // Goes through the share of the map's width and height, so the test does not depend on how
    // many pixels the picture has per twip.
    const int px = int(std::lround(tx / map.WidthTwips() * img.width()));
    const int py = int(std::lround(ty / map.HeightTwips() * img.height()));
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        // Clamping keeps the 5 by 5 window inside the image, so a point near the border is tested
        // on edge pixels instead of reading outside.
        const QPoint p(std::clamp(px + dx, 0, img.width() - 1), std::clamp(py + dy, 0, img.height() - 1));
        if (QColor(img.pixel(p)).lightness() < 160) return true;  // thin lines are antialiased
      }
    return false;
  };
  EXPECT_TRUE(darkNear(50, 50)) << "the dot of the second point";
  EXPECT_TRUE(darkNear(150, 50)) << "the dot of the third point";
  // The layout is 200 by 200 and the columns meet at x = 100. The point at y = 25 keeps clear of
  // the dots at y = 50, and the one at y = 175 clear of the top dot at (100, 150), so only a
  // dividing line could darken them.
  EXPECT_TRUE(darkNear(100, 25)) << "the line between the columns, bottom row";
  EXPECT_FALSE(darkNear(100, 175)) << "no line between the columns in the top row";
  EXPECT_TRUE(darkNear(25, 100)) << "the line between the rows";
  EXPECT_TRUE(darkNear(map.Extent().Left() + 1, 100)) << "drawn across the whole map";
  // Saved to the system's temporary folder because the fixture's own folder is deleted with the
  // test.
  if (HasFailure()) img.save(QDir::tempPath() + QStringLiteral("/feature-layout-three.png"));
}
