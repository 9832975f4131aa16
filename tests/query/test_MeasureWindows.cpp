// The measuring windows on a map driven by its controller, clicked as the
// user clicks: the report and its rounding, the figure's life (double click,
// right click, 清空, unload and reopen), the ellipsoid measures of a
// geographic map checked against GDAL/GEOS and PROJ, and the saved report.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <proj.h>


#include "coords/CoordinateGlobals.h"
#include "map/core/MoShowControl.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Map.h"
#include "platform/mo/Polygon.h"
#include "platform/vb/Screen.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Conversion.h"
#include "query/MeasureWindow.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/query/GdalArea.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

const QString kSeparator = QStringLiteral("\r\n\n-------------------------------");

class Measure : public ::testing::Test {
 protected:
  void SetUp() override {
    mSavedSystem = mySysCoordinateSystem();
    mySysCoordinateSystem() = mo::CoordSys();
    map = opener_test::ShownMap();
    map->SetExtent(mo::Rectangle(0, 300, 400, 0));
    control.Ini(map.get(), nullptr, nullptr, nullptr, false);
    control.SetMeasureWindows(&range, &area);
  }
  void TearDown() override {
    range.Unload();
    area.Unload();
    mySysCoordinateSystem() = mSavedSystem;
  }
  QPoint Pixel(double x, double y) {
    double tx = 0, ty = 0;
    map->FromMapPoint(mo::Point(x, y), &tx, &ty);
    return QPoint(qRound(tx / vb::Screen::TwipsPerPixelX()), qRound(ty / vb::Screen::TwipsPerPixelY()));
  }
  void Click(double x, double y, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseClick(map.get(), b, {}, Pixel(x, y));
  }
  void Move(double x, double y) { QTest::mouseMove(map.get(), Pixel(x, y)); }
  // A double click as the map hears it: a press and release, then the
  // double click itself.
  void DoubleClick(double x, double y) {
    Click(x, y);
    QTest::mouseDClick(map.get(), Qt::LeftButton, {}, Pixel(x, y));
  }

  mo::CoordSys mSavedSystem;
  std::unique_ptr<mo::Map> map;
  MoShowControl control;
  frmMeasureRange range;
  frmMeasureArea area;
};

TEST_F(Measure, TheControllerOpensOneWindowPerToolAndClosingGoesBackToSelect) {
  control.SetControl(6, -1);
  EXPECT_TRUE(area.isVisible());
  EXPECT_EQ(area.windowTitle(), "测量面积");
  EXPECT_EQ(area.ReportText(), "0个拐点,面积=0亩/0平方公里,周长=0米");
  control.SetControl(5, -1);
  EXPECT_FALSE(area.IsLoaded());
  EXPECT_TRUE(range.isVisible());
  EXPECT_EQ(control.ControlType(), 5);
  EXPECT_EQ(range.ReportText(), "0个拐点,长度=0米");
  range.close();
  EXPECT_FALSE(range.IsLoaded());
  EXPECT_EQ(control.ControlType(), 0);
}

