// The overlap analysis window on small layers: the layer and field lists,
// the coordinate list with its buttons, coordinate files read and saved,
// map clicks with their key states, the analysed polygon with its measure
// text, the numbered vertices of the picture map, the temporary shapefile,
// the degree text and the record count.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <cmath>

#include "coords/CoordinateFile.h"
#include "editing/MOSnap.h"
#include "maptools/analysis/OverlapShape.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Screen.h"
#include "tests/maptools/analysis/OverlapFixture.h"
#include "tests/support/MapMouse.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

// Checks the overlap analysis in two stages: first the static OverlapShape helpers on literal rows
// and points, then the window on the fixture's map. The window tests fill the coordinate list,
// press its buttons or click the map, and read the outcome as "number:x,y" strings, public fields
// or the fixture's draw counter. File dialogs and message boxes are answered by objects that must
// be scripted before the click that opens them. PrintTo stands in the global namespace beside
// QString, where gtest finds it by argument-dependent lookup and prints readable text on a
// mismatch.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using overlaptest::OverlapFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;
using Cells = OverlapShape::Cells;

// The separator row: a ring ends where both cells hold exactly this word.
const Cells kPart{QStringLiteral("Part"), QStringLiteral("Part")};
// Fifteen significant digits keep projected coordinates in plain notation; with Qt's default of
// six, 39500000 would become "3.95e+07".
Cells At(double x, double y) { return {QString::number(x, 'g', 15), QString::number(y, 'g', 15)}; }

QString WriteFile(const QString& folder, const QByteArray& text) {
  const QString path = folder + QStringLiteral("/in.GPS");
  QFile f(path);
  // A non-fatal check, since gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  // f closes as the function returns, so the text is on disk before the window opens the path.
  return path;
}

// ---- the polygon of the list --------------------------------------------------

