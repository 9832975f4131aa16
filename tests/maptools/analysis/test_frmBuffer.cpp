// The buffer analysis window: a click on a feature lists its buffer's
// vertices part by part and the three vertex files are written from the list.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "tests/maptools/analysis/BufferDeductLayers.h"
#include "maptools/analysis/frmBuffer.h"
#include "platform/ctl/ListView.h"
#include "platform/mo/TrackingLayer.h"
#include "tests/support/MapMouse.h"
#include "tests/support/ScriptedDialogs.h"

using namespace analysistest;

namespace {

// Drives the buffer window from a map click to the saved files and compares it with an independent
// buffer computed through OGR. Each test makes its layer and sets the map extent, opens the
// window, then clicks inside the feature, in that order, because the click is what picks the shape
// and fills the vertex list. The expected file lines are built from the list's own cells, so list
// and files are checked against each other. FileLines and Row turn both sides into string lists
// for that.
QStringList FileLines(const QString& path) {
  QFile f(path);
  // A marker entry instead of an empty list lets a missing file show up plainly in the failure
  // text.
  if (!f.open(QIODevice::ReadOnly)) return {"<missing>"};
  QString text = QString::fromLatin1(f.readAll());
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
  // Without the final CRLF removed, split would add an empty entry at the end. Empty lines in
  // between survive: three bare CRLFs give three empty strings.
  text.chop(2);
  return text.split(QStringLiteral("\r\n"));
}

QStringList Row(const ctl::ListView& list, int i) {
  // The cast lets callers pass a const list; the item is only read. Rows count from 1, and the
  // cells are number, x, y, longitude and latitude.
  const ctl::ListItem r = const_cast<ctl::ListView&>(list).ListItems().Item(i);
  return {r.Text(), r.SubItems(1), r.SubItems(2), r.SubItems(3), r.SubItems(4)};
}

class BufferTest : public MapWindowFixture<frmBuffer> {
 protected:
  // The OGR buffer area of the layer's first feature.
  double OgrBufferArea(const QString& layer, int distance) {
    // The 8 is the number of segments per quarter circle. Areas are compared to within 1e-6, so
    // the window's buffer must round its corners with the same number.
    return OgrValues(Shp(layer),
                     QStringLiteral("select ST_Area(ST_Buffer(geometry, %1, 8)) as a from \"%2\"").arg(distance).arg(layer),
                     QStringLiteral("a"))
        .at(0);
  }
};

}  // namespace

TEST_F(BufferTest, ClickOnProjectedPolygonListsTheRingWithLongitudeAndSavesTheCsvNumbered) {
  // In 38500000 the leading 38 is the zone and 500000 the false easting, so the box starts on the
  // central meridian, 38 times 3 = 114 degrees.
  MakeLayer(QStringLiteral("林地"), {Box(38500000, 4400000, 38500200, 4400100)}, SysCs());
  map->SetExtent(mo::Rectangle(38499500, 4400600, 38500700, 4399500));
  frmBuffer& w = Window();
  ClickAt(38500100, 4400050);
  ASSERT_FALSE(w.BufferShape().IsNothing());
  // No distance has been typed yet, so this also fixes the window's starting distance at 100.
  EXPECT_NEAR(std::abs(w.BufferShape().Area()), OgrBufferArea(QStringLiteral("林地"), 100), 1e-6);
  const mo::Polygon* buffer = w.BufferShape().AsPolygon();
  ASSERT_EQ(buffer->Parts().Count(), 1);
  const int n = w.ListView1->ListItems().Count();
  ASSERT_EQ(n, buffer->Parts().Item(0).Count());
  // The map carries one tracking event per listed vertex.
  EXPECT_EQ(map->TrackingLayer().EventCount(), n);
  for (int i = 1; i <= n; ++i) {
    const QStringList cells = Row(*w.ListView1, i);
    EXPECT_EQ(cells[0], QString::number(i));
    for (const QString& c : cells) EXPECT_FALSE(c.isEmpty()) << i;
    // A Gauss-Krüger zone 38 point lies near 114°E in the geographic system.
    EXPECT_NEAR(cells[3].toDouble(), 114, 1.5);
    EXPECT_NEAR(cells[4].toDouble(), 39.7, 1.5);
  }

  testing_support::ScriptedDialogs dialogs;
  dialogs.Save(Path("v.csv"));
  w.Command4->click();
  ASSERT_EQ(dialogs.Requests().size(), 1u);
  EXPECT_EQ(dialogs.Requests()[0].kind, ctl::DialogKind::Save);
  EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择保存文件的位置"));
  EXPECT_EQ(dialogs.Requests()[0].filter, QStringLiteral("CSV文件(*.CSV)|*.CSV"));
  const QStringList lines = FileLines(Path("v.csv"));
  ASSERT_EQ(lines.size(), n);
  const QStringList first = Row(*w.ListView1, 1);
  // The CSV takes the longitude and latitude cells, not the projected ones, followed by the row
  // number padded to three digits in quotes.
  EXPECT_EQ(lines[0], first[3] + "," + first[4] + ",\"001\"");
  EXPECT_TRUE(lines[n - 1].endsWith(QStringLiteral(",\"%1\"").arg(n, 3, 10, QLatin1Char('0'))));
}

