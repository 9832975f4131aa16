#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string_view>

#include "platform/office/Package.h"
#include "platform/office/Workbook.h"
#include "tests/support/CraftedWorkbook.h"

using office::CellRange;
using office::Sheet;
using office::Workbook;

TEST(Workbook, ColumnLettersCountLikeDigitsWithoutZero) {
  const std::pair<int, const char*> cases[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"},
                                               {53, "BA"}, {78, "BZ"}, {702, "ZZ"}, {703, "AAA"}};
  for (auto [n, letters] : cases) EXPECT_EQ(Workbook::ColumnLetters(n), QLatin1String(letters)) << n;
  EXPECT_EQ(Workbook::CellRef(52, 3), QStringLiteral("AZ3"));
}

TEST(Workbook, CellsStylesMergesAndWidthsSurviveSaveAndOpen) {
  QTemporaryDir dir;
  Workbook w;
  ASSERT_TRUE(w.New());
  ASSERT_TRUE(w.AddSheet(QStringLiteral("第二")));
  Sheet* s = w.SheetAt(1);
  s->SetText(1, 1, QStringLiteral("007"));
  s->SetNumber(2, 3, 2.25);
  office::CellStyle st;
  st.numberFormat = QStringLiteral("@");
  st.fontName = QStringLiteral("黑体");
  st.fontSize = 16;
  st.bold = true;
  st.horizontal = 3;
  st.vertical = 2;
  s->SetStyle(1, 1, st);
  office::CellStyle oneDecimal;
  oneDecimal.numberFormat = QStringLiteral("0.0");
  s->SetStyle(2, 3, oneDecimal);
  s->Merge({1, 1, 1, 4});
  s->SetBorders({3, 1, 4, 2});
  s->SetColumnWidth(2, 12.5);
  const QString path = dir.filePath(QStringLiteral("b.xlsx"));
  ASSERT_TRUE(w.SaveAs(path));

  Workbook r;
  ASSERT_TRUE(r.Open(path));
  ASSERT_EQ(r.SheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("第二")}));
  Sheet* b = r.SheetAt(1);
  EXPECT_EQ(b->Value(1, 1), QVariant(QStringLiteral("007")));
  EXPECT_EQ(b->Text(2, 3), QStringLiteral("2.25"));
  EXPECT_EQ(b->Style(1, 1), st);
  EXPECT_EQ(b->Style(2, 3).numberFormat, QStringLiteral("0.0"));
  EXPECT_TRUE(b->Style(4, 2).borderBottom && b->Style(3, 1).borderLeft);
  EXPECT_EQ(b->Merges(), (std::vector<CellRange>{{1, 1, 1, 4}}));
  EXPECT_DOUBLE_EQ(b->ColumnWidth(2), 12.5);
}

TEST(Workbook, InsertedAndDeletedRowsMoveCellsAndMerges) {
  Sheet s(QStringLiteral("s"));
  s.SetText(1, 1, QStringLiteral("a"));
  s.SetText(3, 1, QStringLiteral("c"));
  s.Merge({2, 1, 3, 2});
  s.InsertRows(1, 4);
  EXPECT_EQ(s.Text(5, 1), QStringLiteral("a"));  // the former row 1
  EXPECT_EQ(s.Merges(), (std::vector<CellRange>{{6, 1, 7, 2}}));
  s.DeleteRows(6, 1);  // the merge loses a row
  EXPECT_EQ(s.Merges(), (std::vector<CellRange>{{6, 1, 6, 2}}));
  s.DeleteColumns(2, 1);  // and then a column: one cell left is no merge
  EXPECT_TRUE(s.Merges().empty());
  EXPECT_EQ(s.Text(6, 1), QStringLiteral("c"));
  s.InsertColumns(1, 1);
  EXPECT_EQ(s.Text(6, 2), QStringLiteral("c"));
  s.DeleteColumns(1, 1);
  EXPECT_EQ(s.Text(6, 1), QStringLiteral("c"));
}

