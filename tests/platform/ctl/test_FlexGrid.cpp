/*
 * Drives a grid whose cell addresses count the fixed header row and fixed column, and checks it
 * against the Qt view and model beneath, which leave both out. Grid row r is therefore view row r
 * - 1, and grid column c is view column c - 1. Cells are filled one by one or bound from a
 * recordset, and then sorted, scrolled, paged or clicked. Sorting and colouring act on the current
 * cell, so a test sets the row or column before it calls them.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "platform/ado/Recordset.h"
#include "platform/ctl/FlexGrid.h"

using ctl::FlexGrid;

namespace {

// Starts at FixedRows, so the header text stays out of the list and a sort can be compared with
// the data cells alone.
QStringList Column(const FlexGrid& g, int col) {
  QStringList out;
  for (int r = g.FixedRows(); r < g.Rows(); ++r) out << g.TextMatrix(r, col);
  return out;
}

// The extra row is the header: three cells give four rows and land in rows 1 to 3. The column must
// exist already, since the grid drops writes outside its range; a new grid has only columns 0 and
// 1.
void FillColumn(FlexGrid& g, int col, const QStringList& cells) {
  g.SetRows(1 + int(cells.size()));
  for (int i = 0; i < cells.size(); ++i) g.SetTextMatrix(i + 1, col, cells[i]);
}

// Numbers the records 1 to n and ends on the first one, the position that binding must leave
// alone. With n at 0 the loop is skipped and only the two field names remain for the header.
ado::Recordset Households(int n) {
  ado::Recordset rs = ado::Recordset::New();
  rs.AppendField(QStringLiteral("户号"), ado::adInteger);
  rs.AppendField(QStringLiteral("户主"), ado::adVarWChar, 50);
  rs.Open();
  for (int i = 1; i <= n; ++i) {
    rs.AddNew();
    rs.Fields(0).SetValue(i);
    rs.Fields(1).SetValue(QStringLiteral("户主%1").arg(i));
    rs.Update();
  }
  rs.MoveFirst();
  return rs;
}

}  // namespace

TEST(FlexGrid, CellsAddressedWithFixedRowAndColumnIncluded) {
  FlexGrid g;
  EXPECT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.Cols(), 2);
  g.SetRows(4);
  g.SetCols(3);
  g.SetTextMatrix(0, 1, QStringLiteral("名称"));
  g.SetTextMatrix(3, 2, QStringLiteral("末"));
  // Row 4 is one past the last of four rows, so the write is dropped without growing the grid and
  // the read below gives an empty string.
  g.SetTextMatrix(4, 0, QStringLiteral("outside"));
  EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("名称"));
  EXPECT_EQ(g.TextMatrix(3, 2), QStringLiteral("末"));
  EXPECT_EQ(g.TextMatrix(4, 0), QString());
  // The header row is the view's header; data rows are the view's rows.
  EXPECT_EQ(g.View()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
  EXPECT_EQ(g.View()->model()->rowCount(), 3);
  g.SetRow(3);
  g.SetCol(2);
  EXPECT_EQ(g.Text(), QStringLiteral("末"));
  // Three rows leave only 0 to 2, so the text in row 3 is lost and the current row is pulled back
  // from 3 to 2.
  g.SetRows(3);
  EXPECT_EQ(g.TextMatrix(3, 2), QString());
  EXPECT_EQ(g.Row(), 2);
}

TEST(FlexGrid, SortCodesOrderTheColumn) {
  struct Case { int code; QStringList in, out; };
  // In the numeric cases an empty cell sorts as 0, between -1.5 and 2. The string cases compare
  // character by character, which puts "100" before "9", and ignore case, which puts "A" before
  // "b".
  const Case cases[] = {
      {ctl::flexSortNumericAscending, {"100", "9", "10"}, {"9", "10", "100"}},
      {ctl::flexSortNumericDescending, {"100", "9", "10"}, {"100", "10", "9"}},
      {ctl::flexSortNumericAscending, {"2", "", "-1.5"}, {"-1.5", "", "2"}},
      {ctl::flexSortStringNoCaseAscending, {"b", "A", "c", "100", "9"}, {"100", "9", "A", "b", "c"}},
      {ctl::flexSortStringNoCaseDescending, {"b", "A", "c"}, {"c", "b", "A"}},
  };
  for (const Case& c : cases) {
    FlexGrid g;
    g.SetCols(3);
    FillColumn(g, 2, c.in);
    // The sort works on the current column, so it has to be chosen before SetSort.
    g.SetCol(2);
    g.SetSort(c.code);
    EXPECT_EQ(Column(g, 2), c.out) << "sort code " << c.code;
  }
}

TEST(FlexGrid, SortMovesWholeRowsWithTheirColours) {
  FlexGrid g;
  g.SetCols(3);
  FillColumn(g, 1, {"100", "9", "10"});
  for (int r = 1; r <= 3; ++r) g.SetTextMatrix(r, 2, QStringLiteral("行") + g.TextMatrix(r, 1));
  // The colour goes on the row holding 100. The ascending sort takes that row from 1 to 3, and the
  // colour must be found there afterwards.
  g.SetRow(1);
  g.SetCol(2);
  g.SetCellBackColor(255);
  g.SetCol(1);
  g.SetSort(ctl::flexSortNumericAscending);
  EXPECT_EQ(Column(g, 2), (QStringList{"行9", "行10", "行100"}));
  g.SetRow(3);
  g.SetCol(2);
  EXPECT_EQ(g.CellBackColor(), 255);
  // The header row stays where it is.
  EXPECT_EQ(g.TextMatrix(0, 1), QString());
}

TEST(FlexGrid, BindsAHundredThousandRowsAndKeepsTheTopRow) {
  FlexGrid g;
  g.resize(400, 300);
  ado::Recordset rs = Households(100000);
  g.SetRecordset(rs);
  EXPECT_EQ(g.Rows(), 100001);
  EXPECT_EQ(g.Cols(), 3);
  EXPECT_EQ(g.TextMatrix(0, 1), QStringLiteral("户号"));
  EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("户主"));
  EXPECT_EQ(g.TextMatrix(100000, 2), QStringLiteral("户主100000"));
  EXPECT_EQ(g.View()->model()->rowCount(), 100000);
  EXPECT_EQ(rs.AbsolutePosition(), 1);  // the recordset stays where it stood
  g.SetTopRow(500);
  EXPECT_EQ(g.TopRow(), 500);
  // Binding again reloads the rows, and the scroll position must survive that, so that a refresh
  // doesn't throw the user back to the top.
  g.SetRecordset(rs);
  EXPECT_EQ(g.TopRow(), 500);
  // Numeric sort over the whole result.
  g.SetCol(1);
  g.SetSort(ctl::flexSortNumericDescending);
  EXPECT_EQ(g.TextMatrix(1, 1), QStringLiteral("100000"));
  EXPECT_EQ(g.TextMatrix(100000, 1), QStringLiteral("1"));
}

TEST(FlexGrid, PageKeysMoveTheTopAndTheCurrentRowByTheRowsShown) {
  FlexGrid g;
  g.SetRows(30);
  g.resize(300, 200);
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  const int page = g.ShownRows();
  ASSERT_GT(page, 1);
  ASSERT_LT(3 * page, 29);
  QSignalSpy moved(&g, &FlexGrid::RowColChange);
  // With 8 rows shown the highest possible top row is 30 - 8 = 22. Paging down gives top/current
  // 9/9, 17/17, 22/25, 22/29 and 22/29 again; paging up gives 14/21, 6/13, 1/5 and 1/1.
  const struct {
    Qt::Key key;
    int top, row;
  } steps[] = {
      {Qt::Key_PageDown, 1 + page, 1 + page},
      {Qt::Key_PageDown, 1 + 2 * page, 1 + 2 * page},
      // At the end the top row goes only as far as the grid scrolls, and the
      // current row stops at the last row.
      {Qt::Key_PageDown, 30 - page, 1 + 3 * page},
      {Qt::Key_PageDown, 30 - page, 29},
      {Qt::Key_PageDown, 30 - page, 29},
      // Back up: neither goes above the first scrollable row.
      {Qt::Key_PageUp, 30 - 2 * page, 29 - page},
      {Qt::Key_PageUp, std::max(1, 30 - 3 * page), 29 - 2 * page},
      {Qt::Key_PageUp, std::max(1, 30 - 4 * page), 29 - 3 * page},
      {Qt::Key_PageUp, std::max(1, 30 - 5 * page), std::max(1, 29 - 4 * page)},
  };
  int step = 0;
  for (const auto& s : steps) {
    QTest::keyClick(g.View(), s.key);
    EXPECT_EQ(g.TopRow(), s.top) << "step " << step;
    EXPECT_EQ(g.Row(), s.row) << "step " << step;
    ++step;
  }
  EXPECT_EQ(moved.count(), 8);  // none for the step that stayed on the last row
}

TEST(FlexGrid, EmptyRecordsetGivesHeaderAndOneEmptyRow) {
  FlexGrid g;
  g.SetRecordset(Households(0));
  EXPECT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.TextMatrix(0, 2), QStringLiteral("户主"));
  EXPECT_EQ(g.TextMatrix(1, 1), QString());
}

TEST(FlexGrid, ColumnWidthsInTwipsAndHiddenColumns) {
  FlexGrid g;
  g.SetCols(4);
  g.SetColWidth(1, 1600);
  // Width 0 hides the column, which is column 1 in the view, and a later non-zero width shows it
  // again.
  g.SetColWidth(2, 0);
  g.SetColWidth(0, 400);
  EXPECT_EQ(g.ColWidth(1), 1600);
  EXPECT_EQ(g.ColWidth(2), 0);
  EXPECT_TRUE(g.View()->isColumnHidden(1));
  EXPECT_EQ(g.ColWidth(0), 400);
  g.SetColWidth(2, 900);
  EXPECT_EQ(g.ColWidth(2), 900);
  EXPECT_FALSE(g.View()->isColumnHidden(1));
}

TEST(FlexGrid, ClicksTellTheMouseCellAndMoveTheCurrentCell) {
  FlexGrid g;
  g.resize(400, 300);
  g.SetCols(3);
  FillColumn(g, 1, {"a", "b", "c"});
  g.SetTextMatrix(0, 2, QStringLiteral("列"));
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  QSignalSpy clicks(&g, &FlexGrid::Click);
  QTableView* v = g.View();

  // A data cell: row 2 (view row 1), column 1 (view column 0).
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 0)).center());
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(g.MouseRow(), 2);
  EXPECT_EQ(g.MouseCol(), 1);
  EXPECT_EQ(g.Row(), 2);
  EXPECT_EQ(g.Text(), QStringLiteral("b"));

  // The header of column 2: the mouse row is 0; the current row stays.
  QHeaderView* h = v->horizontalHeader();
  // Five pixels in from the section's left edge hits the header cell itself and not the border,
  // where a press would begin a resize.
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                    QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(g.MouseRow(), 0);
  EXPECT_EQ(g.MouseCol(), 2);
  EXPECT_EQ(g.Row(), 2);
}

TEST(FlexGrid, RedrawOffStillKeepsTheCells) {
  FlexGrid g;
  g.SetRedraw(false);
  g.SetRows(1001);
  for (int r = 1; r <= 1000; ++r) g.SetTextMatrix(r, 1, QString::number(r));
  g.SetRedraw(true);
  EXPECT_EQ(g.View()->model()->data(g.View()->model()->index(999, 0)).toString(), QStringLiteral("1000"));
}
