/*
 * Checks the workbook wrapper through its in-memory state and, at the end, through a file saved by
 * one wrapper and opened by another. A workbook must be created or opened first, and text, row and
 * column calls then work on the current sheet. The wrapper takes the column before the row, while
 * the sheets reached through Workbook() take the row first.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "documents/excel/VBExcelOper.h"

TEST(VBExcelOper, TextFormatKeepsLeadingZerosAndAddText2PutsTheNewTextFirst) {
  VBExcelOper x;
  EXPECT_EQ(x.GetText(1, 1), QString());  // before any workbook
  ASSERT_TRUE(x.NewWorkbook(QStringLiteral("村")));
  EXPECT_EQ(x.WorksheetNames(), QStringList{QStringLiteral("村")});
  // Column 52, row 3: the check below reads the same cell as Value(3, 52).
  x.AddText(52, 3, QStringLiteral("0012"));
  EXPECT_EQ(x.Workbook()->SheetAt(1)->Value(3, 52), QVariant(QStringLiteral("0012")));
  // -1 and an empty string mean "not set", so only the number format is given here.
  x.AddText(1, 1, QStringLiteral("0012"), -1, -1, -1, QString(), QStringLiteral("General"));
  EXPECT_EQ(x.GetText(1, 1), QStringLiteral("12"));  // a number without the text format
  x.AddText2(2, 2, QStringLiteral("甲"));
  x.AddText2(2, 2, QStringLiteral("乙"));
  EXPECT_EQ(x.GetText(2, 2), QStringLiteral("乙,甲"));
  // Unset style values leave the cell's own; vertical centring always.
  x.AddText(3, 3, QStringLiteral("t"), 14, 3, 1, QStringLiteral("黑体"));
  x.AddText(3, 3, QStringLiteral("u"));
  const office::CellStyle s = x.Workbook()->SheetAt(1)->Style(3, 3);
  EXPECT_EQ(s.fontSize, 14);
  EXPECT_EQ(s.horizontal, 3);
  EXPECT_TRUE(s.bold);
  EXPECT_EQ(s.fontName, QStringLiteral("黑体"));
  EXPECT_EQ(s.vertical, 2);
  // The two corners are column 1, row 1 and column 2, row 2, and the far corner is the one
  // checked.
  ASSERT_TRUE(x.SetTextStyle(1, 1, 2, 2, -1, -1, -1, QString(), QStringLiteral("0.0")));
  EXPECT_EQ(x.Workbook()->SheetAt(1)->Style(2, 2).numberFormat, QStringLiteral("0.0"));
}

TEST(VBExcelOper, SheetsAreFoundByIndexOrNameAndAMissOfTheCurrentSheetWritesNothing) {
  VBExcelOper x;
  ASSERT_TRUE(x.NewWorkbook());
  EXPECT_EQ(x.WorksheetNames(), QStringList{QStringLiteral("Sheet1")});
  ASSERT_TRUE(x.WorksheetAdd(QStringLiteral("乙")));  // in front of the active sheet
  ASSERT_TRUE(x.WorksheetAdd(QStringLiteral("甲")));
  // Each added sheet becomes the active one, so 甲 lands in front of 乙 and not next to Sheet1.
  EXPECT_EQ(x.WorksheetNames(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("Sheet1")}));
  // Index 2 wins over a later sheet of the old name; an earlier one wins over it.
  ASSERT_TRUE(x.WorksheetReName(QStringLiteral("Sheet1"), 2, QStringLiteral("二")));
  EXPECT_EQ(x.WorksheetNames()[1], QStringLiteral("二"));
  // The first sheet that matches either the name or the index is renamed: 甲 at position 1 is met
  // before index 2.
  ASSERT_TRUE(x.WorksheetReName(QStringLiteral("甲"), 2, QStringLiteral("一")));
  EXPECT_EQ(x.WorksheetNames()[0], QStringLiteral("一"));
  EXPECT_FALSE(x.WorksheetReName(QString(), 1, QStringLiteral("二")));  // a name already taken
  // A failed lookup also drops the current sheet, so the text below does not land on the sheet
  // used before.
  EXPECT_EQ(x.WorksheetActive(QStringLiteral("无此表")), nullptr);
  x.AddText(1, 1, QStringLiteral("x"));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(x.Workbook()->SheetAt(i)->MaxRow(), 0);
  EXPECT_FALSE(x.InsertRow(1));  // rows need a current sheet
}

TEST(VBExcelOper, RowsInsertedAboveMoveTheTableDownAndSavingFailsAsAFailure) {
  QTemporaryDir dir;
  VBExcelOper x;
  ASSERT_TRUE(x.NewWorkbook(QStringLiteral("s")));
  x.AddText(1, 1, QStringLiteral("一"));
  // Four rows go in above row 1, so the text moves from row 1 to row 5. Deleting one row brings it
  // to 4, two new columns move it to column 3, and deleting one leaves it in column 2.
  ASSERT_TRUE(x.InsertRow(1, 4));
  EXPECT_EQ(x.GetText(1, 5), QStringLiteral("一"));
  ASSERT_TRUE(x.DeleteRow(1));
  ASSERT_TRUE(x.InsertCol(1, 2));
  EXPECT_EQ(x.GetText(3, 4), QStringLiteral("一"));
  ASSERT_TRUE(x.DeleteCol(1));
  EXPECT_EQ(x.GetText(2, 4), QStringLiteral("一"));
  // Columns count from 1, so 0 is refused as an argument error.
  EXPECT_EQ(x.MergeTable(0, 1, 2, 1).number, office::ErrArgument);
  EXPECT_FALSE(x.SaveAs(dir.filePath(QStringLiteral("no/folder/x.xlsx"))));
  const QString path = dir.filePath(QStringLiteral("x.xlsx"));
  ASSERT_TRUE(x.SaveAs(path));
  VBExcelOper r;
  ASSERT_TRUE(r.OpenWorkbook(path));
  EXPECT_EQ(r.WorksheetCount(), 1);
  EXPECT_EQ(r.GetText(2, 4), QStringLiteral("一"));
}
