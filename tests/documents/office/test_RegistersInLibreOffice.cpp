// The register and statistics workbooks of a fixture county, opened by
// LibreOffice: each is read by Calc and saved again as .xlsx (one run of
// soffice for all), and Calc's copy is read back with its values at their
// cells, its merges and its borders.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>
#include <tuple>

#include "coords/CoordinateGlobals.h"
#include "documents/registers/PublicWelfare.h"
#include "documents/registers/frmExportGYL.h"
#include "documents/registers/frmExportRegisters.h"
#include "map/core/MoNormal.h"
#include "platform/office/Workbook.h"
#include "tests/documents/registers/RegisterFixture.h"
#include "tests/support/LibreOffice.h"
#include "tests/support/ScriptedDialogs.h"

using register_test::AddRegisterRow;
using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;

namespace {

// Both townships get a village of the same name, kEast, so a register that picked rows by village
// name alone would mix the two and fail the row counts below.
const QString kTown = QStringLiteral("巴彦镇"), kOther = QStringLiteral("白音镇"), kEast = QStringLiteral("东风嘎查");

// Rows and columns count from 1 and both corners belong to the range. Only an identical range
// matches: a larger merge that covers these cells gives false, as does a part of one.
bool Merged(const office::Sheet& s, int r1, int c1, int r2, int c2) {
  const auto& m = s.Merges();
  return std::find(m.begin(), m.end(), office::CellRange{r1, c1, r2, c2}) != m.end();
}

// True only if the cell's own style carries all four sides. A line stored just on the neighbouring
// cell does not count.
bool Boxed(const office::Sheet& s, int r, int c) {
  const office::CellStyle st = s.Style(r, c);
  return st.borderLeft && st.borderRight && st.borderTop && st.borderBottom;
}

// A test first writes its workbooks into dir and lists them in files, then calls Resave once, then
// Open. Open looks only in out/, so what the tests read back is Calc's copy and not the file the
// program wrote.
class RegistersInLibreOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip or a failed ASSERT here leaves SetUp at once, and gtest then does not run the test
    // body.
    if (!testing_support::HasLibreOffice()) GTEST_SKIP() << "soffice is not installed (scripts/setup installs it)";
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(dir.isValid());
  }
  // Opens the window, picks the township, all rows, the target; exports.
  void Export(RegisterExportWindow& w, const QString& name, const QString& township) {
    w.show();
    // An empty township leaves the choice alone, as for the county workbook, which covers all
    // townships. Combo1 is tested for null before use. The click handler is called outright after
    // the index is set, so the choice takes effect without a real click.
    if (w.Combo1 && !township.isEmpty()) {
      w.Combo1->setCurrentIndex(w.Combo1->findText(township));
      w.Combo1_Click();
    }
    w.Option2->setChecked(true);
    {
      // The answer to the save dialog has to be queued before the click, because click() emits its
      // signal before it returns. The scope ends the scripting before the next button is pressed.
      ScriptedDialogs dialogs;
      dialogs.Save(dir.filePath(name));
      w.Command3->click();
    }
    w.Command1->click();
    // The path is listed even when the check below fails. That check is an EXPECT, so one bad
    // export is reported by name and the other workbooks are still made.
    files << dir.filePath(name);
    EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:导出完毕！")) << name.toStdString();
  }
  // Calc's own .xlsx of every file, in out/.
  bool Resave() {
    QProcess p;
    p.start(QStringLiteral("soffice"),
            QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                        QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                        QStringLiteral("xlsx:Calc MS Excel 2007 XML"), QStringLiteral("--outdir"),
                        dir.filePath(QStringLiteral("out"))} +
                files);
    // The limit is four minutes for all files together. The wait also returns false if soffice
    // could not be started.
    if (!p.waitForFinished(240000)) {
      p.kill();
      return false;
    }
    // Only a crash counts as failure here; the exit code is not looked at. A workbook that was not
    // converted shows up when Open fails on it.
    return p.exitStatus() == QProcess::NormalExit;
  }
  bool Open(office::Workbook& book, const QString& name) {
    return book.Open(dir.filePath(QStringLiteral("out/") + name)).ok();
  }

  // Members are built in this order and destroyed in reverse, so the user context is in place
  // before the project and outlives it. Its county name is the one expected in the county
  // workbook, and its code begins both village codes.
  testing_support::UserContextScope user{QStringLiteral("经办人"), QStringLiteral("150102"), QStringLiteral("测试旗")};
  ProjectFixture f;
  QTemporaryDir dir;
  QStringList files;
};

