// The register windows: the certificate issue register, the accepted
// applications and the registration ledger (one sheet per village of a
// township), the county and township statistics; every query keeps to the
// county and names a village with its township; each export makes its own
// workbook, and "提示:导出完毕！" follows only a workbook written.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <algorithm>

#include "documents/registers/RegisterSheets.h"
#include "documents/registers/frmExportRegisters.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/office/Workbook.h"
#include "platform/vb/Interaction.h"
#include "tests/documents/registers/RegisterFixture.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using register_test::AddRegisterRow;
using register_test::RegisterRow;
using RegisterSheets::Register;
using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;
using testing_support::UserContextScope;

namespace {

const QString kTown = QStringLiteral("红山镇"), kOtherTown = QStringLiteral("白音镇");
const QString kEast = QStringLiteral("东风嘎查"), kRed = QStringLiteral("红旗嘎查");
const QString kEastCode = QStringLiteral("1501020101"), kRedCode = QStringLiteral("1501020102");
// A village of the same name in another township of the county, and a
// village of another county.
const QString kOtherEastCode = QStringLiteral("1501020201"), kAwayCode = QStringLiteral("1501030101");
const QString kDone = QStringLiteral("提示:导出完毕！");
const QString kSides = QStringLiteral("东至:河\r\n南至:路\r\n西至:张三林地\r\n北至:山脊");

class RegisterExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kEastCode, kEast, kTown));
    ASSERT_TRUE(ProjectFixture::AddVillage(kRedCode, kRed, kTown));
    ASSERT_TRUE(ProjectFixture::AddVillage(kOtherEastCode, kEast, kOtherTown));
    ASSERT_TRUE(ProjectFixture::AddVillage(kAwayCode, QStringLiteral("外县嘎查"), QStringLiteral("外县镇")));
    ASSERT_TRUE(dir.isValid());
    // 东风嘎查 of 红山镇: a printed certificate, one still to print (with a
    // second patch of 巴特尔's household, 国有 and 灌木林地, no 小班号).
    ASSERT_TRUE(AddRegisterRow({QStringLiteral("1"), kEastCode, QStringLiteral("巴特尔"),
                                QStringLiteral("15010219800101123X"), QStringLiteral("1"), QStringLiteral("1.5"),
                                QStringLiteral("集体"), QStringLiteral("有林地"), QStringLiteral("正常"),
                                QStringLiteral("2012_10"), QStringLiteral("2014-05-03"), kSides}));
    ASSERT_TRUE(AddRegisterRow({QStringLiteral("2"), kEastCode, QStringLiteral("乌云"),
                                QStringLiteral("012345198001011234"), QStringLiteral("2"), QStringLiteral("12.344"),
                                QStringLiteral("集体"), QStringLiteral("有林地"), QStringLiteral("待打印"), QString(),
                                QString(), QStringLiteral("东至:河\n南至:"), QStringLiteral("否否否否")}));
    RegisterRow second{QStringLiteral("6"), kEastCode, QString(), QString(), QString(), QStringLiteral("2.25"),
                       QStringLiteral("国有"), QStringLiteral("灌木林地"), QStringLiteral("正常"),
                       QStringLiteral("2012_11"), QStringLiteral("2014-06-01"), kSides};
    second.household = QStringLiteral("1");
    ASSERT_TRUE(AddRegisterRow(second));
    ASSERT_TRUE(AddRegisterRow({QStringLiteral("3"), kOtherEastCode, QStringLiteral("外镇户"), QString(),
                                QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("个体"),
                                QStringLiteral("宜林地"), QStringLiteral("正常"), QStringLiteral("2012_9")}));
    ASSERT_TRUE(AddRegisterRow({QStringLiteral("4"), kRedCode, QStringLiteral("红旗户"), QString(), QStringLiteral("1"),
                                QStringLiteral("1.5"), QStringLiteral("集体"), QStringLiteral("有林地"),
                                QStringLiteral("正常"), QStringLiteral("2012_1")}));
    ASSERT_TRUE(AddRegisterRow({QStringLiteral("5"), kAwayCode, QStringLiteral("外县户"), QString(), QStringLiteral("1"),
                                QStringLiteral("9"), QStringLiteral("集体"), QStringLiteral("有林地"),
                                QStringLiteral("正常"), QStringLiteral("2012_2")}));
  }

  // Picks the township (when the window has a list), the village unless
  // empty, the option and the target, and exports.
  static void Export(RegisterExportWindow& w, const QString& path, const QString& township = kTown,
                     const QString& village = QString(), bool all = false) {
    if (!w.isVisible()) w.show();
    if (w.Combo1 && !township.isEmpty()) {
      Pick(w.Combo1, township);
      w.Combo1_Click();
    }
    if (!village.isEmpty()) Pick(w.Combo2, village);
    (all ? w.Option2 : w.Option1)->setChecked(true);
    {
      ScriptedDialogs dialogs;
      dialogs.Save(path);
      w.Command3->click();
    }
    w.Command1->click();
  }
  static void Pick(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  static QStringList Row(office::Sheet& s, int row, int columns) {
    QStringList out;
    for (int c = 1; c <= columns; ++c) out << s.Text(row, c);
    return out;
  }
  static bool Merged(office::Sheet& s, int r1, int c1, int r2, int c2) {
    const auto& m = s.Merges();
    return std::find(m.begin(), m.end(), office::CellRange{r1, c1, r2, c2}) != m.end();
  }
  // Lines on the four edges of every cell of rows r1..r2, columns 1..c; none
  // below r2.
  static void ExpectBorders(office::Sheet& s, int r1, int r2, int columns) {
    for (int r = r1; r <= r2; ++r)
      for (int c = 1; c <= columns; ++c) {
        const office::CellStyle st = s.Style(r, c);
        EXPECT_TRUE(st.borderLeft && st.borderRight && st.borderTop && st.borderBottom) << r << "," << c;
      }
    EXPECT_FALSE(s.Style(r2 + 1, 1).borderTop) << r2 + 1;
    EXPECT_FALSE(s.Style(r1 - 1, 1).borderBottom) << r1 - 1;
  }

  UserContextScope user{QStringLiteral("经办人"), QStringLiteral("150102"), QStringLiteral("测试旗")};
  ProjectFixture f;
  QTemporaryDir dir;
};

