// The globe itself, under a real X display (WebGL does not run on the
// offscreen platform): the page starts from the program folder, KML shows,
// the camera is set and read back, a feature is hidden by name, and no
// request leaves the program folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "platform/earth/EarthClient.h"

namespace {

// Two filled squares of about 20 km side at 111.7 E, 40.8 N, one named.
QString Squares() {
  auto square = [](const QString& name, double x, const QString& colour) {
    return QStringLiteral(
               "<Placemark><name>%1</name><Style><PolyStyle><color>%3</color></PolyStyle></Style>"
               "<Polygon><outerBoundaryIs><LinearRing><coordinates>%2,40.7 %4,40.7 %4,40.9 %2,40.9 "
               "%2,40.7</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>")
        .arg(name)
        .arg(x)
        .arg(colour)
        .arg(x + 0.2);
  };
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                        "<Document><name>图斑</name>") +
         square(QStringLiteral("甲"), 111.5, QStringLiteral("ff0000ff")) +
         square(QStringLiteral("乙"), 111.75, QStringLiteral("ff00ff00")) + QStringLiteral("</Document></kml>");
}

// The share of pixels of a picture that are mostly red / mostly green.
double Share(const QImage& image, bool red) {
  int hits = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const bool hit = red ? c.red() > 150 && c.green() < 90 && c.blue() < 90
                           : c.green() > 150 && c.red() < 90 && c.blue() < 90;
      hits += hit;
    }
  return double(hits) / (image.width() * image.height());
}

class EarthClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    client = std::make_unique<earth::EarthClient>();
    window.resize(800, 600);
    client->GetRenderHwnd()->setParent(&window);
    client->GetRenderHwnd()->setGeometry(0, 0, 800, 600);
    window.show();
    ASSERT_TRUE(client->WaitReady(30000));
    ASSERT_TRUE(client->HasWebGL()) << "the globe needs WebGL (Xvfb with --ignore-gpu-blocklist)";
  }
  QImage Shot() {
    const QString file = dir.filePath(QStringLiteral("shot%1.png").arg(++shots));
    EXPECT_TRUE(client->SaveColorScreenShot(file, 100));
    return QImage(file);
  }
  QWidget window;
  std::unique_ptr<earth::EarthClient> client;
  QTemporaryDir dir;
  int shots = 0;
};

TEST_F(EarthClientTest, ShowsKmlSetsTheCameraHidesByNameAndStaysInTheProgramFolder) {
  ASSERT_TRUE(client->LoadKmlData(Squares()));
  ASSERT_TRUE(client->WaitShown(30000));
  earth::CameraInfoGE camera;
  camera.FocusPointLongitude = 111.725;
  camera.FocusPointLatitude = 40.8;
  camera.Range = 80000;
  client->SetCamera(camera, 5);  // at once
  const earth::CameraInfoGE back = client->GetCamera(2);
  EXPECT_DOUBLE_EQ(back.FocusPointLongitude, 111.725);
  EXPECT_DOUBLE_EQ(back.Range, 80000);

  const QImage both = Shot();
  ASSERT_FALSE(both.isNull());
  EXPECT_EQ(both.size(), QSize(800, 600));
  EXPECT_GT(Share(both, true), 0.02) << "the red square is drawn";
  EXPECT_GT(Share(both, false), 0.02) << "the green square is drawn";

  const auto red = client->GetFeatureByName(QStringLiteral("甲"));
  ASSERT_TRUE(red);
  red->SetVisibility(0);
  const QImage one = Shot();
  EXPECT_LT(Share(one, true), 0.002) << "the hidden square is gone";
  EXPECT_GT(Share(one, false), 0.02);

  EXPECT_EQ(earth::EarthClient::RefusedRequests(), 0);
}

// A county-sized document is drawn as one mesh: 2,500 squares with a hole
// each, red with black edges, in a folder; hiding the folder by name
// takes them all away, showing one square again brings back only it.
TEST_F(EarthClientTest, DrawsALargeDocumentAsOneMeshAndHidesItsFeaturesByName) {
  QString kml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>"
      "<name>县</name><Style id=\"s\"><LineStyle><color>ff000000</color></LineStyle>"
      "<PolyStyle><color>ff0000ff</color></PolyStyle></Style><Folder><name>图斑</name>");
  for (int i = 0; i < 50; ++i)
    for (int j = 0; j < 50; ++j) {
      const double x = 111.5 + i * 0.004, y = 40.7 + j * 0.004, d = 0.003, h = 0.001;
      kml += QStringLiteral(
                 "<Placemark><name>%1</name><styleUrl>#s</styleUrl><Polygon><outerBoundaryIs><LinearRing>"
                 "<coordinates>%2,%3 %4,%3 %4,%5 %2,%5 %2,%3</coordinates></LinearRing></outerBoundaryIs>"
                 "<innerBoundaryIs><LinearRing><coordinates>%6,%7 %8,%7 %8,%9 %6,%9 %6,%7</coordinates>"
                 "</LinearRing></innerBoundaryIs></Polygon></Placemark>")
                 .arg(i * 50 + j)
                 .arg(x, 0, 'f', 4).arg(y, 0, 'f', 4).arg(x + d, 0, 'f', 4).arg(y + d, 0, 'f', 4)
                 .arg(x + h, 0, 'f', 4).arg(y + h, 0, 'f', 4).arg(x + d - h, 0, 'f', 4).arg(y + d - h, 0, 'f', 4);
    }
  kml += QStringLiteral("</Folder></Document></kml>");
  ASSERT_TRUE(client->LoadKmlData(kml));
  ASSERT_TRUE(client->WaitShown(30000));
  earth::CameraInfoGE camera;
  camera.FocusPointLongitude = 111.6;
  camera.FocusPointLatitude = 40.8;
  camera.Range = 25000;
  client->SetCamera(camera, 5);
  const QImage all = Shot();
  const double red = Share(all, true);
  EXPECT_GT(red, 0.2) << "the squares are filled";
  EXPECT_LT(red, 0.8) << "their holes and the ground between them are not";

  const auto folder = client->GetFeatureByName(QStringLiteral("图斑"));
  ASSERT_TRUE(folder);
  folder->SetVisibility(0);
  EXPECT_LT(Share(Shot(), true), 0.002);

  folder->SetVisibility(1);
  for (const auto& square : folder->Children()) square->SetVisibility(0);
  folder->Children().first()->SetVisibility(1);
  const double one = Share(Shot(), true);
  EXPECT_GT(one, 0.0);
  EXPECT_LT(one, red / 100);
  EXPECT_EQ(earth::EarthClient::RefusedRequests(), 0);
}

TEST_F(EarthClientTest, DrawsOnlyWhenAskedWhileIdle) {
  // The imagery of the first view comes in, then drawing stops and no
  // frame is drawn until something changes.
  for (int i = 0; i < 600 && (client->FramesDrawn() == 0 || client->Drawing()); ++i) QTest::qWait(100);
  ASSERT_FALSE(client->Drawing());
  const int before = client->FramesDrawn();
  QTest::qWait(3000);
  EXPECT_EQ(client->FramesDrawn() - before, 0);
  EXPECT_FALSE(client->Drawing());
  // A change draws again, then stops.
  earth::CameraInfoGE camera = client->GetCamera(2);
  camera.Range /= 2;
  client->SetCamera(camera, 2);
  for (int i = 0; i < 100 && client->FramesDrawn() == before; ++i) QTest::qWait(50);
  EXPECT_GT(client->FramesDrawn(), before);
}

}  // namespace
