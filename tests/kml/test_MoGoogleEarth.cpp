// The earth view's driver against a recording client: the camera steps,
// the non-ASCII encoding of what it loads, hiding features by name, the
// feature tree and its clicks, placemarks and tracks, and quiet operations
// without a client.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "kml/MoGoogleEarth.h"
#include "kml/MoReadKml.h"
#include "platform/ctl/TreeView.h"
#include "platform/mo/Line.h"
#include "platform/mo/Point.h"
#include "tests/kml/FakeEarth.h"
#include "tests/kml/KmlFixture.h"
#include "tests/kml/KmlRead.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using earth::CameraInfoGE;
using earth::FeatureGE;

// A KML document of the features given as XML.
QString Kml(const QString& body) {
  return QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\">") + body + QStringLiteral("</kml>");
}

class GoogleEarthDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeEarth::Install(&fake);
    driver.SetControl(&host, &tree);
    ASSERT_NE(fake, nullptr);
    ASSERT_EQ(driver.GEApp(), fake);
  }
  void TearDown() override { MoGoogleEarth::SetClientFactory(nullptr); }

  // The feature reached from Temporary Places by child positions (0-based).
  std::shared_ptr<FeatureGE> At(std::initializer_list<int> path) const {
    std::shared_ptr<FeatureGE> f = fake->GetTemporaryPlaces();
    for (int i : path) f = f && i < f->Children().size() ? f->Children()[i] : nullptr;
    return f;
  }
  // "key text parent-key" of every node in order of addition.
  QStringList Nodes() const {
    QStringList out;
    for (int i = 1; i <= tree.Nodes().Count(); ++i) {
      const ctl::Node n = tree.Nodes().Item(i);
      out << n.Key() + ' ' + n.Text() + ' ' + (n.Parent().IsNothing() ? QStringLiteral("-") : n.Parent().Key());
    }
    return out;
  }

  QWidget host;
  ctl::TreeView tree;
  MoGoogleEarth driver;
  FakeEarth* fake = nullptr;
};

// The camera every step starts from: read with GetCamera, changed, written
// back with the relative-to-ground mode.
struct CameraCase {
  const char* name;
  std::function<void(MoGoogleEarth&)> op;
  std::function<void(CameraInfoGE&)> expect;
  double speed = 2.0;
  double range = 200000;
  int calls = 1;
};

