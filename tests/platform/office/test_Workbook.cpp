#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string_view>

#include "platform/office/Workbook.h"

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
  office::CellStyle& st = s->StyleRef(1, 1);
  st.numberFormat = QStringLiteral("@");
  st.fontName = QStringLiteral("黑体");
  st.fontSize = 16;
  st.bold = true;
  st.horizontal = 3;
  st.vertical = 2;
  s->StyleRef(2, 3).numberFormat = QStringLiteral("0.0");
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
      {u"甲\0乙"sv, u"甲乙"sv},         {u"行一\n\t行二"sv, u"行一\n\t行二"sv}};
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