TEST_F(RegisterExports, TheListsKeepToTheCountyAndNameVillagesWithTheirTownship) {
  for (Register r : {Register::Issued, Register::Accepted, Register::Ledger}) {
    QStringList townships, villages;
    ASSERT_TRUE(RegisterSheets::Townships(r, &townships));
    std::sort(townships.begin(), townships.end());
    EXPECT_EQ(townships, (QStringList{kOtherTown, kTown})) << int(r);
    ASSERT_TRUE(RegisterSheets::Villages(r, kOtherTown, &villages));
    EXPECT_EQ(villages, QStringList{kEast}) << int(r);
  }
  frmExportTZ w;
  w.show();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("导出林权登记台帐表"));
  EXPECT_EQ(w.Option1->text(), QStringLiteral("只导出已打印林权证的记录"));
  EXPECT_EQ(w.Combo1->count(), 2);
  EXPECT_EQ(w.Combo1->findText(QStringLiteral("外县镇")), -1);
}

// The window reads a township's villages and rows in one query: the same as
// the list of villages (in its order, which is not the order of the sorted
// rows here) and the rows read apart, with the status option or without.
TEST_F(RegisterExports, ATownshipReadInOneQueryGivesTheVillagesAndRowsReadApart) {
  // An application of 红旗嘎查 that the accepted register sorts first.
  ASSERT_TRUE(AddRegisterRow({QStringLiteral("7"), kRedCode, QStringLiteral("一户"), QString(), QStringLiteral("1"),
                              QStringLiteral("2"), QStringLiteral("集体"), QStringLiteral("有林地"),
                              QStringLiteral("申请")}));
  for (Register r : {Register::Issued, Register::Accepted, Register::Ledger})
    for (const bool onlyStatus : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(r) << (onlyStatus ? " only" : " all"));
      QStringList villages, listed;
      RegisterSheets::VillageRows rows, apart;
      ASSERT_TRUE(RegisterSheets::ReadTownship(r, kTown, onlyStatus, &villages, &rows));
      ASSERT_TRUE(RegisterSheets::Villages(r, kTown, &listed));
      ASSERT_TRUE(RegisterSheets::ReadRows(r, kTown, QString(), onlyStatus, &apart));
      EXPECT_EQ(villages, listed);
      EXPECT_EQ(villages, (QStringList{kEast, kRed}));
      EXPECT_EQ(rows, apart);
    }
}

