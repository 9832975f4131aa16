#pragma once
// The hierarchical flex grid: a table of text cells addressed as VB's
// MSHFlexGrid (0-based rows and columns, the fixed rows and columns
// included). The cells live in a model shown by a table view, so a grid of
// 100,000 rows fills and shows at once. The first fixed row and the first
// fixed column are shown as the view's headers, so they stay in place while
// the grid scrolls.
//
// Widths are in twips, colours VB colour numbers (0x00BBGGRR).

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/ado/Recordset.h"

class QKeyEvent;
class QTableView;

namespace ctl {

// Sort codes of FlexGrid::SetSort.
enum FlexSortSettings : int {
  flexSortNone = 0,
  flexSortGenericAscending = 1,
  flexSortGenericDescending = 2,
  flexSortNumericAscending = 3,
  flexSortNumericDescending = 4,
  flexSortStringNoCaseAscending = 5,
  flexSortStringNoCaseDescending = 6,
  flexSortStringAscending = 7,
  flexSortStringDescending = 8,
};

// Column alignments of FlexGrid::SetColAlignment.
enum FlexAlignmentSettings : int {
  flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2,
  flexAlignCenterTop = 3, flexAlignCenterCenter = 4, flexAlignCenterBottom = 5,
  flexAlignRightTop = 6, flexAlignRightCenter = 7, flexAlignRightBottom = 8,
  flexAlignGeneral = 9,
};

class FlexGrid : public QWidget {
  Q_OBJECT
 public:
  explicit FlexGrid(QWidget* parent = nullptr);
  ~FlexGrid() override;

  // Grid size, fixed rows and columns included (2 × 2 with one fixed row and
  // column at first). Growing adds empty cells; shrinking drops them.
  int Rows() const;
  void SetRows(int n);
  int Cols() const;
  void SetCols(int n);
  int FixedRows() const { return mFixedRows; }
  void SetFixedRows(int n);
  int FixedCols() const { return mFixedCols; }
  void SetFixedCols(int n);

  // "" outside the grid; setting outside it does nothing.
  QString TextMatrix(int row, int col) const;
  void SetTextMatrix(int row, int col, const QString& text);
  // The text of the current cell (Row, Col).
  QString Text() const { return TextMatrix(mRow, mCol); }
  void SetText(const QString& text) { SetTextMatrix(mRow, mCol, text); }

  // The current cell.
  int Row() const { return mRow; }
  void SetRow(int row);
  int Col() const { return mCol; }
  void SetCol(int col);
  // The first scrollable row shown at the top (FixedRows at first).
  int TopRow() const;
  void SetTopRow(int row);
  // Scrollable rows shown whole from the top row (at least 1): the page that
  // Page Down and Page Up move the top row and the current row by.
  int ShownRows() const;
  // Row and column under the mouse at the last mouse event (-1 outside the
  // cells; the header row is row 0).
  int MouseRow() const { return mMouseRow; }
  int MouseCol() const { return mMouseCol; }

  // Column width in twips; 0 hides the column, -1 gives the default width.
  int ColWidth(int col) const;
  void SetColWidth(int col, int twips);
  int RowHeight(int row) const;
  void SetRowHeight(int row, int twips);
  int ColAlignment(int col) const;
  void SetColAlignment(int col, int alignment);

  // Colours of the current cell (-1: the grid's own).
  qint64 CellBackColor() const;
  void SetCellBackColor(qint64 c);
  qint64 CellForeColor() const;
  void SetCellForeColor(qint64 c);
  // Place and size of the current cell in twips, relative to the grid.
  int CellLeft() const;
  int CellTop() const;
  int CellWidth() const;
  int CellHeight() const;

  qint64 BackColorBkg() const { return mBackColorBkg; }
  void SetBackColorBkg(qint64 c);

  QVariant Tag() const { return mTag; }
  void SetTag(const QVariant& t) { mTag = t; }

  // Sorts the scrollable rows by the cells of column Col with a sort code
  // (FlexSortSettings). Numeric sorts take a text that is not a number as
  // its leading number (0 when none). Rows keep their cell colours.
  void SetSort(int code);
  // Sorts the scrollable rows by a number that `key` makes of each cell of
  // column Col (dates as their time, for example), ascending or descending;
  // rows with equal keys keep their order.
  void SortByKey(const std::function<double(const QString&)>& key, bool descending);

  // Off: cell changes are not shown until it is turned on again (for large
  // fills through TextMatrix).
  bool Redraw() const { return mRedraw; }
  void SetRedraw(bool on);

  // Binds a recordset: row 0 holds the field names from column 1 (column 0
  // is the fixed column), one row per record below, as text; at least one
  // data row. The top row is kept when the new rows reach it. Nothing (a
  // default Recordset) clears the grid to its header row and one empty row.
  void SetRecordset(const ado::Recordset& rs);
  ado::Recordset Recordset() const { return mRecordset; }
  void SetDataSource(const ado::Recordset& rs) { SetRecordset(rs); }

  // Empties every cell, keeping the size.
  void Clear();

  QTableView* View() const { return mView; }

 Q_SIGNALS:
  void Click();
  void DblClick();
  void Scroll();
  void RowColChange();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Model;
  void SyncHeaders();
  void SyncCurrent();
  void ApplyColumnWidth(int col);
  void MouseAt(QObject* watched, const QPoint& pos);
  bool PageKey(const QKeyEvent& key);

  Model* mModel;
  QTableView* mView;
  int mFixedRows = 1;
  int mFixedCols = 1;
  int mRow = 1;
  int mCol = 1;
  int mMouseRow = -1;
  int mMouseCol = -1;
  bool mRedraw = true;
  qint64 mBackColorBkg = 0x808080;
  QVariant mTag;
  ado::Recordset mRecordset;
  std::vector<int> mColWidth;  // twips, -1 default; per column
};

}  // namespace ctl
