// The coordinate conversion window: lists read from and saved to coordinate
// files, the systems of the two sides, conversions and degree forms.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "coords/CoordinateGlobals.h"
#include "coords/MoProjection.h"
#include "coordwin/frmProjectionList.h"
#include "coordwin/frmSite.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Ansi.h"
#include "tests/coordwin/CoordWinFixtures.h"
#include "tests/coordwin/WindowShots.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

namespace {

using coordwin_test::kBeijing1954Zone38;
using coordwin_test::System;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

// A side's label shows this text while the side has no system. Known systems use the same "坐标系统:"
// prefix, followed by the text that GetCoordinateSystemInfo gives.
const QString kUnknown = QStringLiteral("坐标系统:未知坐标系统");

// Gives each row as "number|first|second", for example "1|38450000|4500000". The row number is
// part of the text, so a comparison also covers the numbering, and a blank kept in front of a
// coordinate shows up.
QStringList Rows(const ctl::ListView* list) {
  QStringList rows;
  // List rows and their cells are addressed differently: rows count from 1, while column 0 is the
  // row number and columns 1 and 2 hold the two coordinate texts.
  for (int i = 1; i <= list->ListItems().Count(); ++i)
    rows << list->CellText(i, 0) + u'|' + list->CellText(i, 1) + u'|' + list->CellText(i, 2);
  return rows;
}

// Replaces the whole list without going through a file or a dialog, so a test can set up texts of
// its choice. The side's coordinate system is left as it is.
void SetRows(ctl::ListView* list, const std::vector<std::pair<QString, QString>>& rows) {
  list->ListItems().Clear();
  for (const auto& [x, y] : rows) {
    // The count is taken before the row is added, so an empty list gives number 1, the next row 2,
    // and so on.
    const ctl::ListItem item = list->ListItems().Add(QString::number(list->ListItems().Count() + 1));
    item.SetSubItems(1, x);
    item.SetSubItems(2, y);
  }
}

// The system coordinate system is a global shared with other tests, so it is saved in SetUp and
// put back in TearDown. The scripted answers and dialogs are declared after the window and are
// therefore destroyed before it.
class frmSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mSaved = mySysCoordinateSystem();
    // Gives every test here the same projected system to start from, whatever was set before.
    // Command4 and Command8 hand this system to the left and right sides.
    mySysCoordinateSystem() = System(kBeijing1954Zone38);
    w.show();
  }
  void TearDown() override { mySysCoordinateSystem() = mSaved; }
  // Writes the bytes as they are passed and returns the full path for a scripted dialog. Text
  // beyond ASCII has to be encoded by the caller, as the degree file below does with
  // vb::ansi::Encode.
  QString File(const QString& name, const QByteArray& gbkText) {
    const QString path = mDir.filePath(name);
    coordwin_test::Put(path, gbkText);
    return path;
  }
  // Builds a path without creating anything, which suits save targets and a folder that must not
  // exist.
  QString Path(const QString& name) const { return mDir.filePath(name); }

  frmSite w;
  ScriptedResponder answers;
  ScriptedDialogs dialogs;

 private:
  QTemporaryDir mDir;
  mo::CoordSys mSaved;
};

TEST_F(frmSiteTest, OpensEmptyAndEachOpeningStartsWithoutSystems) {
  EXPECT_EQ(w.windowTitle(), QStringLiteral("坐标转换"));
  EXPECT_EQ(w.Label2->text(), kUnknown);
  EXPECT_EQ(w.Label3->text(), kUnknown);
  EXPECT_EQ(w.Label1->text(), QStringLiteral("提示:坐标文件的格式为(横坐标,纵坐标)和(经度,纬度)"));
  w.Command4->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("坐标系统:") +
                                  myMoProjection().GetCoordinateSystemInfo(mySysCoordinateSystem()));
  // Identity is compared here, not equality: the left side holds the very object of the system
  // coordinate system.
  EXPECT_TRUE(w.LeftCoordinateSystem.AsProjCoordSys().SameObject(
      mySysCoordinateSystem().AsProjCoordSys()));
  // The row and the system from Command4 are there so that the checks after reopening mean
  // something. The same window object is hidden and shown again, so it has to reset itself.
  SetRows(w.ListView1, {{"1", "2"}});
  w.Command12->click();
  EXPECT_FALSE(w.isVisible());
  w.show();
  EXPECT_EQ(w.ListView1->ListItems().Count(), 0);
  EXPECT_TRUE(w.LeftCoordinateSystem.IsNothing());
  EXPECT_EQ(w.Label2->text(), kUnknown);
}