TEST(Workbook, SheetNamesThatExcelRefusesAreRefused) {
  Workbook w;
  ASSERT_TRUE(w.New());
  for (const char* bad : {"", "a/b", "x[1]", "sheet1", "1234567890123456789012345678901X"})
    EXPECT_FALSE(w.AddSheet(QString::fromUtf8(bad))) << bad;
  EXPECT_TRUE(w.RenameSheet(1, QStringLiteral("SHEET1")));  // its own name in another case
  EXPECT_FALSE(w.DeleteSheet(1));                            // the last sheet stays
}

// Rare name characters lie outside the BMP and go into the file whole; control
// characters (NUL among them), which XML does not allow, are dropped; tab and
// line feed stay.
TEST(Workbook, TextsKeepCharactersOutsideTheBmpAndLoseOnlyControlCharacters) {
  using namespace std::literals;
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"张𠮷"sv, u"张𠮷"sv},           {u"𠮷"sv, u"𠮷"sv},
      {u"𩸽 与 𠮷 "sv, u"𩸽 与 𠮷 "sv}, {u"前\x01中\x1F后"sv, u"前中后"sv},
      {u"甲\0乙"sv, u"甲乙"sv},         {u"行一\n\t行二"sv, u"行一\n\t行二"sv},
      {u"<&\"é'>"sv, u"<&\"é'>"sv},     {u"孤\xD800立\xDC00"sv, u"孤立"sv}};
  auto text = [](std::u16string_view v) { return QString::fromUtf16(v.data(), qsizetype(v.size())); };
  QTemporaryDir dir;
  Workbook w;
  ASSERT_TRUE(w.New());
  ASSERT_TRUE(w.RenameSheet(1, QStringLiteral("𠮷野")));
  int row = 0;
  for (const auto& c : cases) w.SheetAt(1)->SetText(++row, 1, text(c.first));
  const QString path = dir.filePath(QStringLiteral("names.xlsx"));
  ASSERT_TRUE(w.SaveAs(path));

  Workbook back;
  ASSERT_TRUE(back.Open(path));
  EXPECT_EQ(back.SheetNames(), QStringList{QStringLiteral("𠮷野")});
  row = 0;
  for (const auto& c : cases) EXPECT_EQ(back.SheetAt(1)->Text(++row, 1), text(c.second)) << "row " << row;
}

// Streamed rows come after the sheet's own cells in the saved part, with
// their styles, numbers and texts at their columns; a copy of the sheet
// takes its cells, merges and widths but not its streamed rows.
TEST(Workbook, StreamedRowsFollowTheSheetsOwnCells) {
  QTemporaryDir dir;
  Workbook w;
  ASSERT_TRUE(w.New());
  Sheet* s = w.SheetAt(1);
  s->SetText(1, 1, QStringLiteral("标题"));
  s->Merge({1, 1, 1, 3});
  s->SetText(2, 2, QStringLiteral("表头"));
  s->SetColumnWidth(2, 14);
  ASSERT_TRUE(w.CopySheet(1, QStringLiteral("续表"), 0));
  office::RowStream* rows = w.StreamRows(1);
  ASSERT_NE(rows, nullptr);
  office::CellStyle boxed;
  boxed.numberFormat = QStringLiteral("0.0");
  boxed.borderLeft = boxed.borderRight = boxed.borderTop = boxed.borderBottom = true;
  const int style = rows->Style(boxed);
  rows->BeginRow(3);
  rows->Text(1, QStringLiteral(" 甲<&> "), style);
  rows->Number(2, 12.5, style);
  rows->Styled(3, style);
  rows->Text(6, QStringLiteral("隔列"));  // after a gap of two columns
  ASSERT_TRUE(rows->EndRow());
  rows->BeginRow(7);
  rows->Number(1, -3);
  ASSERT_TRUE(rows->EndRow());
  EXPECT_EQ(s->MaxRow(), 7);
  EXPECT_EQ(s->MaxColumn(), 6);
  const QString path = dir.filePath(QStringLiteral("s.xlsx"));
  ASSERT_TRUE(w.SaveAs(path));

  Workbook r;
  ASSERT_TRUE(r.Open(path));
  ASSERT_EQ(r.SheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("续表")}));
  const Sheet& b = *r.SheetAt(1);
  EXPECT_EQ(b.Text(1, 1), QStringLiteral("标题"));
  EXPECT_EQ(b.Text(2, 2), QStringLiteral("表头"));
  EXPECT_EQ(b.Text(3, 1), QStringLiteral(" 甲<&> "));
  EXPECT_EQ(b.Value(3, 2), QVariant(12.5));
  EXPECT_TRUE(b.Value(3, 3).isNull());
  EXPECT_EQ(b.Style(3, 3), boxed);
  EXPECT_TRUE(b.Value(3, 4).isNull());
  EXPECT_EQ(b.Text(3, 6), QStringLiteral("隔列"));
  EXPECT_EQ(b.Value(7, 1), QVariant(-3.0));
  EXPECT_EQ(b.MaxRow(), 7);
  EXPECT_EQ(b.Merges(), (std::vector<CellRange>{{1, 1, 1, 3}}));
  const Sheet& copy = *r.SheetAt(2);
  EXPECT_EQ(copy.Text(2, 2), QStringLiteral("表头"));
  EXPECT_EQ(copy.Merges(), (std::vector<CellRange>{{1, 1, 1, 3}}));
  EXPECT_DOUBLE_EQ(copy.ColumnWidth(2), 14);
  EXPECT_EQ(copy.MaxRow(), 2);
}

