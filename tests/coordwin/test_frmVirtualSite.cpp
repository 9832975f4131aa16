// The virtual points window: a click on a line or polygon lists points at a
// fixed distance along it, or its vertices, marks them on the map, and the
// list is saved as geographic, projected and CSV files.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "coordwin/frmVirtualSite.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/Line.h"
#include "platform/mo/TrackingLayer.h"
#include "tests/coordwin/CoordWinFixtures.h"
#include "tests/coordwin/WindowShots.h"
#include "tests/maptools/analysis/BufferDeductLayers.h"
#include "tests/support/MapMouse.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using analysistest::Box;
using analysistest::SysCs;
using coordwin_test::Bytes;

// The outer list holds the parts and the inner ones their vertices as x,y pairs, kept in the given
// order. {{{250, 0}, {0, 0}}} is one part of two vertices running from right to left.
mo::Shape LineOf(std::initializer_list<std::initializer_list<std::pair<double, double>>> parts) {
  mo::Line line;
  for (const auto& part : parts) {
    mo::Points points;
    for (const auto& [x, y] : part) points.Add(mo::Point(x, y));
    line.Parts().Add(points);
  }
  return mo::Shape(line);
}

// The tests read two results of the same click: the rows of the list and the events on the map's
// tracking layer. Rows() goes through mWindow, so a window must be there before it is called.
class VirtualSiteTest : public analysistest::MapWindowFixture<frmVirtualSite> {
 protected:
  // Rows as "X,Y,lon,lat" (the row numbers checked on the way).
  QStringList Rows() {
    QStringList rows;
    ctl::ListItems& items = mWindow->ListView1->ListItems();
    for (int i = 1; i <= items.Count(); ++i) {
      // The numbering is checked for every row, Part rows included, so a Part row takes up a
      // number of its own.
      EXPECT_EQ(items.Item(i).Text(), QString::number(i));
      const ctl::ListItem r = items.Item(i);
      rows << QStringList{r.SubItems(1), r.SubItems(2), r.SubItems(3), r.SubItems(4)}.join(u',');
    }
    return rows;
  }
  // The marks on the map: symbol index of each event.
  QList<int> Marks() const {
    // Events count from 0, unlike the list rows above. Part rows have no event, so the position in
    // this list matches the row number less one only up to the first Part row.
    QList<int> marks;
    for (int i = 0; i < map->TrackingLayer().EventCount(); ++i) marks << map->TrackingLayer().Event(i).SymbolIndex();
    return marks;
  }
  testing_support::ScriptedDialogs dialogs;
  testing_support::ScriptedResponder answers;
};