TEST_F(GoogleEarthDriver, CameraStepsChangeTheCurrentCamera) {
  const std::vector<CameraCase> cases = {
      {"ZoomIn twice from 1000", [](MoGoogleEarth& d) { d.ZoomIn(); d.ZoomIn(); },
       [](CameraInfoGE& c) { c.Range = 250; }, 2.0, 1000, 2},
      {"ZoomOut", [](MoGoogleEarth& d) { d.ZoomOut(); }, [](CameraInfoGE& c) { c.Range = 2000; }, 2.0, 1000},
      {"MoveUp", [](MoGoogleEarth& d) { d.MoveUp(); }, [](CameraInfoGE& c) { c.FocusPointLatitude = 41; }},
      {"MoveDown", [](MoGoogleEarth& d) { d.MoveDown(); }, [](CameraInfoGE& c) { c.FocusPointLatitude = 39; }},
      {"MoveLeft", [](MoGoogleEarth& d) { d.MoveLeft(); }, [](CameraInfoGE& c) { c.FocusPointLongitude = 110; }},
      {"MoveRight", [](MoGoogleEarth& d) { d.MoveRight(); }, [](CameraInfoGE& c) { c.FocusPointLongitude = 112; }},
      {"TiltAdd from 88, unbounded", [](MoGoogleEarth& d) { d.TiltAdd(); }, [](CameraInfoGE& c) { c.Tilt = 93; }},
      {"TiltSub", [](MoGoogleEarth& d) { d.TiltSub(); }, [](CameraInfoGE& c) { c.Tilt = 83; }},
      {"AzimuthAdd", [](MoGoogleEarth& d) { d.AzimuthAdd(); }, [](CameraInfoGE& c) { c.Azimuth = 40; }},
      {"AzimuthSub", [](MoGoogleEarth& d) { d.AzimuthSub(); }, [](CameraInfoGE& c) { c.Azimuth = 20; }},
      {"SetTilt", [](MoGoogleEarth& d) { d.SetTilt(45); }, [](CameraInfoGE& c) { c.Tilt = 45; }},
      {"SetAzimuth", [](MoGoogleEarth& d) { d.SetAzimuth(-90); }, [](CameraInfoGE& c) { c.Azimuth = -90; }},
      {"SetRange", [](MoGoogleEarth& d) { d.SetRange(7); }, [](CameraInfoGE& c) { c.Range = 7; }},
      {"SetFocusPointLongitude", [](MoGoogleEarth& d) { d.SetFocusPointLongitude(100.5); },
       [](CameraInfoGE& c) { c.FocusPointLongitude = 100.5; }},
      {"SetFocusPointLatitude", [](MoGoogleEarth& d) { d.SetFocusPointLatitude(-30); },
       [](CameraInfoGE& c) { c.FocusPointLatitude = -30; }},
      {"SetFocusPointAltitude", [](MoGoogleEarth& d) { d.SetFocusPointAltitude(12); },
       [](CameraInfoGE& c) { c.FocusPointAltitude = 12; }},
      {"SetFocusPoint with -1 keeps the range", [](MoGoogleEarth& d) { d.SetFocusPoint(120.25, 30.5, -1); },
       [](CameraInfoGE& c) {
         c.FocusPointLongitude = 120.25;
         c.FocusPointLatitude = 30.5;
       },
       0.3},
      {"SetFocusPoint with 0 writes the range", [](MoGoogleEarth& d) { d.SetFocusPoint(120.25, 30.5, 0); },
       [](CameraInfoGE& c) {
         c.FocusPointLongitude = 120.25;
         c.FocusPointLatitude = 30.5;
         c.Range = 0;
       },
       0.3},
  };
  for (const CameraCase& k : cases) {
    SCOPED_TRACE(k.name);
    CameraInfoGE start;
    start.FocusPointLongitude = 111;
    start.FocusPointLatitude = 40;
    start.FocusPointAltitude = 3;
    start.FocusPointAltitudeMode = 2;
    start.Range = k.range;
    start.Tilt = 88;
    start.Azimuth = 30;
    fake->Place(start);
    fake->cameras.clear();
    k.op(driver);
    CameraInfoGE want = start;
    k.expect(want);
    want.FocusPointAltitudeMode = 1;
    ASSERT_EQ(fake->cameras.size(), k.calls);
    const FakeEarth::Camera& got = fake->cameras.last();
    EXPECT_EQ(got.speed, k.speed);
    EXPECT_DOUBLE_EQ(got.camera.FocusPointLongitude, want.FocusPointLongitude);
    EXPECT_DOUBLE_EQ(got.camera.FocusPointLatitude, want.FocusPointLatitude);
    EXPECT_DOUBLE_EQ(got.camera.FocusPointAltitude, want.FocusPointAltitude);
    EXPECT_EQ(got.camera.FocusPointAltitudeMode, 1);
    EXPECT_DOUBLE_EQ(got.camera.Range, want.Range);
    EXPECT_DOUBLE_EQ(got.camera.Tilt, want.Tilt);
    EXPECT_DOUBLE_EQ(got.camera.Azimuth, want.Azimuth);
  }
}

TEST(EncodeNonAscii, CodeUnitsAbove128BecomeDecimalReferences) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"abc", "abc"},
      {QStringLiteral("GPS点_1"), "GPS&#28857;_1"},
      {QStringLiteral("高"), "&#39640;"},  // its unsigned value, not a negative one
      {QString(QChar(128)), QString(QChar(128))},
      {QString(QChar(129)), "&#129;"},
      {QStringLiteral("点 点"), "&#28857; &#28857;"},
      {QString::fromUcs4(U"\U00020000"), "&#55360;&#56320;"},  // each unit of a surrogate pair
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(MoGoogleEarth::EncodeNonAscii(in), out) << in.toStdString();
}