TEST(OverlapPolygon, RingsOfMoreThanTwoPointsBetweenPartRowsMakeThePolygon) {
  struct Case {
    const char* what;
    std::vector<Cells> rows;
    std::vector<int> parts;  // vertex counts; empty: no polygon
  };
  // Rows without numbers are passed over without ending the ring, so the points on both sides of
  // the lower-case "part" join into one ring of three. The counts equal the usable rows: no
  // closing vertex is added.
  const Case cases[] = {
      {"two points give none", {At(0, 0), At(10, 0)}, {}},
      {"three points, a separator and two points: the two are dropped",
       {At(0, 0), At(0, 10), At(10, 10), kPart, At(20, 0), At(30, 0)}, {3}},
      {"two rings", {At(0, 0), At(0, 10), At(10, 10), kPart, At(20, 0), At(20, 5), At(25, 5), At(25, 0)},
       {3, 4}},
      {"a lower-case part row is no separator",
       {At(0, 0), At(0, 10), {"part", "part"}, At(10, 10)}, {3}},
      {"rows that are no numbers count for nothing", {At(0, 0), {"a", "1"}, At(0, 10), At(10, 10)}, {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const mo::Shape s = OverlapShape::BuildPolygon(c.rows);
    std::vector<int> sizes;
    // Without a polygon sizes stays empty and equals an empty parts list; the check on IsNothing
    // below then rules out a shape of another kind.
    if (const mo::Polygon* p = s.AsPolygon())
      for (int i = 0; i < p->Parts().Count(); ++i) sizes.push_back(p->Parts().Item(i).Count());
    EXPECT_EQ(sizes, c.parts);
    EXPECT_TRUE(c.parts.empty() ? s.IsNothing() : s.AsPolygon() != nullptr);
  }
}

TEST(OverlapPolygon, MeasureTextGivesMuSquareMetresAndPerimeter) {
  // 100 by 50 gives 5000 square metres and a perimeter of 300; the mu figure is the area times
  // 0.0015, so 5000 becomes 7.50.
  const mo::Shape box(overlaptest::Box(0, 0, 100, 50));
  EXPECT_EQ(OverlapShape::MeasureText(box), QStringLiteral("对象信息:[7.50亩,5000.00平方米,300.00米]"));
}

TEST(OverlapPolygon, OnlyTheEarlierOfTwoCloseVerticesIsNumbered) {
  // Tolerance 5: the second vertex lies 3 from the first, the fourth 4.99
  // from the third; each is compared with all earlier numbered ones.
  const std::vector<mo::Point> v{{0, 0}, {3, 0}, {10, 0}, {10, 4.99}, {0, 5}};
  // The last vertex lies exactly 5 from the first and still gets a number, so only a distance
  // below the tolerance drops one. The result holds zero-based indices.
  EXPECT_EQ(OverlapShape::NumberedVertices(v, 5), (std::vector<int>{0, 2, 4}));
}

TEST(OverlapDegrees, DegreeTextRoundsTheSecondsToFourDecimals) {
  // For 116.391234 the fraction 0.391234 times 60 gives 23.47404, and 0.47404 times 60 gives
  // 28.4424. Parts that are zero are still written, whole seconds carry no trailing zeros, and a
  // negative value is split like the positive one with the sign in front.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0°0\"0'"},
      {116.391234, "116°23\"28.4424'"},
      {1.5, "1°30\"0'"},
      {-1.5, "-1°30\"0'"},
  };
  for (const auto& c : cases) EXPECT_EQ(OverlapShape::ToDms(c.value), QString::fromUtf8(c.text)) << c.value;
}

// ---- the window ------------------------------------------------------------------

using OverlapWindow = OverlapFixture;

TEST_F(OverlapWindow, LayersAreListedAndAChosenLayerListsItsFieldsUnticked) {
  frmAnalysisOverLap& w = *window;
  ASSERT_EQ(w.Combo1->count(), 3);
  EXPECT_EQ(w.Combo1->itemText(0), QStringLiteral("林班"));
  EXPECT_EQ(w.Combo1->currentIndex(), -1);
  EXPECT_FALSE(w.ChosenLayer());
  EXPECT_TRUE(w.Check2->isChecked());
  EXPECT_FALSE(w.Check1->isChecked());
  w.Combo1->setCurrentIndex(0);
  // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
  // signal is sent by hand.
  Q_EMIT w.Combo1->activated(0);
  ASSERT_EQ(w.ListView2->ListItems().Count(), 2);
  // ListItems counts from 1, unlike the combo box, which counts from 0.
  EXPECT_EQ(w.ListView2->ListItems().Item(1).Text(), QStringLiteral("名称"));
  EXPECT_FALSE(w.ListView2->ListItems().Item(1).Checked());
  EXPECT_TRUE(w.ExportFields().isEmpty());
  w.ListView2->ListItems().Item(2).SetChecked(true);
  EXPECT_EQ(w.ExportFields(), QStringList{QStringLiteral("蓄积")});
}

TEST_F(OverlapWindow, ACoordinateFileAppendsItsNumericAndPartLinesBehindTheRows) {
  // The row present beforehand shows that reading appends: the file's first line becomes row 2.
  Fill({At(1, 2)});
  // Four of the six lines are kept. The first is converted from degrees, the second loses its
  // blanks, and the third becomes a separator although its second word is lower-case. "1,2,3" has
  // three fields and "a,5" a non-number, so both are dropped without using up a row number. 360 is
  // beyond the longitude range, so the last pair is taken as it stands.
  const QString path = WriteFile(folder,
                                 "120.5,40.25\r\n"
                                 "39500100.5 , 4429000.25\r\n"
                                 " Part , part \r\n"
                                 "1,2,3\r\n"
                                 "a,5\r\n"
                                 "360,10\r\n");
  // The expected cells are computed in the gk system rather than typed in, so row 2 can be
  // compared as exact text with all its digits.
  MoSiteFormat expected;
  expected.SetProjCoordSysValue(gk);
  ASSERT_TRUE(expected.SetGeoPoint1(120.5, 40.25));
  ScriptedDialogs dialogs;
  dialogs.Open(path);
  window->Command1->click();
  EXPECT_EQ(Rows(), QStringList({QStringLiteral("1:1,2"),
                                 QStringLiteral("2:") + vb::CStr(expected.ProjPoint->X()) + u',' +
                                     vb::CStr(expected.ProjPoint->Y()),
                                 QStringLiteral("3:39500100.5,4429000.25"), QStringLiteral("4:Part,Part"),
                                 QStringLiteral("5:360,10")}));
}

TEST_F(OverlapWindow, MagnitudeTellsGeographicFromProjectedLines) {
  // Both limits are exclusive and apply to absolute values: x below 360 together with y below 90
  // counts as degrees. In "10,90" the y sits on its limit, so the pair stays as it is although 10
  // alone would pass.
  const QString path = WriteFile(folder, "359.99,89.99\n-100,-45\n10,90\n");
  ScriptedDialogs dialogs;
  dialogs.Open(path);
  window->Command1->click();
  const QStringList rows = Rows();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_NE(rows[0], QStringLiteral("1:359.99,89.99"));
  EXPECT_NE(rows[1], QStringLiteral("2:-100,-45"));
  EXPECT_EQ(rows[2], QStringLiteral("3:10,90"));
}

TEST_F(OverlapWindow, SavedListsWritePartLinesAndReadBackWithTheirSeparators) {
  // Projected coordinates: small numbers would read back as longitude and
  // latitude.
  Fill({At(39500000, 4429000), {" 39500000", "4429010 "}, kPart, At(39500005, 4429005)});
  const QString path = folder + QStringLiteral("/out.GPS");
  ScriptedDialogs dialogs;
  dialogs.Save(path);
  ScriptedResponder responder;
  responder.Msg(vb::vbOK, QStringLiteral("保存成功！"));
  window->Command11->click();
  // The blanks around the cells of the second row do not reach the file.
  EXPECT_EQ(CoordinateFile::ReadLines(path), QStringList({"39500000,4429000", "39500000,4429010", "Part,Part",
                                                            "39500005,4429005"}));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The raw bytes are compared too, because the lines from ReadLines carry no endings and cannot
  // show that the last line also ends in CRLF.
  EXPECT_EQ(f.readAll(), QByteArray("39500000,4429000\r\n39500000,4429010\r\nPart,Part\r\n"
                                  "39500005,4429005\r\n"));
  // Reading appends, so the list is emptied first; otherwise the four lines would follow the old
  // rows, numbered from 5.
  Fill({});
  dialogs.Open(path);
  window->Command1->click();
  EXPECT_EQ(Rows(), QStringList({"1:39500000,4429000", "2:39500000,4429010", "3:Part,Part",
                                 "4:39500005,4429005"}));
}

TEST_F(OverlapWindow, AFileThatCannotBeWrittenIsNotReportedAsSaved) {
  Fill({At(0, 0)});
  ScriptedDialogs dialogs;
  dialogs.Save(folder + QStringLiteral("/no/such/folder/out.GPS"));
  ScriptedResponder responder;
  responder.Msg(vb::vbOK, QStringLiteral("保存失败！"));
  window->Command11->click();
  // Nothing left pending means that the failure message was really shown.
  EXPECT_EQ(responder.Pending(), 0u);
}

TEST_F(OverlapWindow, ListButtonsEditTheRowsAndRenumberWhereTheyShould) {
  frmAnalysisOverLap& w = *window;
  // The append and insert buttons take their point from the entry control, so 7,8 marks the rows
  // they add.
  w.SiteText1->SetProjPoint(mo::Point(7, 8));
  Fill({At(1, 1), At(2, 2), At(3, 3)});
  ctl::ListItems& items = w.ListView1->ListItems();
  w.Command3->click();
  EXPECT_EQ(Rows().last(), QStringLiteral("4:7,8"));
  EXPECT_EQ(w.ListView1->SelectedItem().Index(), 4);
  w.ListView1->SetSelectedItem(items.Item(2));
  // Inserts in front of the selected row 2; the rows behind move down and get new numbers, and the
  // selection rests on the new row.
  w.Command4->click();
  EXPECT_EQ(Rows(), QStringList({"1:1,1", "2:7,8", "3:2,2", "4:3,3", "5:7,8"}));
  EXPECT_EQ(w.ListView1->SelectedItem().Index(), 2);
  w.ListView1->SetSelectedItem(items.Item(3));
  // Overwrites the cells of row 3, so the point 2,2 is gone and the count stays at five.
  w.Command8->click();
  EXPECT_EQ(Rows()[2], QStringLiteral("3:Part,Part"));
  w.Command9->click();  // moves the cells, not the numbers
  EXPECT_EQ(Rows(), QStringList({"1:1,1", "2:7,8", "3:3,3", "4:Part,Part", "5:7,8"}));
  // The selection travels with the moved cells, so a further click would go on moving the same
  // row.
  EXPECT_EQ(w.ListView1->SelectedItem().Index(), 4);
  w.ListView1->SetSelectedItem(items.Item(1));
  // Together the two clicks turn five rows into four: 1,1 is gone and the numbers run from 1
  // without a gap.
  w.Command5->click();
  w.Command6->click();
  EXPECT_EQ(Rows(), QStringList({"1:7,8", "2:3,3", "3:Part,Part", "4:7,8"}));
  w.Command7->click();
  EXPECT_EQ(items.Count(), 0);
}

TEST_F(OverlapWindow, MovesPastTheEndsAndButtonsWithoutASelectedRowChangeNothing) {
  frmAnalysisOverLap& w = *window;
  w.SiteText1->SetProjPoint(mo::Point(7, 8));
  Fill({At(1, 1), At(2, 2)});
  ctl::ListItems& items = w.ListView1->ListItems();
  w.ListView1->SetSelectedItem(items.Item(1));
  // Taken after the list is filled and the first row selected, so draws caused by those steps are
  // not counted.
  int before = draws;
  w.Command10->click();
  w.ListView1->SetSelectedItem(items.Item(2));
  w.Command9->click();
  EXPECT_EQ(Rows(), QStringList({"1:1,1", "2:2,2"}));
  EXPECT_EQ(draws, before);
  // An empty ListItem clears the selection; the buttons in the loop work on a selected row and
  // must do nothing without one.
  w.ListView1->SetSelectedItem(ctl::ListItem());
  for (QToolButton* b : {w.Command4, w.Command5, w.Command6, w.Command8, w.Command9, w.Command10})
    b->click();
  EXPECT_EQ(Rows(), QStringList({"1:1,1", "2:2,2"}));
  EXPECT_EQ(draws, before) << "no redraw without a selected row";
}

TEST_F(OverlapWindow, ThePolygonIsDrawnWithItsMeasuresAndTheLabelKeepsItsTextWithoutOne) {
  frmAnalysisOverLap& w = *window;
  // The second ring has two points and adds nothing to the measures: the square alone gives 10000
  // square metres, 15.00 mu and a perimeter of 400.
  Fill({At(0, 0), At(0, 100), At(100, 100), At(100, 0), kPart, At(300, 0), At(300, 50)});
  Redraw();
  ASSERT_TRUE(w.AnalysisShape.AsPolygon());
  EXPECT_EQ(w.AnalysisShape.AsPolygon()->Parts().Count(), 1);
  EXPECT_EQ(w.Label3->text(), QStringLiteral("对象信息:[15.00亩,10000.00平方米,400.00米]"));
  Fill({At(0, 0), At(0, 10)});
  Redraw();
  EXPECT_TRUE(w.AnalysisShape.IsNothing());
  // The label still describes the previous polygon, so its text does not tell whether a polygon
  // exists now; AnalysisShape does.
  EXPECT_EQ(w.Label3->text(), QStringLiteral("对象信息:[15.00亩,10000.00平方米,400.00米]"));
}

TEST_F(OverlapWindow, MapClicksFollowTheKeysAndTheSnapper) {
  frmAnalysisOverLap& w = *window;
  map_mouse::Mouse mouse(*map);
  MOSnap& snap = myMOSnap();
  // The snapper is shared beyond this window, so its key state is kept here and put back at the
  // end.
  const bool keyBefore = snap.Key();
  snap.SetKey(false);
  const mo::Point clicked = mouse.At(100, 100);
  w.SiteText1->SetProjPoint(mo::Point(7, 8));
  mouse.Click(100, 100, Qt::ShiftModifier);
  ASSERT_TRUE(w.ClickPoint);
  EXPECT_NEAR(w.ClickPoint->X(), clicked.X(), 1e-6);
  EXPECT_NEAR(w.SiteText1->GetProjPoint()->X(), 7, 1e-6) << "Shift alone moves only the marker";
  // Control hands the clicked point to the entry control but adds no row; Control with Shift
  // appends one as well.
  mouse.Click(100, 100, Qt::ControlModifier);
  ASSERT_TRUE(w.SiteText1->GetProjPoint());
  EXPECT_NEAR(w.SiteText1->GetProjPoint()->X(), clicked.X(), 1e-3);
  EXPECT_EQ(w.ListView1->ListItems().Count(), 0);
  // Another pixel than before, so the row's x can only match if it comes from this click.
  mouse.Click(120, 100, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.ListView1->ListItems().Count(), 1);
  EXPECT_NEAR(vb::CDbl(w.ListView1->CellText(1, 1)), mouse.At(120, 100).X(), 1e-3);

  // With snapping on, the entry control takes the snap point near the
  // corner of 甲 while the marker stays where the user clicked.
  ASSERT_TRUE(snap.IniClass(map.get(), 0, false));
  snap.SetKey(true);
  // Two pixels right and one down: close enough to snap, yet far enough for the clicked and the
  // snapped point to differ.
  const QPoint corner = mouse.PixelOf(mo::Point(0, 0)) + QPoint(2, 1);
  // The search expects twips, hence the pixel position times the twips per pixel.
  ASSERT_TRUE(snap.SearchSnapPoint(corner.x() * vb::Screen::TwipsPerPixelX(),
                                   corner.y() * vb::Screen::TwipsPerPixelY()));
  ASSERT_TRUE(snap.SnapPoint());
  mouse.Click(corner.x(), corner.y(), Qt::ControlModifier);
  EXPECT_NEAR(w.SiteText1->GetProjPoint()->X(), snap.SnapPoint()->X(), 1e-3);
  EXPECT_NEAR(w.SiteText1->GetProjPoint()->Y(), snap.SnapPoint()->Y(), 1e-3);
  EXPECT_NEAR(w.ClickPoint->X(), mouse.At(corner.x(), corner.y()).X(), 1e-6);
  // Without a real gap between the two points, the marker check above would also pass for a marker
  // that had snapped.
  EXPECT_GT(std::hypot(w.ClickPoint->X() - snap.SnapPoint()->X(), w.ClickPoint->Y() - snap.SnapPoint()->Y()),
            0.1);
  snap.SetKey(keyBefore);
}

TEST_F(OverlapWindow, ARowClickShowsItsPointAndAnEndedEntryIsAppendedOnYes) {
  frmAnalysisOverLap& w = *window;
  Fill({At(5, 6), kPart});
  w.ListView1_ItemClick(w.ListView1->ListItems().Item(1));
  ASSERT_TRUE(w.ClickPoint);
  EXPECT_EQ(w.ClickPoint->X(), 5);
  EXPECT_NEAR(w.SiteText1->GetProjPoint()->Y(), 6, 1e-6);
  // Emptied so that a point set by the separator row would show up.
  w.ClickPoint.reset();
  w.ListView1_ItemClick(w.ListView1->ListItems().Item(2));
  EXPECT_FALSE(w.ClickPoint);
  ScriptedResponder responder;
  responder.Msg(vb::vbYes, QStringLiteral("确定要追加到最后吗？"));
  // The entry control still holds 5,6 from the first row click, since the separator row left it
  // alone; that pair becomes row 3.
  Q_EMIT w.SiteText1->EndEnter();
  EXPECT_EQ(Rows().last(), QStringLiteral("3:5,6"));
}

TEST_F(OverlapWindow, ClosingClearsTheListAndLetsTheMapGo) {
  frmAnalysisOverLap& w = *window;
  Fill({At(0, 0), At(0, 10), At(10, 10)});
  Redraw();
  ASSERT_FALSE(w.AnalysisShape.IsNothing());
  w.close();
  EXPECT_TRUE(w.AnalysisShape.IsNothing());
  EXPECT_EQ(w.ListView1->ListItems().Count(), 0);
  EXPECT_TRUE(w.Map1.isNull());
  // The map outlives the window, and the rising draw count shows that it still works. In an open
  // window this Control click would set ClickPoint. The fields of w are read after close(), so
  // closing must not delete the window.
  const int before = draws;
  map_mouse::Mouse(*map).Click(50, 50, Qt::ControlModifier);
  Redraw();
  EXPECT_GT(draws, before);
  EXPECT_FALSE(w.ClickPoint) << "the closed window no longer hears the map";
}

TEST_F(OverlapWindow, TempShapefilesAndRecordCounts) {
  const QString path = folder + QStringLiteral("/TEMP/TEMP.shp");
  // The folder has to exist beforehand: for a missing one the call returns an invalid layer, as
  // the /none path below shows.
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/TEMP")));
  mo::MapLayer layer = frmAnalysisOverLap::CreateTempShapefile(path, mo::moShapeTypePolygon);
  ASSERT_TRUE(layer.Valid());
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(layer.ShapeType(), mo::moShapeTypePolygon);
  const auto rs = layer.Records();
  EXPECT_EQ(rs->TableDesc().FieldName(0), QStringLiteral("备注"));
  EXPECT_EQ(frmAnalysisOverLap::MoRecordCount(*rs), 0);
  EXPECT_FALSE(frmAnalysisOverLap::CreateTempShapefile(folder + QStringLiteral("/none/T.shp"), 23).Valid());
  const auto all = map->Layers().Item(0).AsMapLayer()->Records();
  // Leaves the first record before counting: the result must still be 2, not the one record
  // remaining, and counting must not leave the record set at its end.
  all->MoveNext();
  EXPECT_EQ(frmAnalysisOverLap::MoRecordCount(*all), 2);
  EXPECT_FALSE(all->Eof());
}

}  // namespace