TEST_F(VirtualSiteTest, AClickOnALineWalksItAndTheOptionsAndDistanceListItAgain) {
  // The line is drawn from 250 to 0 so that the order of walking can be told apart from the order
  // of the vertices.
  MakeLayer(QStringLiteral("线"), {LineOf({{{250, 0}, {0, 0}}})}, mo::CoordSys(), mo::moShapeTypeLine);
  map->SetExtent(mo::Rectangle(-100, 200, 350, -200));
  frmVirtualSite& w = Window();
  EXPECT_TRUE(w.Option2->isChecked());
  EXPECT_EQ(w.Text1->text(), QStringLiteral("100"));
  ClickAt(125, 0);
  // Walked from the smaller X, whatever the line's direction; without a
  // coordinate system longitude and latitude stay empty.
  EXPECT_EQ(Rows(), QStringList({"0,0,,", "100,0,,", "200,0,,", "250,0,,"}));
  // The two ends of the line get symbol 1 and the points between them symbol 0.
  EXPECT_EQ(Marks(), QList<int>({1, 0, 0, 1}));

  w.Option1->click();
  // The vertices are listed as they were drawn, so 250 comes first here, although walking the line
  // starts at 0.
  EXPECT_EQ(Rows(), QStringList({"250,0,,", "0,0,,"}));
  EXPECT_EQ(Marks(), QList<int>({1, 1}));
  w.Option2->click();
  // 250 is exactly twice 125, so the last step falls on the end of the line. The end must be
  // listed once, not twice.
  w.Text1->setText(QStringLiteral("125"));
  w.Command19->click();
  EXPECT_EQ(Rows(), QStringList({"0,0,,", "125,0,,", "250,0,,"}));
  w.Text1->setText(QStringLiteral("100.9"));
  w.Command19->click();
  // Three points from the start at steps of about 100, plus the end of the line, again make four
  // rows.
  EXPECT_EQ(Rows().size(), 4);

  // A distance that is no number, or below one unit, changes nothing.
  w.Text1->setText(QStringLiteral("abc"));
  w.Command19->click();
  w.Text1->setText(QStringLiteral("0.5"));
  // An answer is queued for 0.5 alone: the text "abc" is passed over without a message, while a
  // number below 1 is refused with one.
  answers.Msg(vb::vbOK, QStringLiteral("距离必须不小于1！"));
  w.Command19->click();
  EXPECT_EQ(Rows().size(), 4);
  EXPECT_EQ(Marks().size(), 4);

  // Without longitudes the geographic file holds empty lines, the CSV too.
  dialogs.Save(Path("g.TXT")).Save(Path("c.CSV"));
  w.Command1->click();
  w.Command4->click();
  // Four rows give four empty lines, so the line count still matches the list even though there is
  // nothing to write.
  EXPECT_EQ(Bytes(Path("g.TXT")), QByteArray("\r\n\r\n\r\n\r\n"));
  EXPECT_EQ(Bytes(Path("c.CSV")), QByteArray("\r\n\r\n\r\n\r\n"));
  EXPECT_EQ(dialogs.Requests()[0].filter, QStringLiteral("地理坐标(*.TXT)|*.TXT"));
  EXPECT_EQ(dialogs.Requests()[1].filter, QStringLiteral("CSV文件(*.CSV)|*.CSV"));
}

TEST_F(VirtualSiteTest, AClickFindsALineOfALayerInAnotherSystemWhereTheMapDrawsIt) {
  // The layer holds Xian 1980 / zone 38 numbers without the zone number
  // (EPSG:2383); the map shows it carried into the system coordinate system.
  mo::ProjCoordSys xian80;
  ASSERT_TRUE(xian80.SetType(2383));
  MakeLayer(QStringLiteral("线"), {LineOf({{{500000, 4400000}, {500250, 4400000}}})}, xian80, mo::moShapeTypeLine);
  map->SetCoordinateSystem(SysCs());
  // The click point is the middle of the line, carried into the map's system. It meets the line
  // only if the search takes the layer's own system into account.
  const mo::Shape middle = mo::Transform(xian80, SysCs(), mo::Point(500125, 4400000));
  ASSERT_NE(middle.AsPoint(), nullptr);
  const double x = middle.AsPoint()->X(), y = middle.AsPoint()->Y();
  // The view is 600 units wide and centred on the click point, so the line of about 250 units lies
  // well inside it.
  map->SetExtent(mo::Rectangle(x - 300, y + 300, x + 300, y - 300));
  Window();
  ClickAt(x, y);
  EXPECT_EQ(Rows().size(), 4) << "0, 100, 200 and 250 along the line";
}