// Features named 坐标定位: one shown with a child of that name, one already
// hidden with such a child, and a folder holding one and a longer name.
const char* const kNamed =
    "<Document><name>doc</name>"
    "<Folder><name>坐标定位</name><Placemark><name>坐标定位</name></Placemark></Folder>"
    "<Folder><name>坐标定位</name><visibility>0</visibility><Placemark><name>坐标定位</name></Placemark></Folder>"
    "<Folder><name>组</name><Placemark><name>坐标定位</name></Placemark>"
    "<Placemark><name>旧坐标定位</name></Placemark></Folder>"
    "</Document>";

// A feature that matches and changes is not walked into; one that already
// has the target visibility is. Walk 2 matches whole names, walk 4 parts.
TEST_F(GoogleEarthDriver, HidingByNameStopsAtAChangedMatch) {
  for (bool contains : {false, true}) {
    SCOPED_TRACE(contains ? "SetFeatureVisibility4" : "SetFeatureVisibility2");
    driver.SetControl(&host, &tree);
    driver.LoadKmlData(Kml(QString::fromUtf8(kNamed)));
    const auto places = fake->GetTemporaryPlaces();
    if (contains)
      driver.SetFeatureVisibility4(places, QStringLiteral("坐标定位"), false);
    else
      driver.SetFeatureVisibility2(places, QStringLiteral("坐标定位"), false);
    EXPECT_EQ(At({0})->Visibility(), 1);
    EXPECT_EQ(At({0, 0})->Visibility(), 0);
    EXPECT_EQ(At({0, 0, 0})->Visibility(), 1);
    EXPECT_EQ(At({0, 1})->Visibility(), 0);
    EXPECT_EQ(At({0, 1, 0})->Visibility(), 0);
    EXPECT_EQ(At({0, 2})->Visibility(), 1);
    EXPECT_EQ(At({0, 2, 0})->Visibility(), 0);
    EXPECT_EQ(At({0, 2, 1})->Visibility(), contains ? 0 : 1);
  }
}

// The walk lets events run after each feature; when they replace the
// client, the features of the old one are left alone.
TEST_F(GoogleEarthDriver, AWalkEndsWhenEventsReplaceTheClient) {
  driver.LoadKmlData(Kml(QString::fromUtf8(kNamed)));
  const auto oldDocument = At({0});
  QTimer::singleShot(0, &host, [this] { driver.SetControl(&host, &tree); });
  driver.SetFeatureVisibility2(fake->GetTemporaryPlaces(), QStringLiteral("坐标定位"), false);
  EXPECT_EQ(oldDocument->Children()[0]->Visibility(), 0);  // before the events ran
  EXPECT_EQ(oldDocument->Children()[2]->Children()[0]->Visibility(), 1);
  EXPECT_TRUE(fake->visibility.isEmpty());
}

TEST_F(GoogleEarthDriver, ShowingByNameAndTheTwoRoots) {
  driver.LoadKmlData(Kml(QString::fromUtf8(kNamed)));
  driver.SetFeatureVisibility3(QStringLiteral("组"), false);
  EXPECT_EQ(At({0, 2})->Visibility(), 0);
  driver.SetFeatureVisibility3(QStringLiteral("没有"), false);  // no such feature: nothing
  driver.SetFeatureVisibility2(fake->GetTemporaryPlaces(), QStringLiteral("坐标定位"), true);
  EXPECT_EQ(At({0, 1})->Visibility(), 1);
  driver.SetTemporaryPlacesVisibility(false);
  driver.SetMyPlacesVisibility(false);
  EXPECT_EQ(fake->GetTemporaryPlaces()->Visibility(), 0);
  EXPECT_EQ(fake->GetMyPlaces()->Visibility(), 0);
}

