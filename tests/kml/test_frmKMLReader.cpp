// "KML文件阅读器" over a shown map: files opened through the dialog and
// listed, rows moved and deleted, the drawing on the map and its end, the
// centring, and the list saved as a coordinate file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include "coords/CoordinateGlobals.h"
#include "kml/frmKMLReader.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Map.h"
#include "platform/vb/Screen.h"
#include "tests/kml/KmlFixture.h"
#include "tests/map/core/OpenerFixtures.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using namespace kmltest;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

class KmlReaderWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    // Geographic system: the points come back in degrees, easy to place.
    mSaved = mySysCoordinateSystem();
    mySysCoordinateSystem() = mo::CoordSys(myMoProjection().New_GeoCoordSys_WGS84());
    opener_test::MakeShapefile(mDir.path() + "/", "面", mo::moShapeTypePolygon, 114, 30);
    map = opener_test::ShownMap();
    ASSERT_TRUE(map->Layers().Add(opener_test::LayerOf(mDir.path() + "/", "面")));
    map->SetExtent(mo::Rectangle(100, 40, 120, 20));
    w = std::make_unique<frmKMLReader>();
    w->Map1 = map.get();
    w->ShowForm(&owner);
    opener_test::Settle();
  }
  void TearDown() override {
    w.reset();
    map.reset();
    mySysCoordinateSystem() = mSaved;
  }
  QString Kml(const QString& name, const char* coordinates) {
    const QString path = mDir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("<kml><Document><Placemark><LineString><coordinates>") + coordinates +
            "</coordinates></LineString></Placemark></Document></kml>");
    return path;
  }
  QStringList Rows() const {
    QStringList rows;
    for (int i = 1; i <= w->ListView1->ListItems().Count(); ++i)
      rows << w->ListView1->CellText(i, 0) + ":" + w->ListView1->CellText(i, 1) + "," + w->ListView1->CellText(i, 2);
    return rows;
  }
  void Select(int row) { w->ListView1->SetSelectedItem(w->ListView1->ListItems().Item(row)); }
  QPoint Pixel(double x, double y) const {
    double tx = 0, ty = 0;
    map->FromMapPoint(mo::Point(x, y), &tx, &ty);
    return QPoint(qRound(tx / vb::Screen::TwipsPerPixelX()), qRound(ty / vb::Screen::TwipsPerPixelY()));
  }
  QColor Shown(double x, double y) {
    opener_test::Settle();
    return map->grab().toImage().pixelColor(Pixel(x, y));
  }
  // Whether a pixel mostly of `color` (red or blue; smoothed edges count)
  // is drawn within 3 pixels of the point.
  bool Near(double x, double y, Qt::GlobalColor color) {
    opener_test::Settle();
    const QImage image = map->grab().toImage();
    const QPoint at = Pixel(x, y);
    for (int dx = -3; dx <= 3; ++dx)
      for (int dy = -3; dy <= 3; ++dy) {
        const QColor c = image.pixelColor(at + QPoint(dx, dy));
        const int main = color == Qt::red ? c.red() : c.blue();
        const int other = std::max(c.green(), color == Qt::red ? c.blue() : c.red());
        if (main > 120 && other < main * 0.7) return true;
      }
    return false;
  }

  testing_support::NoLastFolder mNoLastFolder;
  QTemporaryDir mDir;
  mo::CoordSys mSaved;
  QWidget owner;
  std::unique_ptr<mo::Map> map;
  std::unique_ptr<frmKMLReader> w;
};