TEST_F(BufferTest, PartsAreSeparatedByPartRowsThatTheCsvLeavesEmpty) {
  mo::Polygon two = Box(38500000, 4400000, 38500100, 4400100);
  // The gap between the parts is 900, so two buffers of 100 leave 700 between them and do not
  // merge into one ring.
  two.Parts().Add(Box(38501000, 4400000, 38501100, 4400100).Parts().Item(0));
  MakeLayer(QStringLiteral("两块"), {mo::Shape(two)}, SysCs());
  map->SetExtent(mo::Rectangle(38499500, 4401000, 38501600, 4399000));
  frmBuffer& w = Window();
  ClickAt(38500050, 4400050);
  const mo::Polygon* buffer = w.BufferShape().AsPolygon();
  ASSERT_TRUE(buffer);
  ASSERT_EQ(buffer->Parts().Count(), 2);
  EXPECT_NEAR(std::abs(w.BufferShape().Area()), OgrBufferArea(QStringLiteral("两块"), 100), 1e-6);
  const int first = buffer->Parts().Item(0).Count();
  const int n = w.ListView1->ListItems().Count();
  // The extra 1 is the separator row, which takes a number of its own.
  ASSERT_EQ(n, first + 1 + buffer->Parts().Item(1).Count());
  EXPECT_EQ(Row(*w.ListView1, first + 1), QStringList({QString::number(first + 1), "Part", "Part", "Part", "Part"}));
  EXPECT_EQ(Row(*w.ListView1, first + 2)[0], QString::number(first + 2));

  testing_support::ScriptedDialogs dialogs;
  // The answers are used in order: the first goes to Command4, the second to Command2, so the
  // clicks must keep this order.
  dialogs.Save(Path("v.csv")).Save(Path("v.gps"));
  w.Command4->click();
  w.Command2->click();
  const QStringList csv = FileLines(Path("v.csv"));
  ASSERT_EQ(csv.size(), n);
  // The lists of lines count from 0 and the rows from 1, so index first is the separator. If the
  // first part had 37 vertices, row 38 would be the empty line and the next line would end in
  // "039".
  EXPECT_EQ(csv[first], QString());
  EXPECT_TRUE(csv[first + 1].endsWith(QStringLiteral(",\"%1\"").arg(first + 2, 3, 10, QLatin1Char('0'))));
  const QStringList gps = FileLines(Path("v.gps"));
  ASSERT_EQ(gps.size(), n);
  EXPECT_EQ(gps[first], QStringLiteral("Part,Part"));
  const QStringList row1 = Row(*w.ListView1, 1);
  EXPECT_EQ(gps[0], row1[1] + "," + row1[2]);
}

TEST_F(BufferTest, WithoutProjectedSystemLongitudeStaysEmptyAndTheGeographicFileHoldsEmptyLines) {
  // An empty coordinate system leaves nothing to convert from, so the longitude and latitude cells
  // stay blank while the x and y rows are still listed.
  MakeLayer(QStringLiteral("无坐标"), {Box(0, 0, 200, 100)}, mo::CoordSys());
  map->SetExtent(mo::Rectangle(-500, 600, 700, -500));
  frmBuffer& w = Window();
  ClickAt(100, 50);
  const int n = w.ListView1->ListItems().Count();
  ASSERT_GT(n, 4);
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(Row(*w.ListView1, i)[3], QString());
    EXPECT_EQ(Row(*w.ListView1, i)[4], QString());
  }
  testing_support::ScriptedDialogs dialogs;
  dialogs.Save(Path("v.txt"));
  w.Command1->click();
  // Each row still yields a line, so line positions keep matching row numbers even when there is
  // nothing to write.
  EXPECT_EQ(FileLines(Path("v.txt")), QStringList(n, QString()));
}