TEST_F(RegisterExports, TheLedgerOfATownshipHasASheetPerVillageWith28ColumnsAndTheFourSidesSplit) {
  frmExportTZ w;
  Export(w, Path(QStringLiteral("台帐.xls")));
  ASSERT_EQ(w.Label2->text(), kDone);
  ASSERT_EQ(w.Text1->text(), Path(QStringLiteral("台帐.xlsx")));
  EXPECT_EQ(w.ProgressBar1->Max(), 2);
  EXPECT_EQ(w.ProgressBar1->Value(), 2);
  office::Workbook book;
  ASSERT_TRUE(book.Open(Path(QStringLiteral("台帐.xlsx"))));
  QStringList villages;
  ASSERT_TRUE(RegisterSheets::Villages(Register::Ledger, kTown, &villages));
  ASSERT_EQ(villages.size(), 2);
  // Each village's sheet went in front of the one before.
  EXPECT_EQ(book.SheetNames(), (QStringList{villages[1], villages[0]}));

  office::Sheet& s = *book.SheetNamed(kEast);
  EXPECT_EQ(s.Text(1, 1), QStringLiteral("林权登记台帐表"));
  EXPECT_EQ(s.Style(1, 1).fontSize, 12);
  EXPECT_EQ(s.Text(2, 1), QStringLiteral("苏木镇:红山镇   嘎查村:东风嘎查"));
  EXPECT_EQ(s.Text(3, 17), QStringLiteral("面积"));
  EXPECT_EQ(Row(s, 4, 28).mid(23, 4), (QStringList{"东至", "南至", "西至", "北至"}));
  EXPECT_EQ(s.Text(3, 24), QStringLiteral("四至"));
  EXPECT_EQ(s.Text(3, 28), QStringLiteral("工程类别"));
  // Only printed certificates, by 林权证字号 as text; 外镇户 of the other
  // township's 东风嘎查 is not here.
  EXPECT_EQ(Row(s, 5, 28),
            (QStringList{"1",        "SQ-1", "2012_10", "2014-05-03", "集体",   "巴特尔", "15010219800101123X",
                         "红山路1号", "初始", "是",      "否",         "是",     "是",     "北山",
                         "南坡",     "1",    "1.50",    "生态公益林", "2008",   "120",    "杨树",
                         "30",       "2038-12-31", "河", "路",        "张三林地", "山脊", "三北"}));
  EXPECT_EQ(s.Text(6, 3), QStringLiteral("2012_11"));
  EXPECT_EQ(s.Text(6, 16), QString());  // no 小班号
  EXPECT_EQ(s.MaxRow(), 6);
  EXPECT_EQ(s.Merges().size(), 27u);
  for (int c : {1, 23, 28}) EXPECT_TRUE(Merged(s, 3, c, 4, c)) << c;
  EXPECT_TRUE(Merged(s, 3, 24, 3, 27));
  EXPECT_TRUE(Merged(s, 1, 1, 1, 28));
  ExpectBorders(s, 3, 6, 28);
  for (int c = 1; c <= 28; ++c) {
    EXPECT_EQ(s.Style(5, c).numberFormat, QStringLiteral("@")) << c;
    EXPECT_EQ(s.Style(5, c).horizontal, c == 1 ? 3 : 2) << c;
  }

  // 全部导出 of the village alone: the certificate still without a number
  // sorts first; an area of three decimals is written with two; a 四至 of
  // two lines fills 东至 and leaves the label-only 南至 empty.
  Export(w, Path(QStringLiteral("全部.xlsx")), kTown, kEast, true);
  ASSERT_EQ(w.Label2->text(), kDone);
  office::Workbook all;
  ASSERT_TRUE(all.Open(Path(QStringLiteral("全部.xlsx"))));
  ASSERT_EQ(all.SheetNames(), QStringList{kEast});
  office::Sheet& e = *all.SheetAt(1);
  EXPECT_EQ(e.MaxRow(), 7);
  EXPECT_EQ(Row(e, 5, 28).mid(0, 7), (QStringList{"1", "SQ-2", "", "", "集体", "乌云", "012345198001011234"}));
  EXPECT_EQ(e.Text(5, 17), QStringLiteral("12.34"));
  EXPECT_EQ(Row(e, 5, 28).mid(23, 4), (QStringList{"河", "", "", ""}));
  EXPECT_EQ(w.ProgressBar2->Max(), 4);
  EXPECT_EQ(w.ProgressBar2->Value(), 4);
}