TEST_F(KmlReaderWindow, FilesAreListedOneAfterTheOtherAndTheMapCentredOnThem) {
  EXPECT_EQ(w->windowTitle(), "KML文件阅读器");
  EXPECT_TRUE(w->Check1->isChecked());
  ScriptedDialogs dialogs;
  dialogs.Open(Kml("a.kml", "110,30,0 112,31,0"));
  w->Command1->click();
  ASSERT_FALSE(dialogs.Requests().empty());
  EXPECT_EQ(dialogs.Requests().back().title, "请选择打开文件的位置");
  EXPECT_EQ(Rows(), QStringList({"1:110,30", "2:112,31"}));
  // Centred on the line through the points, its extent doubled.
  EXPECT_NEAR(map->Extent().Center().X(), 111, 1e-9);
  EXPECT_NEAR(map->Extent().Center().Y(), 30.5, 1e-9);
  EXPECT_GE(map->Extent().Width(), 4 - 1e-9);

  dialogs.Open(Kml("b.kml", "113,32"));
  w->Command1->click();
  EXPECT_EQ(Rows(), QStringList({"1:110,30", "2:112,31", "3:113,32"}));

  // A file without points leaves the rows and says why.
  ScriptedResponder answers;
  answers.Msg(vb::vbOK, QStringLiteral("文件“%1”的第一个地标没有坐标。").arg(Kml("c.kml", "")));
  dialogs.Open(mDir.filePath("c.kml"));
  w->Command1->click();
  EXPECT_EQ(Rows().size(), 3);
  // A cancel does nothing.
  dialogs.Cancel(ctl::DialogKind::Open);
  w->Command1->click();
  EXPECT_EQ(Rows().size(), 3);
}

TEST_F(KmlReaderWindow, RowsMoveAndGoWhileTheNumbersStayInOrder) {
  w->LoadKmlFile(Kml("a.kml", "101,21 102,22 103,23"));
  w->Command9->click();  // nothing selected: nothing
  EXPECT_EQ(Rows(), QStringList({"1:101,21", "2:102,22", "3:103,23"}));
  Select(1);
  w->Command9->click();
  EXPECT_EQ(Rows(), QStringList({"1:102,22", "2:101,21", "3:103,23"}));
  EXPECT_EQ(w->ListView1->SelectedItem().Index(), 2);
  w->Command10->click();
  w->Command10->click();  // the first row up: unchanged
  EXPECT_EQ(Rows(), QStringList({"1:101,21", "2:102,22", "3:103,23"}));
  Select(3);
  w->Command9->click();  // the last row down: unchanged
  EXPECT_EQ(Rows(), QStringList({"1:101,21", "2:102,22", "3:103,23"}));
  Select(2);
  w->Command4->click();
  EXPECT_EQ(Rows(), QStringList({"1:101,21", "2:103,23"}));

  // Saved in row order as X,Y lines; an empty list asks for no file.
  ScriptedDialogs dialogs;
  ScriptedResponder answers;
  dialogs.Save(mDir.filePath("out.GPS"));
  answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
  w->Command2->click();
  EXPECT_EQ(ReadBytes(mDir.filePath("out.GPS")), "101,21\r\n103,23\r\n");
  w->Unload();
  w->ShowForm(&owner);
  EXPECT_TRUE(Rows().isEmpty());
  w->Command2->click();
  EXPECT_EQ(dialogs.Requests().size(), 1u);
}

TEST_F(KmlReaderWindow, PointsNumbersLineAndHighlightAreDrawnUntilTheWindowCloses) {
  w->LoadKmlFile(Kml("a.kml", "105,25 115,35"));
  map->TrackingLayer().Refresh(true);
  EXPECT_TRUE(Near(110, 30, Qt::red));  // the line between them
  EXPECT_TRUE(Near(105, 25, Qt::blue));        // the points
  EXPECT_TRUE(Near(115, 35, Qt::blue));
  // The clicked row's point in red, over its blue mark.
  Q_EMIT w->ListView1->ItemClick(w->ListView1->ListItems().Item(2));
  ASSERT_TRUE(w->HighlightedPoint());
  EXPECT_FALSE(Near(115, 35, Qt::blue));
  EXPECT_TRUE(Near(105, 25, Qt::blue));

  // One row alone is not drawn; only the highlight.
  Select(1);
  w->Command4->click();
  EXPECT_FALSE(Near(110, 30, Qt::red));
  EXPECT_FALSE(Near(115, 35, Qt::blue));
  EXPECT_EQ(Shown(115, 35), QColor(Qt::red));

  // Closing takes everything off the map.
  w->close();
  EXPECT_FALSE(w->IsLoaded());
  EXPECT_FALSE(Near(115, 35, Qt::red));
}

}  // namespace