TEST_F(frmSiteTest, ReadsFilesAfterTheRowsItHoldsAndSavesTheTextsAsRead) {
  // Of these four lines two become rows. "Part, part " is normalised to Part and Part, while
  // "header,line" and "300,3400.25" leave no row, so the next file continues at number 3.
  const QString a = File("a.GPS", "38450000.5,4500000.25\r\nPart, part \r\nheader,line\r\n300,3400.25\r\n");
  const QString b = File("b.TXT", vb::ansi::Encode(QStringLiteral("116°30', 40°15'\r\n")));
  // The answers are used in order, one for each click on Command1: first a.GPS, then b.TXT.
  dialogs.Open(a).Open(b);
  w.Command1->click();
  w.Command1->click();
  // The blank before 40°15' survives reading and, further down, saving too, since the coordinate
  // texts are kept instead of being turned into numbers.
  EXPECT_EQ(Rows(w.ListView1), QStringList({"1|38450000.5|4500000.25", "2|Part|Part",
                                            QStringLiteral("3|116°30'| 40°15'")}));
  ASSERT_EQ(dialogs.Requests().size(), 2u);
  EXPECT_EQ(dialogs.Requests()[0].title, QStringLiteral("请选择打开文件的位置"));

  const QString saved = Path("saved.GPS");
  dialogs.Save(saved);
  answers.Msg(vb::vbOK, QStringLiteral("保存成功！"));
  w.Command5->click();
  // Both files end up in one, in list order, with CRLF after the last row as well. The Part row is
  // written in its normalised form, not as it stood in a.GPS.
  EXPECT_EQ(coordwin_test::Bytes(saved),
            vb::ansi::Encode(QStringLiteral("38450000.5,4500000.25\r\nPart,Part\r\n116°30', 40°15'\r\n")));

  // "清楚" empties the list and keeps the side's system; an empty list saves
  // nothing and asks for no file.
  w.Command4->click();
  w.Command15->click();
  EXPECT_EQ(w.ListView1->ListItems().Count(), 0);
  EXPECT_FALSE(w.LeftCoordinateSystem.IsNothing());
  w.Command5->click();
  // Two opens and one save make three requests. The click on the emptied list adds none.
  EXPECT_EQ(dialogs.Requests().size(), 3u);
}