TEST_F(VirtualSiteTest, AProjectedPolygonGetsLongitudesAndTheThreeFiles) {
  MakeLayer(QStringLiteral("林地"), {Box(38500000, 4400000, 38500100, 4400100)}, SysCs());
  map->SetExtent(mo::Rectangle(38499800, 4400300, 38500300, 4399800));
  frmVirtualSite& w = Window();
  // The distance is set before the click, so the first listing already uses it. On a side of 100
  // units it gives points at 0, 50 and 100.
  w.Text1->setText(QStringLiteral("50"));
  ClickAt(38500050, 4400050);
  const QStringList rows = Rows();
  // Two sides with three points each make six rows.
  ASSERT_EQ(rows.size(), 6) << rows.join(u' ').toStdString();
  // The two horizontal sides, each from its smaller X; the vertical ones
  // give no points.
  QStringList projected;
  for (const QString& r : rows) projected << r.section(u',', 0, 1);
  EXPECT_EQ(projected, QStringList({"38500000,4400100", "38500050,4400100", "38500100,4400100", "38500000,4400000",
                                    "38500050,4400000", "38500100,4400000"}));
  // X 38500000 lies on the zone's central meridian, 114°E.
  EXPECT_NEAR(rows[3].section(u',', 2, 2).toDouble(), 114, 1e-9);
  EXPECT_NEAR(rows[3].section(u',', 3, 3).toDouble(), 39.74, 0.01);

  dialogs.Save(Path("p.GPS")).Save(Path("g.TXT")).Save(Path("c.CSV"));
  w.Command2->click();
  w.Command1->click();
  w.Command4->click();
  EXPECT_EQ(dialogs.Requests()[0].filter, QStringLiteral("投影坐标(*.GPS)|*.GPS"));
  EXPECT_EQ(Bytes(Path("p.GPS")), (projected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
  QStringList geographic, csv;
  for (int i = 0; i < rows.size(); ++i) {
    geographic << rows[i].section(u',', 2, 3);
    // The CSV line is longitude, latitude and the row number in quotes, filled up to three digits:
    // i = 4 gives "005".
    csv << rows[i].section(u',', 2, 3) + QStringLiteral(",\"%1\"").arg(i + 1, 3, 10, QLatin1Char('0'));
  }
  EXPECT_EQ(Bytes(Path("g.TXT")), (geographic.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
  EXPECT_EQ(Bytes(Path("c.CSV")), (csv.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
  EXPECT_TRUE(csv[4].endsWith(QStringLiteral(",\"005\"")));
}

TEST_F(VirtualSiteTest, PartsAreSeparatedByAPartRowThatTheFilesKeep) {
  MakeLayer(QStringLiteral("两段"), {LineOf({{{0, 0}, {100, 0}}, {{0, 50}, {100, 50}}})}, mo::CoordSys(),
            mo::moShapeTypeLine);
  map->SetExtent(mo::Rectangle(-100, 200, 200, -100));
  frmVirtualSite& w = Window();
  w.Option1->click();  // nothing picked yet: nothing happens
  EXPECT_EQ(w.ListView1->ListItems().Count(), 0);
  ClickAt(50, 0);
  // Between the parts stands a row with Part in all four columns. It is number 3, so the second
  // part begins at number 4.
  EXPECT_EQ(Rows(), QStringList({"0,0,,", "100,0,,", "Part,Part,Part,Part", "0,50,,", "100,50,,"}));
  // Five rows but four marks: the Part row has no place on the map.
  EXPECT_EQ(Marks().size(), 4);
  dialogs.Save(Path("p.GPS")).Save(Path("g.TXT")).Save(Path("c.CSV"));
  w.Command2->click();
  w.Command1->click();
  w.Command4->click();
  EXPECT_EQ(Bytes(Path("p.GPS")), QByteArray("0,0\r\n100,0\r\nPart,Part\r\n0,50\r\n100,50\r\n"));
  // Part rows and rows without longitudes are handled separately: the points become empty lines,
  // while the Part line is written in full with two fields.
  EXPECT_EQ(Bytes(Path("g.TXT")), QByteArray("\r\n\r\nPart,Part\r\n\r\n\r\n"));
  // The CSV file has no Part line, yet five lines remain, one for each row of the list.
  EXPECT_EQ(Bytes(Path("c.CSV")), QByteArray("\r\n\r\n\r\n\r\n\r\n"));

  // A clicked point row is highlighted; a part row changes nothing.
  ctl::ListItems& items = w.ListView1->ListItems();
  // Sends the signal of a click on row 2, the point at X 100. The highlight and the red text both
  // have to follow from it.
  Q_EMIT w.ListView1->ItemClick(items.Item(2));
  ASSERT_TRUE(w.HighlightPoint().has_value());
  EXPECT_EQ(w.HighlightPoint()->X(), 100);
  EXPECT_EQ(items.Item(2).ForeColor(), QColor(Qt::red));
  EXPECT_EQ(items.Item(1).ForeColor(), QColor(Qt::black));
  // Row 3 is the Part row and has no point to show, so the earlier highlight and its red row stay.
  Q_EMIT w.ListView1->ItemClick(items.Item(3));
  EXPECT_EQ(w.HighlightPoint()->X(), 100);
  EXPECT_EQ(items.Item(2).ForeColor(), QColor(Qt::red));
}

TEST_F(VirtualSiteTest, OnlyLinesAndPolygonsArePickedAndAMissKeepsTheList) {
  MakeLayer(QStringLiteral("线"), {LineOf({{{0, 0}, {250, 0}}})}, mo::CoordSys(), mo::moShapeTypeLine);
  MakeLayer(QStringLiteral("点"), {mo::Shape(mo::Point(500, 0))}, mo::CoordSys(), mo::moShapeTypePoint);
  MakeLayer(QStringLiteral("隐藏"), {LineOf({{{0, 100}, {250, 100}}})}, mo::CoordSys(), mo::moShapeTypeLine);
  map->Layers().Item(QStringLiteral("隐藏")).SetVisible(false);
  map->SetExtent(mo::Rectangle(-100, 300, 700, -300));
  frmVirtualSite& w = Window();
  ClickAt(100, 0);
  ASSERT_EQ(Rows().size(), 4);
  ClickAt(300, -200);  // nothing there
  // A miss drops the picked shape but not the rows, so list and picked shape can differ from here
  // on.
  EXPECT_TRUE(w.PickedShape().IsNothing());
  EXPECT_EQ(Rows().size(), 4);
  ClickAt(500, 0);  // a point feature
  EXPECT_TRUE(w.PickedShape().IsNothing());
  EXPECT_EQ(Rows().size(), 4);
  // Listing again needs a picked shape. The last click left none, so the old four rows stay
  // instead of being cleared.
  w.Command19->click();
  EXPECT_EQ(Rows().size(), 4);
  // Hidden layers are searched as well.
  ClickAt(100, 100);
  EXPECT_FALSE(w.PickedShape().IsNothing());
  // The new list starts on the line at Y 100, so the rows of the first line were replaced and not
  // added to.
  EXPECT_EQ(Rows()[0], QStringLiteral("0,100,,"));
}

TEST_F(VirtualSiteTest, ClosingTakesTheMarksOffTheMapAndKeepsTheSymbols) {
  MakeLayer(QStringLiteral("线"), {LineOf({{{0, 0}, {250, 0}}})}, mo::CoordSys(), mo::moShapeTypeLine);
  map->SetExtent(mo::Rectangle(-100, 200, 350, -200));
  Window();
  ClickAt(100, 0);
  // One mark for each of the points 0, 100, 200 and 250.
  EXPECT_EQ(map->TrackingLayer().EventCount(), 4);
  EXPECT_FALSE(coordwin_test::SaveShot(mWindow, QStringLiteral("frmVirtualSite")).isEmpty());
  mWindow->Command3->click();
  EXPECT_EQ(map->TrackingLayer().EventCount(), 0);
  // Closing removes the events but leaves the two symbols defined on the layer, with their colours
  // as checked below.
  EXPECT_EQ(map->TrackingLayer().SymbolCount(), 2);
  EXPECT_EQ(map->TrackingLayer().Symbol(0).Color(), 0x0000FF);
  EXPECT_EQ(map->TrackingLayer().Symbol(1).Color(), 0xFF0000);
}

}  // namespace

// Uses the window that ShowForm creates and remembers, not one made by the fixture's Window(). The
// second call must return the same window, still tied to the given map.
TEST_F(VirtualSiteTest, ShowFormKeepsOneWindowOnTheMapItIsGiven) {
  MakeLayer(QStringLiteral("线"), {LineOf({{{0, 0}, {250, 0}}})}, mo::CoordSys(), mo::moShapeTypeLine);
  map->SetExtent(mo::Rectangle(-100, 200, 350, -200));
  QPointer<frmVirtualSite> shown = frmVirtualSite::ShowForm(nullptr, map.get());
  EXPECT_EQ(frmVirtualSite::ShowForm(nullptr, map.get()), shown.data());
  EXPECT_EQ(shown->windowTitle(), QStringLiteral("生成虚拟点"));
  EXPECT_EQ(shown->Map1(), map.get());
  mWindow = shown;  // closed and deleted with the test
  ClickAt(100, 0);
  EXPECT_EQ(Rows().size(), 4);
}