TEST_F(Measure, TheReportCountsMeasuresAndListsTheVertices) {
  control.SetControl(6, -1);
  area.Option2->click();  // 投影坐标
  Click(10, 10);
  const mo::Point first = area.Vertices()->Item(0);
  EXPECT_EQ(area.ReportText(), QStringLiteral("1个拐点,面积=0亩/0平方公里,周长=0米") + kSeparator +
                                   "\r\n\n" + QString::number(std::floor(first.X())) + "," +
                                   QString::number(std::floor(first.Y())));
  Click(10, 210);
  Click(310, 210);
  Click(310, 10);
  ASSERT_EQ(area.Vertices()->Count(), 4);
  area.Check1->click();  // 精确
  // Checked against GEOS on the same vertices.
  const mo::Polygon ring(*area.Vertices());
  const double a = std::abs(ring.Area());
  const double p = ring.Perimeter();
  ASSERT_GT(a, 50000);
  const QStringList lines = area.ReportText().split("\r\n\n");
  ASSERT_EQ(lines.size(), 6);
  EXPECT_EQ(lines[0], QStringLiteral("4个拐点,面积=%1亩/%2平方公里,周长=%3米")
                          .arg(vb::CStr(a * 3 / 2000), vb::CStr(a / 1e6), vb::CStr(p)));
  EXPECT_EQ(lines[1], QString(31, '-'));
  EXPECT_EQ(lines[3], vb::CStr(area.Vertices()->Item(1).X()) + "," + vb::CStr(area.Vertices()->Item(1).Y()));
  // Whole numbers without 精确; the vertex list alone follows the option.
  area.Check1->click();
  EXPECT_TRUE(area.ReportText().startsWith(QStringLiteral("4个拐点,面积=%1亩/0平方公里,周长=%2米")
                                               .arg(std::floor(a * 3 / 2000))
                                               .arg(std::floor(p))));
  const QString projected = area.ReportText();
  area.Option1->click();
  EXPECT_EQ(area.ReportText().section("\r\n\n", 0, 0), projected.section("\r\n\n", 0, 0));
  EXPECT_NE(area.ReportText(), projected);
}