TEST_F(frmSiteTest, AFailedSaveIsReported) {
  SetRows(w.ListView2, {{"1", "2"}});
  // The folder does not exist, so the file cannot be created and the failure path runs.
  dialogs.Save(Path("no-such-folder/x.GPS"));
  answers.Msg(vb::vbOK, QStringLiteral("保存失败！"));
  w.Command10->click();
  // A message that never came would leave its answer waiting in the queue, so zero pending answers
  // shows that the failure was reported.
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(frmSiteTest, SidesTakeTheirSystemsFromTheLibraryAFileOrTheOtherSide) {
  // A ".prj" file; a file without a system takes the side's system away.
  const QString prj = Path("zone.prj");
  ASSERT_TRUE(myMoProjection().WriteCoordinateSystemFile(prj, System(4214)));
  const QString empty = File("empty.prj", "");
  dialogs.Open(prj);
  w.Command7->click();
  EXPECT_TRUE(myMoProjection().CompareCoordinateSystem(w.RightCoordinateSystem, System(4214)));
  EXPECT_EQ(w.Label3->text(), QStringLiteral("坐标系统:") +
                                  myMoProjection().GetCoordinateSystemInfo(System(4214)));
  // Cancelling and choosing an empty file are different cases: a cancel keeps the present system,
  // while the empty file below removes it and resets the label.
  dialogs.Cancel(ctl::DialogKind::Open);
  w.Command7->click();
  EXPECT_FALSE(w.RightCoordinateSystem.IsNothing());
  dialogs.Open(empty);
  w.Command7->click();
  EXPECT_TRUE(w.RightCoordinateSystem.IsNothing());
  EXPECT_EQ(w.Label3->text(), kUnknown);

  // The other side's system, nothing included.
  w.Command8->click();
  // The left side takes over the object that the right side holds, so both sides then share one
  // system object.
  w.Command14->click();
  EXPECT_TRUE(w.LeftCoordinateSystem.AsProjCoordSys().SameObject(
      w.RightCoordinateSystem.AsProjCoordSys()));
  w.Command16->click();
  dialogs.Open(empty);
  w.Command7->click();
  // Taking over from a side without a system clears this side too. The left side still held a
  // system from the step before, so the check would notice if nothing were copied.
  w.Command14->click();
  EXPECT_TRUE(w.LeftCoordinateSystem.IsNothing());
  EXPECT_EQ(w.Label2->text(), kUnknown);

  // The picker: a choice, then "返回", which takes the system away again.
  frmProjectionList::ShowType = 0;
  // The timer must be set before the click, because the checks right after the click expect the
  // choice to be made already. The lambda runs while the picker is showing and finds it through
  // Showing().
  QTimer::singleShot(0, [] {
    ASSERT_NE(frmProjectionList::Showing(), nullptr);
    EXPECT_TRUE(frmProjectionList::Showing()->Choose(QStringLiteral("Xian 1980 [4610]")));
  });
  w.Command2->click();
  EXPECT_TRUE(myMoProjection().CompareCoordinateSystem(w.LeftCoordinateSystem, System(4610)));
  // Here the left side already holds system 4610, so leaving the picker by its Command1 is seen to
  // remove a system, not just to keep an empty one.
  QTimer::singleShot(0, [] { frmProjectionList::Showing()->Command1->click(); });
  w.Command2->click();
  EXPECT_TRUE(w.LeftCoordinateSystem.IsNothing());
  EXPECT_EQ(w.Label2->text(), kUnknown);
}

TEST_F(frmSiteTest, AConversionNeedsBothSystemsAndAListThatFitsItsSystem) {
  SetRows(w.ListView1, {{"38450000", "4500000"}});
  SetRows(w.ListView2, {{"keep", "me"}});
  answers.Msg(vb::vbOK, QStringLiteral("左侧的坐标系统未设置,无法转换！"));
  w.Command11->click();  // both buttons test the left side first
  // With the right side set and the left one still empty, the message must again name the left
  // side.
  w.Command8->click();
  answers.Msg(vb::vbOK, QStringLiteral("左侧的坐标系统未设置,无法转换！"));
  w.Command18->click();
  w.Command8->click();
  // Now the situation is turned round: the left side has a system and the right one is emptied by
  // hand, so the second message is reached.
  w.RightCoordinateSystem = mo::CoordSys();
  w.LeftCoordinateSystem = System(4214);
  answers.Msg(vb::vbOK, QStringLiteral("右侧的坐标系统未设置,无法转换！"));
  w.Command18->click();

  // Projected numbers on a geographic side, degrees on a projected one.
  w.RightCoordinateSystem = mySysCoordinateSystem();
  // 38450000 and 4500000 cannot be degrees, so they do not fit the geographic system 4214 set on
  // the left.
  answers.Msg(vb::vbOK, QStringLiteral("左侧的坐标信息与设置的坐标系统不匹配,请重新设置！"));
  w.Command18->click();
  // The fit is tested before the target list is touched, so a refused conversion leaves the old
  // rows standing.
  EXPECT_EQ(Rows(w.ListView2), QStringList({"1|keep|me"}));
  // The list begins with a Part row on purpose: the degrees that clash with the projected system
  // stand in the second row.
  SetRows(w.ListView2, {{"Part", "Part"}, {"116.5", "40.25"}});
  answers.Msg(vb::vbOK, QStringLiteral("右侧的坐标信息与设置的坐标系统不匹配,请重新设置！"));
  w.Command11->click();
  EXPECT_EQ(Rows(w.ListView1), QStringList({"1|38450000|4500000"}));

  // An empty source empties the target and says nothing.
  w.ListView1->ListItems().Clear();
  w.Command18->click();
  EXPECT_EQ(w.ListView2->ListItems().Count(), 0);
}

TEST_F(frmSiteTest, ConvertsPointByPointAndKeepsPartRows) {
  w.Command4->click();  // left: the system coordinate system (projected)
  w.RightCoordinateSystem = System(4214);
  SetRows(w.ListView1, {{"38450000", "4500000"}, {"Part", "Part"}, {"38461234.5", "4512345.6"}});
  w.Command18->click();
  const QStringList rows = Rows(w.ListView2);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1], QStringLiteral("2|Part|Part"));
  // The expected value comes from the same library call, so the test checks the order of the
  // systems, the pairing of the points with their rows and the number format, not the projection
  // formulas.
  const mo::Point p = myMoProjection().ChangePointCoordinateSystem(
      38461234.5, 4512345.6, mySysCoordinateSystem(), System(4214));
  EXPECT_EQ(rows[2], QStringLiteral("3|%1|%2").arg(DegreeText::NumberText(p.X()),
                                                   DegreeText::NumberText(p.Y())));
  EXPECT_EQ(Rows(w.ListView1)[0], QStringLiteral("1|38450000|4500000"));

  // Back again, after the right side was rewritten in the DMS form.
  w.Option10->click();
  // The rewritten text ends in a seconds mark, so the conversion back has to read degrees, minutes
  // and seconds instead of plain numbers.
  EXPECT_TRUE(w.ListView2->CellText(1, 1).endsWith(u'"'));
  w.Command11->click();
  ASSERT_EQ(w.ListView1->ListItems().Count(), 3);
  // One second of latitude is about 31 metres, so rounding to whole seconds moves a point by up to
  // about 15 metres. A tolerance of 20 allows for that but not for an error of a full second.
  EXPECT_NEAR(w.ListView1->CellText(3, 1).toDouble(), 38461234.5, 20);  // to the nearest second
  EXPECT_NEAR(w.ListView1->CellText(3, 2).toDouble(), 4512345.6, 20);
  EXPECT_EQ(w.ListView1->CellText(2, 1), QStringLiteral("Part"));
}