TEST_F(RegisterExports, TheIssueAndApplicationRegistersWriteTheirColumns) {
  frmExportFF ff;
  Export(ff, Path(QStringLiteral("发放.xlsx")), kTown, kEast, true);
  ASSERT_EQ(ff.Label2->text(), kDone);
  office::Workbook issued;
  ASSERT_TRUE(issued.Open(Path(QStringLiteral("发放.xlsx"))));
  office::Sheet& s = *issued.SheetAt(1);
  EXPECT_EQ(s.Text(1, 1), QStringLiteral("林权证发放登记表"));
  EXPECT_EQ(Row(s, 3, 12), (QStringList{"序号", "林权证号", "单位或个人", "身份证号", "林地所有权", "林地使用权",
                                        "森林或林木所有权", "森林或林木使用权", "发证日期", "领证日期", "领证人签字",
                                        "备注"}));
  // Distinct rows of the certificates, by number: 乌云's has none yet.
  EXPECT_EQ(Row(s, 4, 12), (QStringList{"1", "", "乌云", "012345198001011234", "否", "否", "否", "否", "", "", "", ""}));
  EXPECT_EQ(Row(s, 5, 12), (QStringList{"2", "2012_10", "巴特尔", "15010219800101123X", "是", "是", "否", "是",
                                        "2014-05-03", "", "", ""}));
  EXPECT_EQ(s.MaxRow(), 6);
  EXPECT_EQ(s.Merges().size(), 2u);
  ExpectBorders(s, 3, 6, 12);

  frmExportSL sl;
  EXPECT_EQ(sl.Option1->text(), QStringLiteral("只导出申请记录"));
  // No certificate of 东风嘎查 is being applied for: the headings alone.
  Export(sl, Path(QStringLiteral("受理.xlsx")), kTown, kEast);
  ASSERT_EQ(sl.Label2->text(), kDone);
  office::Workbook applied;
  ASSERT_TRUE(applied.Open(Path(QStringLiteral("受理.xlsx"))));
  EXPECT_EQ(applied.SheetAt(1)->MaxRow(), 3);
  ExpectBorders(*applied.SheetAt(1), 3, 3, 9);
  EXPECT_EQ(sl.ProgressBar2->Max(), 1);

  Export(sl, Path(QStringLiteral("受理全部.xlsx")), kTown, kEast, true);
  ASSERT_EQ(sl.Label2->text(), kDone);
  office::Workbook every;
  ASSERT_TRUE(every.Open(Path(QStringLiteral("受理全部.xlsx"))));
  office::Sheet& a = *every.SheetAt(1);
  EXPECT_EQ(Row(a, 3, 9), (QStringList{"序号", "单位或个人", "身份证号", "登记类型", "登记权利", "主要材料", "受理日期",
                                       "申请人签字", "备注"}));
  // 巴特尔's two patches share their contract data and status: one row.
  EXPECT_EQ(a.MaxRow(), 5);
  const int bater = a.Text(4, 2) == QStringLiteral("巴特尔") ? 4 : 5;
  EXPECT_EQ(Row(a, bater, 9),
            (QStringList{QString::number(bater - 3), "巴特尔", "15010219800101123X", "初始",
                         "√ 林地所有权\n√ 林地使用权\n× 森林或林木所有权\n√ 森林或林木使用权", "身份证", "2009-05-03", "",
                         "备注"}));
  EXPECT_TRUE(a.Text(9 - bater, 5).startsWith(QStringLiteral("× 林地所有权\n× 林地使用权")));
}