// The first level of Temporary Places leaves out names containing GPS导航,
// 坐标定位, empty names and (with OnlyAddShowFeature) hidden features;
// deeper levels only the exact names and list hidden features too. A left
// out feature's descendants are not listed.
TEST_F(GoogleEarthDriver, TheTreeListsTheLoadedFeaturesByTheFilterOfEachLevel) {
  driver.LoadKmlData(Kml(QStringLiteral(
      "<Document><name>图层</name>"
      "<Placemark><name>我的GPS导航1</name></Placemark>"
      "<Folder><name>GPS导航</name><Placemark><name>里面</name></Placemark></Folder>"
      "<Placemark><name>隐藏点</name><visibility>0</visibility></Placemark>"
      "<Placemark><name>坐标定位</name></Placemark>"
      "<Placemark><name></name></Placemark>"
      "<Folder><name>子</name><Placemark><name>深</name></Placemark></Folder>"
      "</Document>")));
  driver.LoadKmlData(Kml(QStringLiteral("<Document><name>我的GPS导航1</name><Placemark><name>x</name></Placemark></Document>")));
  driver.LoadKmlData(Kml(QStringLiteral("<Document><name>隐藏</name><visibility>0</visibility></Document>")));
  driver.LoadKmlData(Kml(QStringLiteral("<Document><name>坐标定位</name></Document>")));
  driver.LoadKmlData(Kml(QStringLiteral("<Document><Placemark><name>无名</name></Placemark></Document>")));
  ASSERT_EQ(fake->GetTemporaryPlaces()->Children().size(), 5);

  const QStringList listed = {"Node0 图层 -", "Node1 我的GPS导航1 Node0", "Node2 隐藏点 Node0", "Node3 子 Node0",
                              "Node4 深 Node3"};
  driver.TreeViewAddFeatureGE(fake->GetTemporaryPlaces(), true);
  EXPECT_EQ(Nodes(), listed);
  EXPECT_EQ(driver.NodeFeature(4), At({0, 5, 0}));
  EXPECT_TRUE(tree.Nodes().Item(QStringLiteral("Node3")).Expanded());

  // Refilled whole: the hidden first-level document now too.
  driver.TreeViewAddFeatureGE(fake->GetTemporaryPlaces(), false);
  EXPECT_EQ(Nodes(), listed + QStringList{"Node5 隐藏 -"});
  EXPECT_EQ(driver.NodeFeature(5), At({2}));
  EXPECT_EQ(driver.NodeFeature(6), nullptr);
}

TEST_F(GoogleEarthDriver, AClickedNodeFliesToItsFeatureOnlyWhenItHasAView) {
  driver.LoadKmlData(Kml(QStringLiteral(
      "<Document><name>d</name>"
      "<Placemark><name>无视图</name></Placemark>"
      "<Placemark><name>有视图</name><LookAt><longitude>112.5</longitude><latitude>41</latitude>"
      "<range>800</range></LookAt></Placemark></Document>")));
  driver.TreeViewAddFeatureGE(fake->GetTemporaryPlaces(), true);
  ASSERT_EQ(tree.Nodes().Count(), 3);
  fake->cameras.clear();
  Q_EMIT tree.NodeClick(tree.Nodes().Item(QStringLiteral("Node1")));
  EXPECT_TRUE(fake->cameras.isEmpty());
  Q_EMIT tree.NodeClick(tree.Nodes().Item(QStringLiteral("Node2")));
  ASSERT_EQ(fake->cameras.size(), 1);
  EXPECT_EQ(fake->cameras[0].speed, 1.0);
  EXPECT_EQ(fake->cameras[0].camera.FocusPointLongitude, 112.5);
  EXPECT_EQ(fake->cameras[0].camera.Range, 800);
}