TEST_F(frmSiteTest, PointsWestOfZeroConvertAndChangeFormLikeOthers) {
  w.LeftCoordinateSystem = System(32618);  // WGS 84 / UTM zone 18N
  w.RightCoordinateSystem = System(4326);
  SetRows(w.ListView2, {{"-75.5", "40.25"}});
  w.Command11->click();
  const mo::Point p =
      myMoProjection().ChangePointCoordinateSystem(-75.5, 40.25, System(4326), System(32618));
  EXPECT_EQ(Rows(w.ListView1), QStringList({QStringLiteral("1|%1|%2").arg(
                                   DegreeText::NumberText(p.X()), DegreeText::NumberText(p.Y()))}));
  w.Option9->click();
  // The sign belongs to the whole value. Rounding -75.5 down would give -76 and 30 minutes; the
  // size has to be split into 75 and 0.5 × 60 = 30 before the minus is put in front.
  EXPECT_EQ(Rows(w.ListView2), QStringList({QStringLiteral("1|-75°30'|40°15'")}));
  w.Option4->click();
  // On the way back the minutes must count away from zero as well: -(75 + 30/60) is -75.5, whereas
  // -75 + 30/60 would give -74.5.
  EXPECT_EQ(Rows(w.ListView2), QStringList({"1|-75.5|40.25"}));
}