TEST_F(Measure, WholeValuesCutTheMagnitudeSoMinus12Point3Is12) {
  struct Case {
    double value;
    bool exact;
    double shown;
  } cases[] = {{-12.3, false, 12}, {12.7, false, 12}, {-12.3, true, 12.3}, {12.7, true, 12.7}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(MeasureWindow::Shown(c.value, c.exact), c.shown) << c.value;
  // A ring clicked the other way round has the same area.
  control.SetControl(6, -1);
  for (auto [x, y] : {std::pair{10, 10}, {310, 10}, {310, 210}, {10, 210}}) Click(x, y);
  const QString ccw = area.ReportText().section("\r\n\n", 0, 0);
  area.Command1->click();
  for (auto [x, y] : {std::pair{10, 10}, {10, 210}, {310, 210}, {310, 10}}) Click(x, y);
  EXPECT_EQ(area.ReportText().section("\r\n\n", 0, 0), ccw);
}

TEST_F(Measure, DoubleClickRightClickAnd清空ShapeTheFigureOfEachTwin) {
  for (MeasureWindow* w : std::initializer_list<MeasureWindow*>{&area, &range}) {
    SCOPED_TRACE(w->windowTitle().toStdString());
    const double x = w == &area ? 10 : 30;  // each twin's own cursor path
    control.SetControl(w == &area ? 6 : 5, -1);
    Click(x, 10);
    Move(x, 110);
    EXPECT_EQ(w->windowTitle(), w->ZeroCaption().replace("[0米]", "[100米]"));
    Click(x, 110);
    DoubleClick(x + 100, 110);  // its first press adds the last vertex
    EXPECT_FALSE(w->Accepting());
    // The finished caption says what the report says: the perimeter of the
    // area (100 + 100 + 141.42), the length of the line.
    EXPECT_EQ(w->windowTitle(), w->ZeroCaption().replace("[0米]", w == &area ? "[341米]" : "[200米]"));
    EXPECT_TRUE(w->ReportText().contains(w == &area ? QStringLiteral("周长=341米") : QStringLiteral("长度=200米")))
        << w->ReportText().toStdString();
    w->Check1->click();
    EXPECT_TRUE(w->windowTitle().startsWith(w->ZeroCaption().replace("[0米]", w == &area ? "[341.42" : "[200米]")))
        << w->windowTitle().toStdString();
    w->Check1->click();
    const int n = w->Vertices()->Count();
    EXPECT_EQ(n, 3);
    Click(200, 200);
    // The area goes on with its last vertex taken back; the line stays.
    EXPECT_EQ(w->Vertices()->Count(), w == &area ? n - 1 : n);
    EXPECT_TRUE(w == &area ? w->Accepting() : !w->Accepting());
    Click(200, 200, Qt::RightButton);
    EXPECT_TRUE(w->Accepting());
    EXPECT_EQ(w->Vertices()->Count(), w == &area ? n - 2 : n - 1);
    // Closed and opened again: the figure is kept and grows.
    control.SetControl(0, -1);
    EXPECT_FALSE(w->IsLoaded());
    control.SetControl(w == &area ? 6 : 5, -1);
    const int kept = w->Vertices()->Count();
    Click(50, 50);
    EXPECT_EQ(w->Vertices()->Count(), kept + 1);
    w->Command1->click();  // 清空
    EXPECT_EQ(w->Vertices(), nullptr);
    EXPECT_EQ(w->ReportText().section("\r\n\n", 0, 0), w->ReportText());
    // One vertex taken back is no figure.
    Click(20, 20);
    Click(20, 20, Qt::RightButton);
    EXPECT_EQ(w->Vertices(), nullptr);
    control.SetControl(0, -1);
  }
}

// A geographic map: metres on the ellipsoid, the area against GEOS on an
// equal-area projection (GDAL), the length against PROJ's geodesic distance.
TEST_F(Measure, AGeographicMapIsMeasuredOnTheEllipsoid) {
  mo::GeoCoordSys cgcs;
  ASSERT_TRUE(cgcs.SetType(4490));
  map->SetCoordinateSystem(cgcs);
  map->SetExtent(mo::Rectangle(114.0, 40.03, 114.04, 40.0));
  control.SetControl(6, -1);
  area.Check1->click();
  for (auto [x, y] : {std::pair{114.005, 40.005}, {114.005, 40.025}, {114.035, 40.025}, {114.035, 40.005}})
    Click(x, y);
  const double expected = GdalEqualArea(*area.Vertices());
  ASSERT_GT(expected, 3e6);
  const QString first = area.ReportText().section("\r\n\n", 0, 0);
  const double km2 = first.section("亩/", 1).section("平方公里", 0, 0).toDouble();
  EXPECT_NEAR(km2 * 1e6, expected, expected * 1e-5) << first.toStdString();

  control.SetControl(5, -1);
  range.Check1->click();
  Click(114.005, 40.005);
  Click(114.035, 40.025);
  const mo::Points line = *range.Vertices();
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* ellps = proj_create(ctx, "+proj=longlat +ellps=GRS80");
  ASSERT_NE(ellps, nullptr);
  const double d = proj_lp_dist(ellps, proj_coord(proj_torad(line.Item(0).X()), proj_torad(line.Item(0).Y()), 0, 0),
                                proj_coord(proj_torad(line.Item(1).X()), proj_torad(line.Item(1).Y()), 0, 0));
  proj_destroy(ellps);
  proj_context_destroy(ctx);
  ASSERT_GT(d, 2000);
  const double shown = range.ReportText().section("长度=", 1).section("米", 0, 0).toDouble();
  EXPECT_NEAR(shown, d, 1e-3);
}

// A start folder that remembers nothing, so that the save leaves no folder
// behind for later dialogs.
struct NoStartFolder : ctl::StartFolderRule {
  NoStartFolder() : before(ctl::SetStartFolderRule(this)) {}
  ~NoStartFolder() override { ctl::SetStartFolderRule(before); }
  QString StartFolder() override { return QString(); }
  void Used(const QString&) override {}
  ctl::StartFolderRule* before;
};

TEST_F(Measure, SaveWritesTheReportAsOneLineOfTheFile) {
  NoStartFolder noFolder;
  QTemporaryDir dir;
  control.SetControl(5, -1);
  Click(10, 10);
  Click(110, 10);
  const QString path = dir.path() + "/量算.txt";
  {
    testing_support::ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Save);
    range.Command2->click();
    EXPECT_FALSE(QFile::exists(path));
  }
  testing_support::ScriptedDialogs dialogs;
  dialogs.Save(path);
  range.Command2->click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].title, "请选择保存文件的位置");
  EXPECT_EQ(dialogs.Requests()[0].filter, "文本文件(*.txt)|*.txt");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(vb::ansi::Decode(f.readAll()), range.ReportText() + "\r\n");
}

}  // namespace