// A point placemark loaded as pure ASCII, found by its name with its
// description of longitude, latitude and time; the camera flies there.
TEST_F(GoogleEarthDriver, TrackPointLoadsAPlacemarkFoundByNameAndFliesToIt) {
  driver.TrackPoint(111.6903, 40.8014, QStringLiteral("坐标定位"), 500);
  ASSERT_EQ(fake->kml.size(), 1);
  for (const QChar c : fake->kml[0]) ASSERT_LE(c.unicode(), 128);
  EXPECT_TRUE(fake->kml[0].contains(MoGoogleEarth::EncodeNonAscii(QStringLiteral("经度=111.6903"))));
  EXPECT_TRUE(fake->kml[0].contains(MoGoogleEarth::EncodeNonAscii(QStringLiteral("纬度=40.8014"))));
  // The time in the system's general date form.
  const QRegularExpression time(QRegularExpression::escape(MoGoogleEarth::EncodeNonAscii(QStringLiteral("时间="))) +
                                QStringLiteral("\\d{4}/\\d{1,2}/\\d{1,2}( \\d{1,2}:\\d{2}:\\d{2})?</font>"));
  EXPECT_TRUE(time.match(fake->kml[0]).hasMatch()) << fake->kml[0].toStdString();
  // The name finds the document first (what SetFeatureVisibility3 hides);
  // the placemark of that name is its one child.
  const auto found = fake->GetFeatureByName(QStringLiteral("坐标定位"));
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->Children().size(), 1);
  const auto placemark = found->Children()[0];
  EXPECT_EQ(placemark->Name(), "坐标定位");
  ASSERT_EQ(placemark->Geometry().size(), 1);
  EXPECT_EQ(placemark->Geometry()[0].parts[0][0], QPointF(111.6903, 40.8014));
  ASSERT_EQ(fake->cameras.size(), 1);
  EXPECT_EQ(fake->cameras[0].speed, 0.3);
  EXPECT_EQ(fake->cameras[0].camera.FocusPointLongitude, 111.6903);
  EXPECT_EQ(fake->cameras[0].camera.FocusPointLatitude, 40.8014);
  EXPECT_EQ(fake->cameras[0].camera.Range, 500);

  driver.TrackPoint2(mo::Point(112, 41), QStringLiteral("P2"), -1);
  EXPECT_NE(fake->GetFeatureByName(QStringLiteral("P2")), nullptr);
  EXPECT_EQ(fake->cameras.last().camera.Range, 500);
}

TEST_F(GoogleEarthDriver, TrackLineLoadsTheTrackInWgs84AndLeavesTheCamera) {
  const std::vector<std::pair<double, double>> xy = {{38500000, 4400000}, {38500300, 4400120}};
  mo::Line line;
  line.Parts().Add(kmltest::Pts({xy[0], xy[1]}));
  driver.TrackLine(line, kmltest::SysCs(), QStringLiteral("轨迹"));
  EXPECT_TRUE(fake->cameras.isEmpty());
  const auto wgs84 = kmltest::Cs2cs(kmltest::SysPrj(), xy);
  const auto found = fake->GetFeatureByName(QStringLiteral("轨迹"));
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->Children().size(), 1);
  const auto track = found->Children()[0];
  ASSERT_EQ(track->Geometry().size(), 1);
  const QVector<QPointF>& loaded = track->Geometry()[0].parts[0];
  ASSERT_EQ(line.Parts().Count(), 1);
  ASSERT_EQ(line.Parts().Item(0).Count(), 2);
  ASSERT_EQ(loaded.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(line.Parts().Item(0).Item(i).X(), wgs84[i].first, 1e-8);
    EXPECT_NEAR(line.Parts().Item(0).Item(i).Y(), wgs84[i].second, 1e-8);
    EXPECT_NEAR(loaded[i].x(), wgs84[i].first, 1e-8);
    EXPECT_NEAR(loaded[i].y(), wgs84[i].second, 1e-8);
  }
}

// The grey picture is the client's screenshot in grey; the colour one keeps
// the view's colours in the format its name asks for.
TEST_F(GoogleEarthDriver, EmptyPathsDoNothingAndScreenshotsGoToTheClient) {
  driver.OpenKmlFile(QString());
  driver.SavePictureGray(QString());
  driver.SavePictureColor(QString());
  EXPECT_EQ(fake->DocumentCount(), 0);
  EXPECT_EQ(fake->grabs, 0);
  QTemporaryDir dir;
  const QString grey = dir.filePath(QStringLiteral("view.jpg"));
  const QString colour = dir.filePath(QStringLiteral("view.bmp"));
  driver.SavePictureGray(grey);
  driver.SavePictureColor(colour);
  EXPECT_EQ(fake->grabs, 2);
  const QImage g(grey), c(colour);
  ASSERT_FALSE(g.isNull());
  ASSERT_FALSE(c.isNull());
  EXPECT_TRUE(g.isGrayscale());
  EXPECT_EQ(c.pixelColor(0, 0), QColor(Qt::red));
  QFile bmp(colour);
  ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
  EXPECT_EQ(bmp.read(2), QByteArray("BM"));
}