// A row that does not go down, lies past a sheet's rows or whose columns go
// back is dropped with the reason; the sheet's own cells may not reach the
// streamed rows.
TEST(Workbook, StreamedRowsOutOfOrderAreRefused) {
  QTemporaryDir dir;
  Workbook w;
  ASSERT_TRUE(w.New());
  office::RowStream* rows = w.StreamRows(1);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(w.StreamRows(2), nullptr);
  rows->BeginRow(5);
  rows->Text(1, QStringLiteral("a"));
  ASSERT_TRUE(rows->EndRow());
  const struct {
    int row, first, second;
  } refused[] = {{5, 1, 2}, {4, 1, 2}, {office::RowStream::kMaxRows + 1, 1, 2}, {6, 2, 2}, {6, 3, 1}};
  for (const auto& c : refused) {
    rows->BeginRow(c.row);
    rows->Text(c.first, QStringLiteral("x"));
    rows->Text(c.second, QStringLiteral("y"));
    EXPECT_FALSE(rows->EndRow()) << c.row << " " << c.first << " " << c.second;
  }
  rows->BeginRow(office::RowStream::kMaxRows);
  rows->Text(1, QStringLiteral("last"));
  EXPECT_TRUE(rows->EndRow());
  EXPECT_EQ(rows->Rows(), 2);
  const QString path = dir.filePath(QStringLiteral("o.xlsx"));
  ASSERT_TRUE(w.SaveAs(path));
  w.SheetAt(1)->SetText(5, 2, QStringLiteral("重叠"));
  const office::Status overlap = w.SaveAs(path);
  EXPECT_FALSE(overlap);
  EXPECT_TRUE(overlap.text.contains(QStringLiteral("重叠"))) << overlap.text.toStdString();
  Workbook r;
  ASSERT_TRUE(r.Open(path));
  EXPECT_EQ(r.SheetAt(1)->Text(office::RowStream::kMaxRows, 1), QStringLiteral("last"));
  EXPECT_TRUE(r.SheetAt(1)->Text(6, 1).isEmpty());
}

namespace {

// The workbook at `path` does not open; the reason names `named` and the sheet.
void ExpectRefused(const QString& path, const char* named) {
  Workbook r;
  const office::Status s = r.Open(path);
  EXPECT_EQ(s.number, office::ErrFormat);
  EXPECT_TRUE(s.text.contains(QString::fromUtf8(named)) && s.text.contains(QStringLiteral("Sheet1")))
      << s.text.toStdString();
  EXPECT_FALSE(r.IsOpen());
}

}  // namespace