TEST_F(RegisterExports, EntriesAreCheckedAndEveryExportMakesItsOwnWorkbook) {
  frmExportFF w;
  w.show();
  w.Command1->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:请选择保存路径！"));
  {
    ScriptedDialogs dialogs;
    dialogs.Save(Path(QStringLiteral("a.xlsx")));
    w.Command3->click();
  }
  w.Command1->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:请选择苏木镇！"));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("a.xlsx"))));

  // A village picked, then the township again: every village.
  Pick(w.Combo1, kTown);
  w.Combo1_Click();
  Pick(w.Combo2, kEast);
  w.Combo1_Click();
  EXPECT_EQ(w.Combo2->currentIndex(), -1);
  w.Command1->click();
  ASSERT_EQ(w.Label2->text(), kDone);
  // A second export of the window writes a workbook of its own, not the
  // first one's sheets again.
  Export(w, Path(QStringLiteral("b.xlsx")), kOtherTown);
  ASSERT_EQ(w.Label2->text(), kDone);
  office::Workbook a, b;
  ASSERT_TRUE(a.Open(Path(QStringLiteral("a.xlsx"))));
  ASSERT_TRUE(b.Open(Path(QStringLiteral("b.xlsx"))));
  EXPECT_EQ(a.SheetCount(), 2);
  ASSERT_EQ(b.SheetNames(), QStringList{kEast});
  EXPECT_EQ(b.SheetAt(1)->Text(2, 1), QStringLiteral("苏木镇:白音镇   嘎查村:东风嘎查"));
  EXPECT_EQ(b.SheetAt(1)->Text(4, 3), QStringLiteral("外镇户"));
  EXPECT_EQ(b.SheetAt(1)->MaxRow(), 4);
}

