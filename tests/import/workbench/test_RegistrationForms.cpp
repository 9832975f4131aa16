// The readers of survey cards, application forms and contract heads: the
// values after their labels and ticked boxes, and the rows they write into
// their output workbooks.

#include <QFileInfo>
#include <gtest/gtest.h>

#include "import/workbench/RegistrationDocs.h"
#include "import/workbench/RegistrationForms.h"
#include "platform/office/Workbook.h"
#include "tests/import/workbench/FixtureFolder.h"

using namespace workbench;
using workbench_fixture::FixtureFolder;

namespace {

// A card's lines 1 to 10, its table 1 and its last line; lines 6 to 8 as
// given.
QString Card(FixtureFolder& work, const QString& name, const QString& line6, const QString& line7,
             const QString& line8, const QString& title = QStringLiteral("林权勘查登记卡")) {
  // Column 1 holds the same label in each of the nine rows and column 2 the value. Row 1 keeps an
  // empty value, row 2 gets the four sides and rows 3 to 9 get numbered values.
  std::vector<QStringList> table(9, QStringList{QStringLiteral("项目"), QString()});
  // The four sides share one cell, a line each. The reader is expected to split them into four
  // values without their labels, in the order east, south, west, north.
  table[1][1] = QStringLiteral("东至：大河\n南至：公路\n西至：林带\n北至：山脊");
  // The blank in "值 3" is deliberate: the workbook test expects "值3" back, so it also shows that
  // blanks inside a cell are dropped.
  for (int r = 3; r <= 9; ++r) table[size_t(r - 1)][1] = QStringLiteral("值 %1").arg(r);
  office::Document d;
  EXPECT_TRUE(d.New());
  const QStringList lines{QStringLiteral("大营镇红旗村集体经济组织"),
                          title,
                          QStringLiteral("编号：0001"),
                          QStringLiteral("宗地号12 林班号3 小班号045"),
                          QStringLiteral("宗地中心坐标：横 40512345.5 纵 4456789.25"),
                          line6,
                          line7,
                          line8,
                          QStringLiteral("林地所有权权利人：红旗村 林地使用权权利人：张三"),
                          QStringLiteral("森林或林木所有权权利人:张三 森林或林木使用权权利人:李四")};
  // The first line is typed into the new document and the other nine are appended, so lines[i] is
  // line i + 1 of the card.
  EXPECT_TRUE(d.TypeText(lines[0]));
  for (int i = 1; i < lines.size(); ++i) EXPECT_TRUE(d.AppendParagraph(lines[i]));
  EXPECT_TRUE(d.AppendTable(9, 2));
  for (int r = 1; r <= 9; ++r)
    for (int c = 1; c <= 2; ++c) {
      EXPECT_TRUE(d.SelectCell(1, r, c));
      EXPECT_TRUE(d.TypeText(table[size_t(r - 1)][c - 1]));
    }
  // Follows the table, and supplies the surveyor, the person asked and the date.
  EXPECT_TRUE(d.AppendParagraph(QStringLiteral("调查人：王五 被调查人：张三 调查日期：2009年5月1日")));
  const QString path = work.root + QLatin1Char('/') + name;
  EXPECT_TRUE(d.SaveAs(path));
  return path;
}

QStringList Values(const QString& path) {
  RegistrationDocument doc;
  EXPECT_TRUE(doc.Open(path));
  return SurveyCardValues(doc);
}

TEST(SurveyCard, TheFirstTickedBoxGivesTheMethodAndTheFormOfManagement) {
  FixtureFolder work;
  const QString line6 = QStringLiteral("宗地面积 12.5 亩 调查方法：勾绘（ √ ）实测（ ）其他（ ）");
  const QString line7 = QStringLiteral("经营形式：自留山（ ）责任山（ ）家庭承包经营（ ）");
  const QString line8 = QStringLiteral("流转林地（（ ）集体统一经营（ ）国有单位经营（ ）其他（ ））");
  struct Case {
    const char* what;
    QString line6, line7, line8, method, management;
  };
  const std::vector<Case> cases = {
      {"method with blanks around the tick", line6, line7, line8, QStringLiteral("勾绘"), QString()},
      {"two methods ticked: the first in order",
       QStringLiteral("宗地面积 1 亩 实测（√）勾绘（√）"), line7, line8, QStringLiteral("勾绘"), QString()},
      {"none ticked", QStringLiteral("宗地面积 1 亩 勾绘（ ）"), line7, line8, QString(), QString()},
      {"line 7 ticked: line 8 is not read", line6, QStringLiteral("自留山（ ）责任山（√）家庭承包经营（ ）"),
       QStringLiteral("流转林地（（ ）集体统一经营（√）"), QStringLiteral("勾绘"), QStringLiteral("责任山")},
      {"line 8 when line 7 has none", line6, line7, QStringLiteral("流转林地（（ √）集体统一经营（√）"),
       QStringLiteral("勾绘"), QStringLiteral("其他方式承包或流转林地")},
      {"line 8, a later box", line6, line7, QStringLiteral("流转林地（（ ）国有单位经营（√）"),
       QStringLiteral("勾绘"), QStringLiteral("国有单位经营")},
  };
  int i = 0;
  for (const Case& c : cases) {
    // The cases share one folder, so the counter gives each card its own file name.
    const QStringList v = Values(Card(work, QStringLiteral("卡%1.docx").arg(++i), c.line6, c.line7, c.line8));
    // Stops before v[8] and v[9] are indexed on a list that is too short.
    ASSERT_EQ(v.size(), 28) << c.what;
    EXPECT_EQ(v[8], c.method) << c.what;
    EXPECT_EQ(v[9], c.management) << c.what;
  }
}

TEST(SurveyCard, ACardIsOneRowOfItsWorkbookAndAnotherDocumentNone) {
  FixtureFolder work;
  const QString card = Card(work, QStringLiteral("卡.docx"), QStringLiteral("宗地面积 12.5 亩 实测（√）"),
                            QStringLiteral("自留山（√）"), QString());
  const QString other = Card(work, QStringLiteral("表.docx"), QString(), QString(), QString(), QStringLiteral("林权登记申请表"));
  const QString xlsx = work.root + QStringLiteral("/卡片.xlsx");
  OutputWorkbook out;
  ASSERT_TRUE(out.Open(xlsx, 2));
  // The refused document goes first: if it used up a row, the card would land in row 3 and NextRow
  // would be 4.
  EXPECT_FALSE(ReadSurveyCard(other, out));
  ASSERT_TRUE(ReadSurveyCard(card, out));
  EXPECT_EQ(out.NextRow(), 3);

  // The OutputWorkbook is still in scope and has not been closed, so the row has to be on disk by
  // the time ReadSurveyCard returns.
  office::Workbook book;  // saved after the row
  ASSERT_TRUE(book.Open(xlsx));
  office::Sheet* s = book.SheetAt(1);
  ASSERT_TRUE(s);
  QStringList row;
  // The 28 values of the card are followed by the path of the document they came from, in column
  // 29.
  for (int c = 1; c <= 29; ++c) row << s->Text(2, c);
  // 大营镇 loses its last character while 红旗村 keeps it, and 045 keeps its leading zero.
  EXPECT_EQ(row, QStringList({"大营", "红旗村", "12", "3", "045", "40512345.5", "4456789.25", "12.5", "实测",
                              "自留山", "红旗村", "张三", "张三", "李四", "王五", "张三", "2009年5月1日", "大河",
                              "公路", "林带", "山脊", "值3", "值4", "值5", "值6", "值7", "值8", "值9",
                              QFileInfo(card).absoluteFilePath()}));
  // "@" is the spreadsheet format for text, which keeps the coordinate as it was written.
  EXPECT_EQ(s->Style(2, 6).numberFormat, QStringLiteral("@"));
  EXPECT_EQ(s->Text(3, 1), QString());
}

TEST(RegistrationForms, ContractHeadsAndApplicationFormsAfterTheirLabels) {
  FixtureFolder work;
  const QString contract = work.Document(
      QStringLiteral("合同.docx"),
      {QStringLiteral("林地其他方式承包合同"), QStringLiteral("[2008]第12号"),
       QStringLiteral("发包方（甲方）：红旗村 法定代表人：李四"), QStringLiteral("承包方（乙方）：张三")});
  std::vector<QStringList> cells(9, QStringList{QString(), QString(), QString(), QString()});
  // The blank inside the name has to be gone from the value read.
  cells[0] = {QStringLiteral("申请人"), QStringLiteral("张 三"), QStringLiteral("身份证"), QStringLiteral("1501")};
  const QString form = work.Document(QStringLiteral("申请.docx"),
                                     {QStringLiteral("林权登记申请表"), QStringLiteral("填表日期：2009年6月1日")}, cells);
  RegistrationDocument c, f;
  ASSERT_TRUE(c.Open(contract));
  ASSERT_TRUE(f.Open(form));
  // The bracketed year and the number after it come from one line but are two values.
  EXPECT_EQ(ContractHeadValues(c), QStringList({"2008", "第12号", "红旗村", "李四", "张三"}));
  // Each reader answers the other kind of document with an empty list, not with a list of blanks.
  EXPECT_TRUE(ContractHeadValues(f).isEmpty());
  const QStringList v = ApplicationFormValues(f);
  ASSERT_EQ(v.size(), 20);
  EXPECT_EQ(v.mid(0, 3), QStringList({"2009年6月1日", "张三", "1501"}));
  EXPECT_EQ(v[11], QString());  // cell (5, 6) beyond a table of 4 columns
  EXPECT_TRUE(ApplicationFormValues(c).isEmpty());
}

}  // namespace