// A workbook is refused whole, with the fault named, when a row, a cell or a
// shared string lies outside what a sheet holds (1,048,576 rows, columns A to
// XFD, the strings the workbook lists): no reader then loops up to a row
// number of two thousand million, and no cell takes another string's text.
TEST(Workbook, RowsCellsAndSharedStringsBeyondTheSheetRefuseTheWorkbook) {
  QTemporaryDir dir;
  const struct {
    const char* rows;
    const char* named;  // in the reason
  } refused[] = {
      {R"(<row r="2147483647"><c r="A2147483647"><v>1</v></c></row>)", "2147483647"},
      {R"(<row r="1048577"><c><v>1</v></c></row>)", "1048577"},
      {R"(<row r="-1"><c><v>1</v></c></row>)", "-1"},
      {R"(<row r="x"><c><v>1</v></c></row>)", "“x”"},
      {R"(<row r="2"><c r="ZZZZZZZZ2147483647"><v>1</v></c></row>)", "ZZZZZZZZ2147483647"},
      {R"(<row r="2"><c r="XFE2"><v>1</v></c></row>)", "XFE2"},
      {R"(<row r="2"><c r="A1048577"><v>1</v></c></row>)", "A1048577"},
      {R"(<row r="2"><c r="A-2"><v>1</v></c></row>)", "A-2"},
      {R"(<row r="2"><c r="A2" t="s"><v>999999</v></c></row>)", "999999"},
      {R"(<row r="2"><c r="A2" t="s"><v>-5</v></c></row>)", "-5"},
      {R"(<row r="2"><c r="A2" t="s"><v>2147483648</v></c></row>)", "2147483648"},
      {R"(<row r="2"><c r="A2" t="s"><v>x</v></c></row>)", "“x”"},
      {R"(<row r="2"><c r="A2" t="s"><v>1</v></c></row>)", "“1”"},  // one string: index 0 alone
  };
  int n = 0;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.rows);
    const QString path = dir.filePath(QStringLiteral("b%1.xlsx").arg(++n));
    Workbook w;
    ASSERT_TRUE(w.New());
    w.SheetAt(1)->SetText(1, 1, QStringLiteral("名称"));
    ASSERT_TRUE(w.SaveAs(path));
    ASSERT_TRUE(testing_support::AppendSheetRows(path, c.rows));
    ExpectRefused(path, c.named);
  }

  // The sheet's last row and column, and every string it lists, are read.
  const QString path = dir.filePath(QStringLiteral("edge.xlsx"));
  Workbook w;
  ASSERT_TRUE(w.New());
  w.SheetAt(1)->SetText(1, 1, QStringLiteral("名称"));
  w.SheetAt(1)->SetText(1, 2, QStringLiteral("编号"));
  ASSERT_TRUE(w.SaveAs(path));
  ASSERT_TRUE(testing_support::AppendSheetRows(
      path, R"(<row r="7"><c t="s"><v>1</v></c></row><row r="1048576"><c r="XFD1048576" t="s"><v>0</v></c></row>)"));
  Workbook r;
  ASSERT_TRUE(r.Open(path));
  const Sheet* s = r.SheetAt(1);
  EXPECT_EQ(s->Text(7, 1), QStringLiteral("编号"));
  EXPECT_EQ(s->Text(office::RowStream::kMaxRows, office::RowStream::kMaxColumns), QStringLiteral("名称"));
  EXPECT_EQ(s->Rows(), (std::vector<int>{1, 7, office::RowStream::kMaxRows}));
  EXPECT_EQ(s->Rows(2), (std::vector<int>{7, office::RowStream::kMaxRows}));
  EXPECT_TRUE(s->Rows(office::RowStream::kMaxRows + 1).empty());
}