TEST_F(RegistersInLibreOffice, EveryRegisterAndStatisticsWorkbookOpensWithItsCells) {
  const QString east = QStringLiteral("1501020101"), other = QStringLiteral("1501020201");
  ASSERT_TRUE(f.AddVillage(east, kEast, kTown));
  ASSERT_TRUE(f.AddVillage(other, kEast, kOther));
  // The values are chosen to show damage: an identity number with a leading zero, an area with a
  // fraction, a "2012_10" that must stay text, and four boundary sides in one string parted by
  // line breaks.
  ASSERT_TRUE(AddRegisterRow({QStringLiteral("1"), east, QStringLiteral("巴特尔"), QStringLiteral("012345198001011234"),
                              QStringLiteral("7"), QStringLiteral("1.5"), QStringLiteral("集体"),
                              QStringLiteral("有林地"), QStringLiteral("正常"), QStringLiteral("2012_10"),
                              QStringLiteral("2014-05-03"), QStringLiteral("东至:河\r\n南至:路\r\n西至:林\r\n北至:山")}));
  // This row differs from the first in township, area and ownership, so a figure that lands in the
  // wrong row or column is noticed.
  ASSERT_TRUE(AddRegisterRow({QStringLiteral("2"), other, QStringLiteral("外镇户"), QString(), QStringLiteral("1"),
                              QStringLiteral("4"), QStringLiteral("个体"), QStringLiteral("宜林地")}));
  ASSERT_TRUE(f.AddPolygonFeature(QStringLiteral("P-1"), 0, 0, 100, 50));

  frmExportTZ tz;
  Export(tz, QStringLiteral("台帐.xlsx"), kTown);
  frmExportFF ff;
  Export(ff, QStringLiteral("发放.xlsx"), kTown);
  frmExportSL sl;
  Export(sl, QStringLiteral("受理.xlsx"), kTown);
  frmExportTJQX qx;
  Export(qx, QStringLiteral("旗县.xlsx"), QString());
  frmExportTJSMZ smz;
  Export(smz, QStringLiteral("苏木镇.xlsx"), kTown);
  // The public-welfare workbook, refilled first.
  const mo::CoordSys system = mySysCoordinateSystem(), exported = myExportCoordinateSystem();
  myMoNormal().LoadSysProjection();
  myExportCoordinateSystem() = mySysCoordinateSystem();
  PublicWelfare::RefillInputs in;
  in.polygon = &*f.Polygon;
  in.line = &*f.Line;
  in.standard = QStringLiteral("10");
  ASSERT_TRUE(PublicWelfare::BuildWorkTable(in).ok);
  // The globals outlive this test, so they are put back for whatever runs next in the same
  // process.
  mySysCoordinateSystem() = system;
  myExportCoordinateSystem() = exported;
  ASSERT_TRUE(PublicWelfare::ExportWorkbook(dir.filePath(QStringLiteral("公益林.xlsx"))).status);
  files << dir.filePath(QStringLiteral("公益林.xlsx"));

  ASSERT_TRUE(Resave());
  office::Workbook ledger, issued, accepted, county, township, welfare;
  ASSERT_TRUE(Open(ledger, QStringLiteral("台帐.xlsx")));
  ASSERT_TRUE(Open(issued, QStringLiteral("发放.xlsx")));
  ASSERT_TRUE(Open(accepted, QStringLiteral("受理.xlsx")));
  ASSERT_TRUE(Open(county, QStringLiteral("旗县.xlsx")));
  ASSERT_TRUE(Open(township, QStringLiteral("苏木镇.xlsx")));
  ASSERT_TRUE(Open(welfare, QStringLiteral("公益林.xlsx")));

  // The ledger: one row of 巴彦镇's 东风嘎查 (not 白音镇's), the sides split.
  ASSERT_EQ(ledger.SheetNames(), QStringList{kEast});
  const office::Sheet& l = *ledger.SheetAt(1);
  EXPECT_EQ(l.Text(1, 1), QStringLiteral("林权登记台帐表"));
  EXPECT_EQ(l.Text(2, 1), QStringLiteral("苏木镇:巴彦镇   嘎查村:东风嘎查"));
  EXPECT_EQ(l.Text(5, 6), QStringLiteral("巴特尔"));
  EXPECT_EQ(l.Text(5, 7), QStringLiteral("012345198001011234"));  // a text cell keeps its zero
  EXPECT_EQ(l.Text(5, 17), QStringLiteral("1.50"));
  // The input "北至:山" arrives without its label, in the last of the four side columns 24 to 27.
  EXPECT_EQ(l.Text(5, 27), QStringLiteral("山"));
  // Headings end at row 4, so a last row of 5 means one entry: the household of the other township
  // is absent.
  EXPECT_EQ(l.MaxRow(), 5);
  EXPECT_TRUE(Merged(l, 1, 1, 1, 28));
  EXPECT_TRUE(Merged(l, 3, 24, 3, 27));
  EXPECT_TRUE(Merged(l, 3, 28, 4, 28));
  EXPECT_TRUE(Boxed(l, 5, 28));
  EXPECT_TRUE(Boxed(l, 3, 1));
  EXPECT_FALSE(Boxed(l, 2, 1));

  const office::Sheet& i = *issued.SheetAt(1);
  EXPECT_EQ(i.Text(4, 2), QStringLiteral("2012_10"));
  EXPECT_EQ(i.Text(4, 9), QStringLiteral("2014-05-03"));
  EXPECT_TRUE(Merged(i, 2, 1, 2, 12));
  EXPECT_TRUE(Boxed(i, 4, 12));

  const office::Sheet& a = *accepted.SheetAt(1);
  EXPECT_EQ(a.Text(4, 5), QStringLiteral("√ 林地所有权\n√ 林地使用权\n× 森林或林木所有权\n√ 森林或林木使用权"));
  EXPECT_TRUE(Boxed(a, 4, 9));

  const office::Sheet& q = *county.SheetAt(1);
  EXPECT_EQ(county.SheetNames(), QStringList{QStringLiteral("测试旗")});
  EXPECT_EQ(q.Text(2, 1), QStringLiteral("旗县:测试旗"));
  EXPECT_EQ(q.MaxRow(), 7);
  // The order of the two townships is left open. They fill rows 6 and 7, which add up to 13, so 13
  // - bayan is the other one's row.
  const int bayan = q.Text(6, 2) == kTown ? 6 : 7;
  EXPECT_EQ(q.Text(bayan, 3), QStringLiteral("1"));
  EXPECT_EQ(q.Text(bayan, 5), QStringLiteral("1.5"));
  EXPECT_EQ(q.Text(13 - bayan, 14), QStringLiteral("4"));  // 个体 of 白音镇
  EXPECT_TRUE(Merged(q, 3, 15, 3, 32));
  EXPECT_TRUE(Merged(q, 4, 30, 4, 32));
  EXPECT_TRUE(Boxed(q, 7, 32));

  const office::Sheet& t = *township.SheetAt(1);
  EXPECT_EQ(t.Text(2, 1), QStringLiteral("苏木镇:巴彦镇"));
  EXPECT_EQ(t.Text(6, 2), kEast);
  EXPECT_EQ(t.Text(6, 17), QStringLiteral("1.5"));  // 有林地
  EXPECT_EQ(t.MaxRow(), 6);
  EXPECT_TRUE(Boxed(t, 6, 1));

  // The extra parentheses keep the preprocessor from splitting the list at its commas into several
  // macro arguments.
  ASSERT_EQ(welfare.SheetNames(), (QStringList{"附表7-1", "附表7-2", "附表7-3"}));
  const office::Sheet& w = *welfare.SheetAt(1);
  EXPECT_EQ(w.Text(3, 12), QStringLiteral("GPS 坐标信息"));
  EXPECT_TRUE(Merged(w, 3, 12, 3, 13));
  EXPECT_TRUE(Merged(w, 3, 1, 4, 1));
  EXPECT_EQ(w.Text(5, 3), QStringLiteral("7"));
  // Exact comparison works because 1.5 has an exact binary form.
  EXPECT_EQ(w.Value(5, 4).toDouble(), 1.5);
  EXPECT_EQ(w.Text(5, 15), QStringLiteral("巴特尔"));
  EXPECT_FALSE(w.Text(5, 13).isEmpty());
  EXPECT_TRUE(Boxed(w, 5, 17));
  EXPECT_EQ(welfare.SheetAt(2)->Text(5, 14), QStringLiteral("￥10"));
}

