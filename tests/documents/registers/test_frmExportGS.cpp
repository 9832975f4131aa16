// The public-notice table: one sheet per village of the chosen township (or
// the chosen village alone), its title, region row and headings, the rows of
// the village by 组社, 小地名 and 法定代表人, every cell text; the status line
// says "提示:导出完毕！" only for a workbook that was written.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "documents/registers/NoticeTable.h"
#include "documents/registers/frmExportGS.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/office/Workbook.h"
#include "platform/vb/Interaction.h"
#include "tests/documents/registers/NoticeFixture.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ScriptedResponder.h"

using notice_test::AddNoticeRow;
using notice_test::NoticeRow;
using testing_support::ProjectFixture;
using testing_support::ScriptedDialogs;
using testing_support::ScriptedResponder;

namespace {

const QString kTown = QStringLiteral("红山镇"), kOtherTown = QStringLiteral("白音镇");
const QString kEast = QStringLiteral("东风嘎查"), kRed = QStringLiteral("红旗嘎查");
const QString kEastCode = QStringLiteral("1501020101"), kRedCode = QStringLiteral("1501020102");
// A village of another township with the same name as kEast.
const QString kOtherEastCode = QStringLiteral("1501030101");
const QString kDone = QStringLiteral("提示:导出完毕！"), kFailed = QStringLiteral("提示:导出失败！");
const QString kSides = QStringLiteral("东至:河\r\n南至:路\r\n西至:张三林地\r\n北至:山脊");

class NoticeExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(f.Ready());
    ASSERT_TRUE(ProjectFixture::AddVillage(kEastCode, kEast, kTown));
    ASSERT_TRUE(ProjectFixture::AddVillage(kRedCode, kRed, kTown));
    ASSERT_TRUE(ProjectFixture::AddVillage(kOtherEastCode, kEast, kOtherTown));
    ASSERT_TRUE(dir.isValid());
  }

  // Opens the window, picks the township (and the village unless empty) and
  // the target, and exports.
  void Export(frmExportGS& w, const QString& path, const QString& village = QString(), bool all = false) {
    if (!w.isVisible()) w.show();
    Pick(w.Combo1, kTown);
    w.Combo1_Click();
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

  ProjectFixture f;
  QTemporaryDir dir;
};

// The texts of row `row`, columns A to N.
QStringList Row(office::Sheet& s, int row) {
  QStringList out;
  for (int c = 1; c <= 14; ++c) out << s.Text(row, c);
  return out;
}