// A cell whose value its type cannot hold (a number cell with a text, a truth
// value other than 0 or 1, a date that is none, a type no writer uses) refuses
// the workbook with the cell named, as a shared string that is not there does:
// read as 0 or FALSE it would pass for a real value (a region code "0").
TEST(Workbook, CellValuesTheirTypeCannotHoldRefuseTheWorkbook) {
  QTemporaryDir dir;
  const struct {
    const char* cell;    // the cell B2, as a sheet part holds it
    const char* named;   // in the reason
  } refused[] = {
      {R"(<c r="B2" t="n"><v>abc</v></c>)", "B2的数值“abc”"},
      {R"(<c r="B2"><v>15010201x</v></c>)", "“15010201x”"},
      {R"(<c r="B2"><v>1,5</v></c>)", "“1,5”"},
      {R"(<c r="B2"><v>inf</v></c>)", "“inf”"},
      {R"(<c r="B2"><v>nan</v></c>)", "“nan”"},
      {R"(<c r="B2"><v>1e999</v></c>)", "“1e999”"},
      {R"(<c r="B2" t="b"><v>7</v></c>)", "B2的逻辑值“7”"},
      {R"(<c r="B2" t="b"><v>TRUE</v></c>)", "“TRUE”"},
      {R"(<c r="B2" t="d"><v>2024-13-01</v></c>)", "B2的日期“2024-13-01”"},
      {R"(<c r="B2" t="d"><v>2023-02-29</v></c>)", "“2023-02-29”"},
      {R"(<c r="B2" t="d"><v>1899-12-31</v></c>)", "“1899-12-31”"},
      {R"(<c r="B2" t="d"><v>abc</v></c>)", "“abc”"},
      {R"(<c r="B2" t="x"><v>1</v></c>)", "B2的类型“x”"},
  };
  const auto craft = [&](const QString& name, const char* cell) {
    const QString path = dir.filePath(name);
    Workbook w;
    if (!w.New()) return QString();
    w.SheetAt(1)->SetText(1, 1, QStringLiteral("名称"));
    w.SheetAt(1)->SetText(1, 2, QStringLiteral("编号"));
    if (!w.SaveAs(path)) return QString();
    if (!testing_support::AppendSheetRows(path, "<row r=\"2\">" + QByteArray(cell) + "</row>")) return QString();
    return path;
  };
  int n = 0;
  for (const auto& c : refused) {
    SCOPED_TRACE(c.cell);
    const QString path = craft(QStringLiteral("b%1.xlsx").arg(++n), c.cell);
    ASSERT_FALSE(path.isEmpty());
    ExpectRefused(path, c.named);
  }

  // What the types do hold is read.
  const struct {
    const char* cell;
    QVariant value;
  } read[] = {
      {R"(<c r="B2" t="n"><v>15010201</v></c>)", 15010201.0},
      {R"(<c r="B2"><v>-1.5E3</v></c>)", -1500.0},
      {R"(<c r="B2"><v></v></c>)", QVariant()},
      {R"(<c r="B2" t="b"><v>1</v></c>)", QStringLiteral("TRUE")},
      {R"(<c r="B2" t="b"><v>0</v></c>)", QStringLiteral("FALSE")},
      {R"(<c r="B2" t="d"><v>1900-01-01</v></c>)", 1.0},
      {R"(<c r="B2" t="d"><v>1900-03-01</v></c>)", 61.0},
      {R"(<c r="B2" t="d"><v>2024-02-29T12:00:00</v></c>)", 45351.5},
      {R"(<c r="B2" t="e"><v>#N/A</v></c>)", QStringLiteral("#N/A")},
      {R"(<c r="B2" t="str"><v>abc</v></c>)", QStringLiteral("abc")},
  };
  for (const auto& c : read) {
    SCOPED_TRACE(c.cell);
    const QString path = craft(QStringLiteral("r%1.xlsx").arg(++n), c.cell);
    ASSERT_FALSE(path.isEmpty());
    Workbook r;
    ASSERT_TRUE(r.Open(path)) << r.Open(path).text.toStdString();
    EXPECT_EQ(r.SheetAt(1)->Value(2, 2), c.value);
  }
}