// A table longer than a sheet goes on over further sheets of the same
// headings, each taking whole patches (3 rows a sheet here, in place of a
// million): Calc reads every row once and in order, with the title and
// headings on each sheet.
TEST_F(RegistersInLibreOffice, AWelfareTableLongerThanASheetGoesOnOverFurtherSheets) {
  // 小班 1 of two rows, 2 of three (集体), 10 of two: seven rows, a patch
  // to a sheet.
  QStringList expected;
  // The order 1, 2, 10 is that of numbers; sorted as text, 10 would come before 2 and the final
  // comparison would fail.
  for (const auto& [patch, rows, trees] : {std::tuple{1, 2, "国有"}, std::tuple{2, 3, "集体"}, std::tuple{10, 2, "国有"}})
    for (int seq = 1; seq <= rows; ++seq) {
      // Each row gets a 纵坐标 of its own, by which it is recognised later: patch 2, row 3 gives
      // "44023.00" and patch 10, row 1 gives "44101.00".
      const QString y = QStringLiteral("44%1%2.00").arg(patch, 2, 10, QLatin1Char('0')).arg(seq);
      expected << y;
      ASSERT_TRUE(ProjectFixture::Exec(
          QStringLiteral("insert into 公益林 (图斑编号,序号,苏木镇,嘎查村,小班号,面积,林木权属,横坐标,纵坐标) values "
                         "('P%1',%2,'红山镇','东风嘎查','%1',%3,'%4','0500.00','%5')")
              .arg(patch)
              .arg(seq)
              .arg(seq == 1 ? QStringLiteral("1.5") : QStringLiteral("null"), QString::fromUtf8(trees), y)));
    }
  const PublicWelfare::ExportResult written =
      PublicWelfare::ExportWorkbook(dir.filePath(QStringLiteral("公益林.xlsx")), {}, 3);
  ASSERT_TRUE(written.status) << written.status.text.toStdString();
  EXPECT_EQ(written.rows[0], 7);
  // Patches of 2, 3 and 2 rows cannot share a sheet of 3, since 2 + 3 is already 5, so each takes
  // its own.
  EXPECT_EQ(written.sheets[0], 3);
  EXPECT_EQ(written.sheets[1], 1);  // exactly a sheet's rows
  files << dir.filePath(QStringLiteral("公益林.xlsx"));
  ASSERT_TRUE(Resave());

  office::Workbook book;
  ASSERT_TRUE(Open(book, QStringLiteral("公益林.xlsx")));
  ASSERT_EQ(book.SheetNames(), (QStringList{"附表7-1", "附表7-1(2)", "附表7-1(3)", "附表7-2", "附表7-3"}));
  QStringList listed;
  for (int i = 1; i <= 3; ++i) {
    const office::Sheet& s = *book.SheetAt(i);
    SCOPED_TRACE(s.Name().toStdString());
    EXPECT_EQ(s.Text(1, 1), QStringLiteral("国家级公益林中央财政森林生态效益补偿基金管护责任落实明细表"));
    EXPECT_EQ(s.Text(2, 1), QStringLiteral("附表7-1"));
    EXPECT_EQ(s.Text(3, 3), QStringLiteral("小班"));
    EXPECT_EQ(s.Text(4, 12), QStringLiteral("纵坐标"));
    EXPECT_TRUE(Merged(s, 3, 12, 3, 13));
    EXPECT_TRUE(Merged(s, 3, 1, 4, 1));
    // Four heading rows plus the patch's rows: 4 + 3 on the second sheet, 4 + 2 on the others.
    EXPECT_EQ(s.MaxRow(), i == 2 ? 7 : 6);
    for (int r = 5; r <= s.MaxRow(); ++r) listed << s.Text(r, 12);
    EXPECT_TRUE(Boxed(s, s.MaxRow(), 17));
  }
  EXPECT_EQ(listed, expected);
  // Each sheet opens on a patch's first row, its patch columns filled.
  EXPECT_EQ(book.SheetAt(2)->Text(5, 3), QStringLiteral("2"));
  EXPECT_EQ(book.SheetAt(2)->Value(5, 4).toDouble(), 1.5);
  // The patch number stands only on the first row of its patch.
  EXPECT_TRUE(book.SheetAt(2)->Text(6, 3).isEmpty());
  EXPECT_EQ(book.SheetAt(3)->Text(5, 3), QStringLiteral("10"));
  // The second table has one row for each of the three patches, 4 + 3, which just fills a sheet.
  EXPECT_EQ(book.SheetAt(4)->MaxRow(), 7);
  // A table without rows still gets its sheet, with the headings alone.
  EXPECT_EQ(book.SheetAt(5)->MaxRow(), 4);
}

}  // namespace