TEST_F(RegisterExports, AWorkbookThatCannotBeSavedIsCountedAndNeverDone) {
  const QString folder = Path(QStringLiteral("只读"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString target = folder + QStringLiteral("/台帐.xlsx");
  frmExportTZ w;
  {
    ReadOnlyPath ro(folder);
    ASSERT_TRUE(ro.Made());
    ScriptedResponder boxes;
    boxes.Msg(vb::vbOK);
    Export(w, target);
    ASSERT_EQ(boxes.Prompts().size(), 1u);
    EXPECT_EQ(boxes.Prompts()[0].title, QStringLiteral("错误信息"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:导出失败！"));
  }
  EXPECT_FALSE(QFile::exists(target));
  w.Command1->click();
  EXPECT_EQ(w.Label2->text(), kDone);
  EXPECT_TRUE(QFile::exists(target));
}

TEST_F(RegisterExports, TheCountyStatisticsCountEachTownshipOfTheCounty) {
  frmExportTJQX w;
  w.show();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("导出旗县林权数据统计表"));
  EXPECT_EQ(w.Combo1, nullptr);
  EXPECT_EQ(w.ProgressBar2, nullptr);
  Export(w, Path(QStringLiteral("旗县.xlsx")), QString(), QString(), true);
  ASSERT_EQ(w.Label2->text(), kDone);
  office::Workbook book;
  ASSERT_TRUE(book.Open(Path(QStringLiteral("旗县.xlsx"))));
  ASSERT_EQ(book.SheetNames(), QStringList{QStringLiteral("测试旗")});
  office::Sheet& s = *book.SheetAt(1);
  EXPECT_EQ(s.Text(1, 1), QStringLiteral("旗县林权数据统计表"));
  EXPECT_EQ(s.Text(2, 1), QStringLiteral("旗县:测试旗"));
  EXPECT_EQ(s.Text(3, 2), QStringLiteral("苏木镇"));
  EXPECT_EQ(s.Text(4, 6), QStringLiteral("国有"));
  EXPECT_EQ(s.Text(4, 30), QStringLiteral("苗圃地"));
  EXPECT_EQ(Row(s, 5, 8).mid(2), (QStringList{"单位或个人", "小班", "面积", "单位或个人", "小班", "面积"}));
  EXPECT_EQ(s.Merges().size(), 16u);
  EXPECT_TRUE(Merged(s, 3, 3, 4, 5));
  EXPECT_TRUE(Merged(s, 4, 30, 4, 32));
  // Two townships of the county (外县镇 is not); 外县户 counts nowhere.
  ASSERT_EQ(s.MaxRow(), 7);
  ExpectBorders(s, 3, 7, 32);
  const int red = s.Text(6, 2) == kTown ? 6 : 7;
  // 合计: three households, three patches with a 小班号, the area of four
  // rounded to two decimals; 国有: 巴特尔's second patch, no 小班号; 个体:
  // none, its area 0 like its counts; 灌木林地 the same patch.
  EXPECT_EQ(Row(s, red, 14).mid(1),
            (QStringList{kTown, "3", "3", "17.59", "1", "0", "2.25", "3", "3", "15.34", "0", "0", "0"}));
  // A group no patch of the other township is in: 0 everywhere.
  EXPECT_EQ(Row(s, 13 - red, 8).mid(5), (QStringList{"0", "0", "0"}));
  // The 32 columns print on one landscape page across.
  EXPECT_TRUE(s.Page().landscape);
  EXPECT_EQ(s.Page().pagesWide, 1);
  EXPECT_EQ(Row(s, red, 20).mid(17), (QStringList{"1", "0", "2.25"}));
  EXPECT_EQ(Row(s, 13 - red, 5).mid(1), (QStringList{kOtherTown, "1", "1", "3"}));
  EXPECT_EQ(s.Style(red, 5).numberFormat, QStringLiteral("@"));

  // Only printed certificates: 乌云's patch is left out.
  Export(w, Path(QStringLiteral("正常.xlsx")), QString());
  office::Workbook issued;
  ASSERT_TRUE(issued.Open(Path(QStringLiteral("正常.xlsx"))));
  office::Sheet& t = *issued.SheetAt(1);
  const int r = t.Text(6, 2) == kTown ? 6 : 7;
  EXPECT_EQ(Row(t, r, 5).mid(2), (QStringList{"2", "2", "5.25"}));
  EXPECT_EQ(w.ProgressBar1->Max(), 3);
}

TEST_F(RegisterExports, TheTownshipStatisticsKeepSameNamedVillagesApart) {
  frmExportTJSMZ w;
  w.show();
  EXPECT_EQ(w.Combo2, nullptr);
  // No township: a sheet per township of the county.
  Export(w, Path(QStringLiteral("苏木镇.xlsx")), QString(), QString(), true);
  ASSERT_EQ(w.Label2->text(), kDone);
  office::Workbook book;
  ASSERT_TRUE(book.Open(Path(QStringLiteral("苏木镇.xlsx"))));
  QStringList names = book.SheetNames();
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (QStringList{kOtherTown, kTown}));
  office::Sheet& s = *book.SheetNamed(kTown);
  EXPECT_EQ(s.Text(1, 1), QStringLiteral("苏木镇林权数据统计表"));
  EXPECT_EQ(s.Text(2, 1), QStringLiteral("苏木镇:红山镇"));
  EXPECT_EQ(s.Text(3, 2), QStringLiteral("嘎查村"));
  EXPECT_EQ(s.Merges().size(), 16u);
  ASSERT_EQ(s.MaxRow(), 7);
  ExpectBorders(s, 3, 7, 32);
  const int east = s.Text(6, 2) == kEast ? 6 : 7;
  EXPECT_EQ(Row(s, east, 5).mid(1), (QStringList{kEast, "2", "2", "16.09"}));
  EXPECT_EQ(Row(s, 13 - east, 5).mid(1), (QStringList{kRed, "1", "1", "1.5"}));
  office::Sheet& o = *book.SheetNamed(kOtherTown);
  EXPECT_EQ(o.MaxRow(), 6);
  EXPECT_EQ(Row(o, 6, 5).mid(1), (QStringList{kEast, "1", "1", "3"}));
  EXPECT_EQ(Row(o, 6, 14).mid(11), (QStringList{"1", "1", "3"}));  // 个体
  EXPECT_EQ(Row(o, 6, 8).mid(5), (QStringList{"0", "0", "0"}));    // 国有
  EXPECT_TRUE(o.Page().landscape);
  EXPECT_EQ(o.Page().pagesWide, 1);
}

TEST(RegisterSheetTexts, DatesRightsAndAreaSums) {
  EXPECT_EQ(RegisterSheets::DateText(QStringLiteral("2014/5/3")), QStringLiteral("2014-05-03"));
  EXPECT_EQ(RegisterSheets::DateText(QString()), QString());
  EXPECT_EQ(RegisterSheets::RightsCell(QStringLiteral("是"), QString(), QStringLiteral("否"), QStringLiteral("是")),
            QStringLiteral("√ 林地所有权\n× 林地使用权\n× 森林或林木所有权\n√ 森林或林木使用权"));
  const struct {
    const char* in;
    const char* out;
  } sums[] = {{"", ""}, {"3", "3"}, {"17.595", "17.6"}, {"0.1", "0.1"}, {"2.005", "2.01"}, {"1e-9", "0"}};
  for (const auto& c : sums)
    EXPECT_EQ(RegisterSheets::AreaSum(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

}  // namespace