// A sheet keeps each distinct text once for all the cells that hold it: a
// text rewritten over and over, cleared or replaced by a number leaves the
// other cells' texts whole, also once the texts no cell holds are dropped.
TEST(Workbook, RewrittenAndClearedCellsLeaveTheOtherCellsTextsWhole) {
  Workbook w;
  ASSERT_TRUE(w.New());
  Sheet* s = w.SheetAt(1);
  const QString kept = QStringLiteral("红山镇一村");
  for (int r = 1; r <= 100; ++r) s->SetText(r, 1, kept);
  // 100 cells rewritten a thousand times: megabytes of texts no cell holds,
  // among which the texts of column 3, written once.
  for (int round = 0; round < 1000; ++round) {
    for (int r = 1; r <= 100; ++r) s->SetText(r, 2, QStringLiteral("第%1轮第%2行的文字").arg(round).arg(r));
    if (round == 10)
      for (int r = 1; r <= 100; ++r) s->SetText(r, 3, QStringLiteral("只写一次%1").arg(r));
  }
  s->SetText(1, 1, QStringLiteral("另一村"));  // one holder of `kept` less
  s->SetNumber(2, 2, 2.5);
  s->Clear(3, 2);
  s->SetText(4, 2, kept);
  s->SetText(5, 2, QString());
  const auto check = [&](const Sheet& b) {
    EXPECT_EQ(b.Text(1, 1), QStringLiteral("另一村"));
    for (int r = 2; r <= 100; ++r) EXPECT_EQ(b.Text(r, 1), kept) << r;
    EXPECT_EQ(b.Value(2, 2), QVariant(2.5));
    EXPECT_TRUE(b.Value(3, 2).isNull());
    EXPECT_EQ(b.Text(4, 2), kept);
    EXPECT_TRUE(b.Text(5, 2).isEmpty());
    for (int r = 6; r <= 100; ++r) EXPECT_EQ(b.Text(r, 2), QStringLiteral("第999轮第%1行的文字").arg(r)) << r;
    for (int r = 1; r <= 100; ++r) EXPECT_EQ(b.Text(r, 3), QStringLiteral("只写一次%1").arg(r)) << r;
  };
  check(*s);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("t.xlsx"));
  ASSERT_TRUE(w.SaveAs(path));
  Workbook back;
  ASSERT_TRUE(back.Open(path));
  check(*back.SheetAt(1));
}

// Lines drawn over a range give every cell its borders and keep what else
// each cell's style had; a text met in several sheets is one shared string.
TEST(Workbook, BordersOverARangeKeepEachCellsOwnStyle) {
  Workbook w;
  ASSERT_TRUE(w.New());
  ASSERT_TRUE(w.AddSheet(QStringLiteral("第二")));
  Sheet* s = w.SheetAt(1);
  office::CellStyle bold;
  bold.fontName = QStringLiteral("黑体");
  bold.fontSize = 12;
  bold.bold = true;
  office::CellStyle decimal;
  decimal.numberFormat = QStringLiteral("0.0");
  s->SetText(1, 1, QStringLiteral("甲"), bold);
  s->SetNumber(1, 2, 1.5, decimal);
  s->SetText(2, 2, QStringLiteral("乙"), bold);
  s->SetBorders({1, 1, 2, 3});
  w.SheetAt(2)->SetText(1, 1, QStringLiteral("乙"));
  w.SheetAt(2)->SetText(2, 1, QStringLiteral("丙"));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("b.xlsx"));
  ASSERT_TRUE(w.SaveAs(path));

  office::CellStyle boxed;
  boxed.borderLeft = boxed.borderRight = boxed.borderTop = boxed.borderBottom = true;
  office::CellStyle boldBoxed = bold, decimalBoxed = decimal;
  boldBoxed.borderLeft = boldBoxed.borderRight = boldBoxed.borderTop = boldBoxed.borderBottom = true;
  decimalBoxed.borderLeft = decimalBoxed.borderRight = decimalBoxed.borderTop = decimalBoxed.borderBottom = true;
  const struct {
    int row, column;
    const office::CellStyle& style;
  } cells[] = {{1, 1, boldBoxed}, {1, 2, decimalBoxed}, {1, 3, boxed},
               {2, 1, boxed},     {2, 2, boldBoxed},    {2, 3, boxed}};
  Workbook back;
  ASSERT_TRUE(back.Open(path));
  for (const Sheet* sheet : {static_cast<const Sheet*>(s), static_cast<const Sheet*>(back.SheetAt(1))})
    for (const auto& c : cells) EXPECT_EQ(sheet->Style(c.row, c.column), c.style) << c.row << "," << c.column;
  EXPECT_EQ(back.SheetAt(1)->Value(1, 2), QVariant(1.5));
  EXPECT_EQ(back.SheetAt(2)->Text(1, 1), QStringLiteral("乙"));

  office::Package parts;
  ASSERT_TRUE(parts.Read(path));
  EXPECT_TRUE(parts.Part("xl/sharedStrings.xml").contains("count=\"3\" uniqueCount=\"3\""));
}