TEST_F(frmSiteTest, DegreeFormsRewriteRowsByTheKindOfTheirFirstText) {
  // The first four rows are one point in four notations, so each option must bring them to the
  // same text. The projected row and the Part row must come through unchanged.
  const std::vector<std::pair<QString, QString>> rows = {
      {"116.5", "40.25"},
      {QStringLiteral("116.5°"), QStringLiteral("40.25°")},
      {QStringLiteral("116°30'"), QStringLiteral("40°15'")},
      {QStringLiteral("116°30'00\""), QStringLiteral("40°15'00\"")},
      {"38500000", "4500000"},
      {"Part", "Part"},
      {"116.5", "-30.5"},  // a latitude south of the equator keeps its value
  };
  // The option is held as a pointer to member, so the table names a button without being bound to
  // a window. The expected texts stand in the order of the rows above.
  struct Case {
    QRadioButton* frmSite::*option;
    QStringList expected;
  } cases[] = {
      {&frmSite::Option8,
       {"116.5|40.25", "116.5|40.25", "116.5|40.25", "116.5|40.25", "38500000|4500000",
        "Part|Part", "116.5|-30.5"}},
      {&frmSite::Option1,
       {QStringLiteral("116.5°|40.25°"), QStringLiteral("116.5°|40.25°"),
        QStringLiteral("116.5°|40.25°"), QStringLiteral("116.5°|40.25°"), "38500000|4500000",
        "Part|Part", QStringLiteral("116.5°|-30.5°")}},
      {&frmSite::Option2,
       {QStringLiteral("116°30'|40°15'"), QStringLiteral("116°30'|40°15'"),
        QStringLiteral("116°30'|40°15'"), QStringLiteral("116°30'|40°15'"), "38500000|4500000",
        "Part|Part", QStringLiteral("116°30'|-30°30'")}},
      {&frmSite::Option3,
       {QStringLiteral("116°30'00\"|40°15'00\""), QStringLiteral("116°30'00\"|40°15'00\""),
        QStringLiteral("116°30'00\"|40°15'00\""), QStringLiteral("116°30'00\"|40°15'00\""),
        "38500000|4500000", "Part|Part", QStringLiteral("116°30'00\"|-30°30'00\"")}},
  };
  for (const Case& k : cases) {
    // Each option rewrites the list in place, so the rows are set anew. Otherwise the second
    // option would get the output of the first and the mixed notations would be gone.
    SetRows(w.ListView1, rows);
    (w.*k.option)->click();
    QStringList got;
    // Cuts off the row number: "1|116.5|40.25" becomes "116.5|40.25", the form used in the table.
    for (const QString& r : Rows(w.ListView1)) got << r.section(u'|', 1);
    EXPECT_EQ(got, k.expected) << (w.*k.option)->text().toStdString();
  }
  // Forms of one side leave the other side's rows alone.
  SetRows(w.ListView2, {{"116.5", "40.25"}});
  w.Option3->click();
  EXPECT_EQ(Rows(w.ListView2), QStringList({"1|116.5|40.25"}));
}

TEST_F(frmSiteTest, Screenshot) {
  w.Command4->click();
  SetRows(w.ListView1, {{"38450000", "4500000"}, {"Part", "Part"}});
  // A result that is not empty is all that is asked for; no picture is compared.
  EXPECT_FALSE(coordwin_test::SaveShot(&w, QStringLiteral("frmSite")).isEmpty());
}

}  // namespace