TEST_F(NoticeExport, ATownshipGivesASheetPerVillageWithItsHeadingsAndRowsAsText) {
  // In 东风嘎查: the order is 组社, then 小地名, then 法定代表人.
  ASSERT_TRUE(AddNoticeRow({QStringLiteral("3"), kEastCode, QStringLiteral("乌云"), QStringLiteral("012345198001011234"),
                            QStringLiteral("二组"), QStringLiteral("北沟"), QStringLiteral("1.5"), kSides}));
  ASSERT_TRUE(AddNoticeRow({QStringLiteral("2"), kEastCode, QStringLiteral("巴特尔"), QStringLiteral("15010219800101123X"),
                            QStringLiteral("一组"), QStringLiteral("南坡"), QString(),
                            QStringLiteral("东至:河\n南至:\n西至:林")}));
  ASSERT_TRUE(AddNoticeRow({QStringLiteral("1"), kEastCode, QStringLiteral("丁"), QStringLiteral("150102"),
                            QStringLiteral("一组"), QStringLiteral("南坡"), QStringLiteral("12.345"), QString()}));
  // Not on the sheet: a cancelled certificate (only 申请 rows), and the rows
  // of the other township's village of the same name.
  ASSERT_TRUE(AddNoticeRow({QStringLiteral("4"), kEastCode, QStringLiteral("注销户"), QString(), QStringLiteral("一组"),
                            QString(), QStringLiteral("2"), QString(), QStringLiteral("注销")}));
  ASSERT_TRUE(AddNoticeRow({QStringLiteral("5"), kOtherEastCode, QStringLiteral("外镇户"), QString(),
                            QStringLiteral("一组"), QString(), QStringLiteral("2"), QString()}));
  // 红旗嘎查 has a row, but none still applying.
  ASSERT_TRUE(AddNoticeRow({QStringLiteral("6"), kRedCode, QStringLiteral("已发证"), QString(), QString(), QString(),
                            QStringLiteral("3"), QString(), QStringLiteral("已发证")}));

  frmExportGS w;
  w.show();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:-"));
  ASSERT_EQ(w.Combo1->count(), 2);
  Export(w, Path(QStringLiteral("公示表.xls")));
  ASSERT_EQ(w.Label2->text(), kDone);
  // The workbook is written as .xlsx.
  ASSERT_EQ(w.Text1->text(), Path(QStringLiteral("公示表.xlsx")));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("公示表.xls"))));
  EXPECT_EQ(w.ProgressBar1->Value(), w.ProgressBar1->Max());
  EXPECT_EQ(w.ProgressBar1->Max(), 2);

  office::Workbook book;
  ASSERT_TRUE(book.Open(Path(QStringLiteral("公示表.xlsx"))));
  // Each village's sheet went in front of the one before.
  QStringList villages;
  ASSERT_TRUE(NoticeTable::Villages(kTown, &villages));
  ASSERT_EQ(villages.size(), 2);
  EXPECT_EQ(book.SheetNames(), (QStringList{villages[1], villages[0]}));

  office::Sheet& s = *book.SheetNamed(kEast);
  EXPECT_EQ(s.Text(1, 1), QStringLiteral("林地使用权公示表"));
  EXPECT_EQ(s.Style(1, 1).fontSize, 12);
  EXPECT_EQ(s.Style(1, 1).horizontal, 3);
  EXPECT_EQ(s.Text(2, 1), QStringLiteral("苏木镇:红山镇   嘎查村:东风嘎查"));
  EXPECT_EQ(Row(s, 3), (QStringList{"序号", "法人", "身份证号", "小地名", "面积", "四至", "", "", "", "林地种类", "林种",
                                    "主要树种", "林地使用期", "申请编号"}));
  EXPECT_EQ(Row(s, 4), (QStringList{"", "", "", "", "", "东至", "南至", "西至", "北至", "", "", "", "", ""}));
  EXPECT_EQ(Row(s, 5), (QStringList{"1", "丁", "150102", "南坡", "12.35", "", "", "", "", "有林地", "生态公益林",
                                    "杨树", "30", "SQ-1"}));
  // Text cells keep the zeros and the X; an empty area stays empty; a 四至
  // of line feeds alone splits the same way, a label alone or a missing
  // line leaves its cell empty.
  EXPECT_EQ(Row(s, 6), (QStringList{"2", "巴特尔", "15010219800101123X", "南坡", "", "河", "", "林", "", "有林地",
                                    "生态公益林", "杨树", "30", "SQ-2"}));
  EXPECT_EQ(Row(s, 7), (QStringList{"3", "乌云", "012345198001011234", "北沟", "1.50", "河", "路", "张三林地", "山脊",
                                    "有林地", "生态公益林", "杨树", "30", "SQ-3"}));
  EXPECT_EQ(s.MaxRow(), 7);
  for (int c = 1; c <= 14; ++c) {
    const office::CellStyle st = s.Style(7, c);
    EXPECT_EQ(st.numberFormat, QStringLiteral("@")) << c;
    EXPECT_EQ(st.fontSize, 9) << c;
    EXPECT_EQ(st.vertical, 2) << c;
    EXPECT_FALSE(st.bold) << c;
    EXPECT_EQ(st.horizontal, c == 1 || c == 13 ? 3 : 2) << c;
    EXPECT_TRUE(st.borderLeft && st.borderRight && st.borderTop && st.borderBottom) << c;
  }
  EXPECT_FALSE(s.Style(8, 1).borderTop);
  EXPECT_FALSE(s.Style(2, 1).borderBottom);
  const std::vector<office::CellRange>& merges = s.Merges();
  for (const office::CellRange& m : {office::CellRange{1, 1, 1, 14}, office::CellRange{2, 1, 2, 14},
                                     office::CellRange{3, 1, 4, 1}, office::CellRange{3, 14, 4, 14},
                                     office::CellRange{3, 6, 3, 9}})
    EXPECT_NE(std::find(merges.begin(), merges.end(), m), merges.end()) << m.row1 << "," << m.column1;
  EXPECT_EQ(merges.size(), 13u);

  // A village without a row that passes: its headings, borders over rows 3
  // and 4 alone.
  office::Sheet& red = *book.SheetNamed(kRed);
  EXPECT_EQ(red.Text(2, 1), QStringLiteral("苏木镇:红山镇   嘎查村:红旗嘎查"));
  EXPECT_EQ(red.MaxRow(), 4);
  EXPECT_TRUE(red.Style(4, 14).borderBottom);
  // The second bar ends on the last sheet written.
  EXPECT_EQ(w.ProgressBar2->Max(), villages[1] == kRed ? 1 : 4);

  // 全部导出 takes every status; the chosen village alone, one sheet.
  Export(w, Path(QStringLiteral("全部.xlsx")), kEast, true);
  ASSERT_EQ(w.Label2->text(), kDone);
  office::Workbook all;
  ASSERT_TRUE(all.Open(Path(QStringLiteral("全部.xlsx"))));
  ASSERT_EQ(all.SheetNames(), QStringList{kEast});
  office::Sheet& e = *all.SheetAt(1);
  EXPECT_EQ(e.MaxRow(), 8);
  EXPECT_EQ(e.Text(5, 2), QStringLiteral("注销户"));
  EXPECT_EQ(e.Text(8, 1), QStringLiteral("4"));
  EXPECT_EQ(w.ProgressBar2->Max(), 5);
  EXPECT_EQ(w.ProgressBar2->Value(), 5);
}

