#pragma once
// An Excel workbook (.xlsx): sheets of cells holding texts and numbers, with
// number formats, fonts, alignment, merged ranges, thin borders and column
// widths; rows and columns inserted and deleted as Excel does. New workbooks
// are written from scratch; an opened workbook keeps its cells, their styles,
// merges and column widths (not its charts, formulas' results only).
// Legacy .xls workbooks are read (cells only) through libfreexl; saving always
// writes the .xlsx format.
//
// Rows and columns count from 1.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

#include "platform/office/Status.h"

namespace office {

// Excel's alignment codes: horizontal 1 general, 2 left, 3 centred, 4 right;
// vertical 0 Excel's default (bottom), 1 top, 2 centred, 3 bottom.
struct CellStyle {
  QString numberFormat;  // empty: General
  QString fontName;      // empty: the workbook's default font
  double fontSize = 0;   // points; 0: default
  bool bold = false;
  int color = -1;        // font colour &HBBGGRR; -1 automatic
  int horizontal = 1;
  int vertical = 0;
  bool borderLeft = false, borderRight = false, borderTop = false, borderBottom = false;
  bool operator==(const CellStyle&) const = default;
};

struct CellRange {
  int row1 = 1, column1 = 1, row2 = 1, column2 = 1;
  bool operator==(const CellRange&) const = default;
};

class Sheet {
 public:
  explicit Sheet(const QString& name) : mName(name) {}
  QString Name() const { return mName; }

  void SetText(int row, int column, const QString& text);
  void SetNumber(int row, int column, double value);
  void Clear(int row, int column);
  // A QString, a double, or null for an empty cell.
  QVariant Value(int row, int column) const;
  // The value as text: numbers in their shortest exact form ("5", "2.25").
  QString Text(int row, int column) const;
  CellStyle Style(int row, int column) const;
  // The style of the cell, made when the cell does not exist yet.
  CellStyle& StyleRef(int row, int column);

  // Merges the range (a range overlapping an earlier merge replaces it).
  void Merge(const CellRange& range);
  const std::vector<CellRange>& Merges() const { return mMerges; }
  // Thin continuous lines around and inside the range.
  void SetBorders(const CellRange& range);
  // Width in characters of the default font; 0 clears it.
  void SetColumnWidth(int column, double width);
  double ColumnWidth(int column) const;

  void InsertRows(int row, int count);
  void DeleteRows(int row, int count);
  void InsertColumns(int column, int count);
  void DeleteColumns(int column, int count);

  // The last row and column that hold a cell (0 when the sheet is empty).
  int MaxRow() const;
  int MaxColumn() const;

 private:
  friend class Workbook;
  struct Cell {
    QVariant value;
    CellStyle style;
  };
  using Key = std::pair<int, int>;  // row, column
  QString mName;
  std::map<Key, Cell> mCells;
  std::vector<CellRange> mMerges;
  std::map<int, double> mWidths;
};

class Workbook {
 public:
  Workbook();
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // A new workbook of one sheet "Sheet1".
  Status New();
  // An .xlsx workbook, or a legacy .xls one (told by its content).
  Status Open(const QString& path);
  Status Save();
  Status SaveAs(const QString& path);
  bool IsOpen() const { return mOpen; }
  QString Path() const { return mPath; }

  int SheetCount() const { return int(mSheets.size()); }
  QStringList SheetNames() const;
  // 1-based; nullptr when there is no such sheet.
  Sheet* SheetAt(int index);
  Sheet* SheetNamed(const QString& name);
  // 1-based index of the sheet of that name (exact), 0 when none has it.
  int IndexOf(const QString& name) const;
  // Adds a sheet before sheet `before` (at the end when 0 or past the end).
  Status AddSheet(const QString& name, int before = 0);
  Status RenameSheet(int index, const QString& name);
  Status DeleteSheet(int index);
  // The sheet shown when the workbook opens.
  void SetActiveSheet(int index) { mActive = index; }
  int ActiveSheet() const { return mActive; }

  // "A" for 1, "Z" for 26, "AA" for 27; empty for less than 1.
  static QString ColumnLetters(int column);
  // "AZ3" for column 52, row 3.
  static QString CellRef(int column, int row);

  // Why Excel would refuse `name` for a sheet of this workbook; empty when
  // it is fine (`except` is a sheet index whose own name may be reused).
  QString SheetNameError(const QString& name, int except = 0) const;

 private:
  Status OpenXlsx(const QString& path);
  Status OpenXls(const QString& path);
  std::vector<std::unique_ptr<Sheet>> mSheets;
  QString mPath;
  bool mOpen = false;
  int mActive = 1;
};

}  // namespace office