// A file beyond the limits on KML (nesting, size) is refused by the globe
// as the coordinate reader refuses it, in the same words; nothing is
// loaded, and the next file loads as usual.
TEST_F(GoogleEarthDriver, FilesBeyondTheLimitsOnKmlAreToldAndNotLoaded) {
  QTemporaryDir dir;
  const QString deep = dir.filePath(QStringLiteral("deep.kml")), big = dir.filePath(QStringLiteral("big.kml")),
                good = dir.filePath(QStringLiteral("good.kml"));
  {
    QFile f(deep);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<kml><Document>" + QByteArray("<Folder>").repeated(50000) + QByteArray("</Folder>").repeated(50000) +
            "</Document></kml>");
  }
  {
    // Holes past the start: as large as the limit says, in no time.
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<kml><Document><Placemark><Point><coordinates>111,40</coordinates></Point></Placemark>");
    ASSERT_TRUE(f.resize(MoReadKml::kMaxBytes + 1));
  }
  {
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<kml><Placemark><name>好</name><Point><coordinates>111,40</coordinates></Point></Placemark></kml>");
  }
  const struct {
    QString path, said;
  } cases[] = {
      {deep, QStringLiteral("文件“%1”的元素嵌套超过64层，不予读取。").arg(deep)},
      {big, QStringLiteral("文件“%1”大于256 MB，不予读取。").arg(big)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    MoReadKml::Report report;
    EXPECT_TRUE(MoReadKml().GetKmlPoints2(c.path, &report).isEmpty());
    EXPECT_EQ(report.error, c.said) << "the coordinate reader's words";
    testing_support::ScriptedResponder answers;
    answers.Msg(vb::vbOK, c.said);
    driver.OpenKmlFile(c.path);
    EXPECT_EQ(answers.Pending(), 0u);
    ASSERT_EQ(answers.Prompts().size(), 1u);
    EXPECT_EQ(answers.Prompts()[0].title, QStringLiteral("提示"));
  }
  EXPECT_EQ(fake->DocumentCount(), 0);
  EXPECT_TRUE(fake->kml.isEmpty());
  testing_support::ScriptedResponder quiet;
  driver.OpenKmlFile(good);
  EXPECT_EQ(fake->DocumentCount(), 1);
  EXPECT_TRUE(quiet.Prompts().empty());
}

// Both KML readers take the same tuples: two or three numbers separated by
// commas. Anything else is passed over and counted, and the count told; a
// blank inside a number (which the globe read as a point at a shifted
// longitude) passes the whole tuple over.
TEST_F(GoogleEarthDriver, BothReadersPassOverTheSameTuplesAndTellTheCount) {
  QTemporaryDir dir;
  const struct {
    const char* coordinates;
    QList<QPointF> points;
    int passed;
  } cases[] = {
      {"116.4 5,39.9,0 117,40,0", {{117, 40}}, 1},
      {"116.45,39. 9,0 117,40,0", {{117, 40}}, 1},
      {"116.4e 5,39,0 117,40", {{117, 40}}, 1},
      {"116 117,40 118,41", {{118, 41}}, 1},
      {"116.45, 39.9, 0\n117,40,0", {{116.45, 39.9}, {117, 40}}, 0},
      {"116,39,0,5 x 117,40 abc,40 1;2 118,41", {{117, 40}, {118, 41}}, 4},
      {"116,39 181,0 117,40", {{116, 39}, {117, 40}}, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coordinates);
    const QString path = dir.filePath(QStringLiteral("t%1.kml").arg(++n));
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("<kml><Document><Placemark><LineString><coordinates>") + c.coordinates +
              "</coordinates></LineString></Placemark></Document></kml>");
    }
    MoReadKml::Report report;
    const QStringList read = MoReadKml().GetKmlPoints2(path, &report);
    QList<QPointF> points;
    for (const QString& p : read) points << QPointF(p.section(',', 0, 0).toDouble(), p.section(',', 1, 1).toDouble());
    EXPECT_EQ(points, c.points) << "KML阅读器";
    EXPECT_EQ(report.skipped, c.passed);

    testing_support::ScriptedResponder answers;
    if (c.passed) answers.Msg(vb::vbOK, QStringLiteral("文件“%1”中有%2个坐标无法识别，已跳过。").arg(path).arg(c.passed));
    driver.OpenKmlFile(path);
    const auto docs = fake->GetTemporaryPlaces()->Children();
    ASSERT_FALSE(docs.isEmpty());
    ASSERT_EQ(docs.last()->Children().size(), 1);
    const auto& geometry = docs.last()->Children()[0]->Geometry();
    ASSERT_EQ(geometry.size(), 1);
    EXPECT_EQ(QList<QPointF>(geometry[0].parts.value(0)), c.points) << "the globe";
  }
}