TEST_F(NoticeExport, EntriesAreCheckedPathFirstAndATownshipPickEmptiesTheVillage) {
  ASSERT_TRUE(AddNoticeRow({QStringLiteral("1"), kEastCode, QStringLiteral("乌云"), QString(), QString(), QString(),
                            QStringLiteral("1"), QString()}));
  frmExportGS w;
  w.show();
  w.Command1->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:请选择保存路径！"));
  {
    ScriptedDialogs dialogs;
    dialogs.Cancel(ctl::DialogKind::Save);
    w.Command3->click();
  }
  EXPECT_TRUE(w.Text1->text().isEmpty());
  {
    ScriptedDialogs dialogs;
    dialogs.Save(Path(QStringLiteral("a.xlsx")));
    w.Command3->click();
    ASSERT_EQ(dialogs.Requests().size(), 1u);
  }
  w.Command1->click();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:请选择苏木镇！"));
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("a.xlsx"))));

  Pick(w.Combo1, kTown);
  w.Combo1_Click();
  ASSERT_EQ(w.Combo2->count(), 1);
  Pick(w.Combo2, kEast);
  w.Combo1_Click();
  EXPECT_EQ(w.Combo2->currentIndex(), -1);
  w.Command1->click();
  EXPECT_EQ(w.Label2->text(), kDone);
  office::Workbook book;
  ASSERT_TRUE(book.Open(Path(QStringLiteral("a.xlsx"))));
  EXPECT_EQ(book.SheetNames(), QStringList{kEast});

  // Opened again, the window starts afresh.
  w.close();
  w.show();
  EXPECT_EQ(w.Label2->text(), QStringLiteral("提示:-"));
  EXPECT_TRUE(w.Text1->text().isEmpty());
  EXPECT_EQ(w.Combo1->currentIndex(), -1);
  EXPECT_EQ(w.Combo2->count(), 0);
  EXPECT_TRUE(w.Option1->isChecked());
}