TEST_F(BufferTest, TheDistanceIsTheWholeNumberNotAboveTheTypedOne) {
  MakeLayer(QStringLiteral("林地"), {Box(0, 0, 200, 100)}, mo::CoordSys());
  map->SetExtent(mo::Rectangle(-500, 600, 700, -500));
  frmBuffer& w = Window();
  const struct {
    const char* typed;
    // Rounding goes down, not towards zero: -2.5 becomes -3, where cutting off the decimals would
    // give -2. The negative buffer shrinks the 200 by 100 box to 194 by 94.
    int used;
  } cases[] = {{"100.9", 100}, {"-2.5", -3}, {"7", 7}};
  // One click is enough for the three cases: Command19 builds the buffer anew from the shape
  // already picked.
  ClickAt(100, 50);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    w.Text1->setText(QString::fromUtf8(c.typed));
    w.Command19->click();
    EXPECT_NEAR(std::abs(w.BufferShape().Area()), OgrBufferArea(QStringLiteral("林地"), c.used), 1e-6);
  }
  // A distance that is no number clears the buffer but keeps the list.
  const int n = w.ListView1->ListItems().Count();
  w.Text1->setText(QStringLiteral("abc"));
  w.Command19->click();
  EXPECT_TRUE(w.BufferShape().IsNothing());
  EXPECT_EQ(w.ListView1->ListItems().Count(), n);
}

TEST_F(BufferTest, OnlyVisibleFeatureLayersArePickedAndAMissKeepsTheList) {
  mo::MapLayer hidden = MakeLayer(QStringLiteral("隐藏"), {Box(1000, 0, 1200, 100)}, mo::CoordSys());
  MakeLayer(QStringLiteral("林地"), {Box(0, 0, 200, 100)}, mo::CoordSys());
  map->Layers().Item(QStringLiteral("隐藏")).SetVisible(false);
  map->SetExtent(mo::Rectangle(-500, 1000, 1700, -1000));
  frmBuffer& w = Window();
  // No dialog answer is scripted at this point.
  w.Command4->click();  // an empty list asks for no file
  ClickAt(100, 50);
  const int n = w.ListView1->ListItems().Count();
  ASSERT_GT(n, 0);
  ClickAt(1100, 50);  // only the hidden layer lies here
  // A miss drops both the picked shape and its buffer, but the rows remain and can still be saved,
  // as the file written below shows.
  EXPECT_TRUE(w.PickedShape().IsNothing());
  EXPECT_TRUE(w.BufferShape().IsNothing());
  EXPECT_EQ(w.ListView1->ListItems().Count(), n);
  testing_support::ScriptedDialogs dialogs;
  dialogs.Save(Path("v.gps"));
  w.Command2->click();
  EXPECT_EQ(FileLines(Path("v.gps")).size(), n);
}

TEST_F(BufferTest, ClickingAVertexRowMarksItAndASeparatorRowChangesNothing) {
  mo::Polygon two = Box(0, 0, 100, 100);
  two.Parts().Add(Box(1000, 0, 1100, 100).Parts().Item(0));
  MakeLayer(QStringLiteral("两块"), {mo::Shape(two)}, mo::CoordSys());
  map->SetExtent(mo::Rectangle(-500, 1000, 1600, -1000));
  frmBuffer& w = Window();
  ClickAt(50, 50);
  const int first = w.BufferShape().AsPolygon()->Parts().Item(0).Count();
  ctl::ListItems& items = w.ListView1->ListItems();
  // The signal is emitted directly in place of a mouse click on the row.
  Q_EMIT w.ListView1->ItemClick(items.Item(2));
  ASSERT_TRUE(w.SelectedVertex().has_value());
  EXPECT_EQ(w.SelectedVertex()->X(), items.Item(2).SubItems(1).toDouble());
  EXPECT_EQ(items.Item(2).ForeColor(), QColor(Qt::red));
  EXPECT_EQ(items.Item(1).ForeColor(), QColor(Qt::black));
  // Row first + 1 is the separator between the two parts; the mark and the selected vertex stay
  // with row 2.
  Q_EMIT w.ListView1->ItemClick(items.Item(first + 1));
  EXPECT_EQ(items.Item(2).ForeColor(), QColor(Qt::red));
  EXPECT_EQ(w.SelectedVertex()->X(), items.Item(2).SubItems(1).toDouble());
}

TEST_F(BufferTest, ClosingTakesTheVerticesOffTheMap) {
  MakeLayer(QStringLiteral("林地"), {Box(0, 0, 200, 100)}, mo::CoordSys());
  map->SetExtent(mo::Rectangle(-500, 600, 700, -500));
  // Called for its effect alone: the window must exist before the click so that it hears the map,
  // and mWindow then refers to it.
  Window();
  ClickAt(100, 50);
  EXPECT_GT(map->TrackingLayer().EventCount(), 0);
  mWindow->Command3->click();
  EXPECT_EQ(map->TrackingLayer().EventCount(), 0);
  // Closing removes the events but leaves one symbol on the tracking layer.
  EXPECT_EQ(map->TrackingLayer().SymbolCount(), 1);
}