// Before the first start there is no client: every operation returns
// without effect, and none starts one.
TEST(GoogleEarthDriverWithoutClient, EveryOperationIsQuiet) {
  FakeEarth* fake = nullptr;
  FakeEarth::Install(&fake);
  MoGoogleEarth driver;
  mo::Line line;
  line.Parts().Add(kmltest::Pts({{1, 2}, {3, 4}}));
  const std::shared_ptr<FeatureGE> none;
  driver.OpenKmlFile(QStringLiteral("/tmp/x.kml"));
  driver.LoadKmlData(QStringLiteral("<kml/>"));
  driver.SetFeatureVisibility(none, true);
  driver.SetFeatureVisibility2(none, "a", true);
  driver.SetFeatureVisibility3("a", true);
  driver.SetFeatureVisibility4(none, "a", true);
  driver.SetMyPlacesVisibility(false);
  driver.SetTemporaryPlacesVisibility(false);
  driver.SetTilt(1);
  driver.SetAzimuth(1);
  driver.SetFocusPointLongitude(1);
  driver.SetFocusPointLatitude(1);
  driver.SetFocusPointAltitude(1);
  driver.SetRange(1);
  driver.SetFocusPoint(1, 2, 3);
  driver.ZoomIn();
  driver.ZoomOut();
  driver.MoveLeft();
  driver.MoveRight();
  driver.MoveUp();
  driver.MoveDown();
  driver.TiltAdd();
  driver.TiltSub();
  driver.AzimuthAdd();
  driver.AzimuthSub();
  driver.SavePictureGray(QStringLiteral("/tmp/x.jpg"));
  driver.SavePictureColor(QStringLiteral("/tmp/x.jpg"));
  driver.TrackPoint(1, 2, "a", 3);
  driver.TrackPoint2(mo::Point(1, 2), "a", 3);
  driver.TrackPoint3(1, 2, "a", {}, 3);
  driver.TrackLine(line, mo::CoordSys(), "a");
  driver.TreeViewAddFeatureGE(none, true);
  driver.TreeView1_NodeClick(ctl::Node());
  driver.Quit();
  EXPECT_EQ(driver.GEApp(), nullptr);
  EXPECT_EQ(fake, nullptr);
  EXPECT_EQ(line.Parts().Item(0).Item(0).X(), 1);
  MoGoogleEarth::SetClientFactory(nullptr);
}

// Quit ends a client that reported itself ready and leaves one that did
// not; a second start replaces the client.
TEST_F(GoogleEarthDriver, QuitEndsOnlyAReadyClient) {
  int started = 0;
  MoGoogleEarth::SetClientFactory([&] {
    ++started;
    auto client = std::make_unique<FakeEarth>();
    fake = client.get();
    return std::unique_ptr<earth::ApplicationGE>(std::move(client));
  });
  driver.SetControl(&host, &tree);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(driver.GEApp(), fake);
  fake->initialized = 0;
  driver.Quit();
  EXPECT_EQ(driver.GEApp(), fake);
  fake->initialized = 1;
  driver.Quit();
  EXPECT_EQ(driver.GEApp(), nullptr);
  driver.ZoomIn();  // quiet again
  EXPECT_EQ(started, 1);
}

}  // namespace