TEST_F(NoticeExport, AWorkbookThatCannotBeSavedIsReportedAndTheOldFileStays) {
  ASSERT_TRUE(AddNoticeRow({QStringLiteral("1"), kEastCode, QStringLiteral("乌云"), QString(), QString(), QString(),
                            QStringLiteral("1"), QString()}));
  const QString folder = Path(QStringLiteral("只读"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString target = folder + QStringLiteral("/公示表.xlsx");
  {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old workbook");
  }
  frmExportGS w;
  {
    ReadOnlyPath ro(folder);
    ASSERT_TRUE(ro.Made());
    ScriptedResponder boxes;
    boxes.Msg(vb::vbYes);  // the save dialog's question: replace the file
    boxes.Msg(vb::vbOK);
    Export(w, target);
    ASSERT_EQ(boxes.Prompts().size(), 2u);
    EXPECT_EQ(boxes.Prompts()[1].title, QStringLiteral("错误信息"));
    EXPECT_TRUE(boxes.Prompts()[1].prompt.contains(folder)) << boxes.Prompts()[1].prompt.toStdString();
    EXPECT_EQ(w.Label2->text(), kFailed);
  }
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old workbook"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("公示表.xlsx")});

  // The next export of the window works as the first, replacing the file.
  w.Command1->click();
  EXPECT_EQ(w.Label2->text(), kDone);
  office::Workbook book;
  ASSERT_TRUE(book.Open(target));
  EXPECT_EQ(book.SheetAt(1)->Text(5, 2), QStringLiteral("乌云"));
}

TEST_F(NoticeExport, AVillageNameExcelRefusesForASheetStillGetsItsOwnSheet) {
  const QString code1 = QStringLiteral("1501020103"), code2 = QStringLiteral("1501020104");
  const QString slash = QStringLiteral("新村/一分场"), longName = QString(40, QChar(0x6751));  // 村 ×40
  ASSERT_TRUE(ProjectFixture::AddVillage(code1, slash, kTown));
  ASSERT_TRUE(ProjectFixture::AddVillage(code2, longName, kTown));
  ASSERT_TRUE(AddNoticeRow({QStringLiteral("1"), code1, QStringLiteral("甲"), QString(), QString(), QString(),
                            QStringLiteral("1"), QString()}));
  ASSERT_TRUE(AddNoticeRow({QStringLiteral("2"), code2, QStringLiteral("乙"), QString(), QString(), QString(),
                            QStringLiteral("1"), QString()}));
  frmExportGS w;
  Export(w, Path(QStringLiteral("b.xlsx")));
  ASSERT_EQ(w.Label2->text(), kDone);
  office::Workbook book;
  ASSERT_TRUE(book.Open(Path(QStringLiteral("b.xlsx"))));
  ASSERT_EQ(book.SheetCount(), 2);
  office::Sheet* s1 = book.SheetNamed(QStringLiteral("新村_一分场"));
  office::Sheet* s2 = book.SheetNamed(longName.left(31));
  ASSERT_TRUE(s1 && s2);
  // The region row keeps the village's own name.
  EXPECT_EQ(s1->Text(2, 1), QStringLiteral("苏木镇:红山镇   嘎查村:") + slash);
  EXPECT_EQ(s1->Text(5, 2), QStringLiteral("甲"));
  EXPECT_EQ(s2->Text(5, 2), QStringLiteral("乙"));
}

TEST(NoticeSheetName, NamesExcelRefusesAreMadeValidAndUnique) {
  office::Workbook book;
  ASSERT_TRUE(book.New());
  ASSERT_TRUE(book.RenameSheet(1, QStringLiteral("东风嘎查")));
  ASSERT_TRUE(book.AddSheet(QString(31, QChar(u'a'))));
  struct Case {
    QString village, name;
  } cases[] = {
      {QStringLiteral("红旗嘎查"), QStringLiteral("红旗嘎查")},
      {QStringLiteral("东风嘎查"), QStringLiteral("东风嘎查(2)")},
      {QStringLiteral("a:b\\c/d?e*f[g]h"), QStringLiteral("a_b_c_d_e_f_g_h")},
      {QStringLiteral("'村'"), QStringLiteral("_村_")},
      {QString(40, QChar(u'a')), QString(28, QChar(u'a')) + QStringLiteral("(2)")},
      {QString(), QStringLiteral("Sheet1")},
  };
  for (const Case& c : cases) EXPECT_EQ(NoticeTable::SheetName(&book, c.village), c.name) << c.village.toStdString();
}

}  // namespace
