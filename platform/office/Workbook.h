#pragma once
// An Excel workbook (.xlsx): sheets of cells holding texts and numbers, with
// number formats, fonts, alignment, merged ranges, thin borders and column
// widths; rows and columns inserted and deleted as Excel does. New workbooks
// are written from scratch; an opened workbook keeps its cells, their styles,
// merges and column widths (not its charts, formulas' results only).
// Legacy .xls workbooks are read (cells only) through libfreexl; saving always
// writes the .xlsx format.
//
// A sheet keeps its cells compactly: a cell is its column, the number of its
// style among the sheet's styles and its value, a text kept once per sheet
// however many cells hold it. A workbook of millions of cells is saved
// through a scratch file once its parts outgrow a few megabytes.
//
// A sheet of hundreds of thousands of rows is written through its RowStream:
// its rows go to a scratch file as they come and into the sheet's part when
// the workbook is saved, so memory stays flat in the number of rows.
//
// Rows and columns count from 1.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/office/Status.h"
#include "platform/office/TextPool.h"

class QTemporaryFile;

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
size_t qHash(const CellStyle& s, size_t seed = 0);

class StyleTable;

struct CellRange {
  int row1 = 1, column1 = 1, row2 = 1, column2 = 1;
  bool operator==(const CellRange&) const = default;
};

// The rows of one sheet written as they come, below the sheet's own cells
// (its titles and headings, kept in the sheet as usual with its merges and
// widths). A row is begun with its number and given cell by cell in rising
// columns; once ended it is on its way to a scratch file (in the system's
// temporary folder, removed with the workbook) and cannot be read back or
// changed. Texts are written as inline strings, cells styled by the numbers
// that Style() gives. Rows inserted or deleted in the sheet do not move the
// streamed rows; the sheet's own cells must stay above them.
class RowStream {
 public:
  static constexpr int kMaxRows = 1048576;  // rows of a sheet
  static constexpr int kMaxColumns = 16384;

  ~RowStream();
  RowStream(const RowStream&) = delete;
  RowStream& operator=(const RowStream&) = delete;

  // The number of `style` in the workbook's styles (0 for the default).
  int Style(const CellStyle& style);
  // Starts row `row`; its cells follow in rising columns, then EndRow().
  void BeginRow(int row);
  void Text(int column, const QString& text, int style = 0);
  void Number(int column, double value, int style = 0);
  // A cell without a value that carries a style (a line, a format).
  void Styled(int column, int style);
  // Ends the row: it is dropped and the failure told when it does not lie
  // below the rows streamed before or within a sheet's rows, or when its
  // columns did not rise; a scratch file that cannot be written fails this
  // and every later row, and the save.
  Status EndRow();

  int Rows() const { return mRows; }            // rows written
  int FirstRow() const { return mFirstRow; }    // 0 before the first row
  int LastRow() const { return mLastRow; }
  int LastColumn() const { return mLastColumn; }
  // The scratch file's failure, if any.
  Status State() const { return mState; }

 private:
  friend class Workbook;
  explicit RowStream(StyleTable* styles);
  // The rows so far, flushed to the scratch file: its path.
  Status Flush(QString* path);
  void Cell(int column, int style);

  StyleTable* mStyles;
  std::unique_ptr<QTemporaryFile> mFile;
  QByteArray mBuffer, mRow;
  int mRowNumber = 0, mRowColumn = 0;  // the row being built and its last column
  bool mRowBad = false;
  int mRows = 0, mFirstRow = 0, mLastRow = 0, mLastColumn = 0;
  Status mState;
};

class Sheet {
 public:
  explicit Sheet(const QString& name) : mName(name) {}
  QString Name() const { return mName; }

  void SetText(int row, int column, const QString& text);
  void SetNumber(int row, int column, double value);
  // The value and the style of the cell at once.
  void SetText(int row, int column, const QString& text, const CellStyle& style);
  void SetNumber(int row, int column, double value, const CellStyle& style);
  void Clear(int row, int column);
  // A QString, a double, or null for an empty cell.
  QVariant Value(int row, int column) const;
  // The value as text: numbers in their shortest exact form ("5", "2.25").
  QString Text(int row, int column) const;
  CellStyle Style(int row, int column) const;
  // Gives the cell `style`; the cell is made (without a value) when it does
  // not exist yet.
  void SetStyle(int row, int column, const CellStyle& style);
  // Changes the style of every cell of the range through `edit`, making the
  // cells that do not exist yet.
  void EditStyles(const CellRange& range, const std::function<void(CellStyle&)>& edit);

  // Merges the range (a range overlapping an earlier merge replaces it).
  void Merge(const CellRange& range);
  const std::vector<CellRange>& Merges() const { return mMerges; }
  // Thin continuous lines around and inside the range.
  void SetBorders(const CellRange& range);
  // Width in characters of the default font; 0 clears it.
  void SetColumnWidth(int column, double width);
  double ColumnWidth(int column) const;

  // How the sheet prints: across or up the page, and on how many pages
  // across its columns are shrunk to fit (0: printed at full size, over as
  // many pages as they take); the pages down follow the rows.
  struct PageSetup {
    bool landscape = false;
    int pagesWide = 0;
  };
  void SetPageSetup(const PageSetup& setup) { mPage = setup; }
  const PageSetup& Page() const { return mPage; }

  void InsertRows(int row, int count);
  void DeleteRows(int row, int count);
  void InsertColumns(int column, int count);
  void DeleteColumns(int column, int count);

  // The last row and column that hold a cell, streamed rows included (0
  // when the sheet is empty).
  int MaxRow() const;
  int MaxColumn() const;
  // The numbers of the rows from `from` on that hold a cell, rising; the
  // streamed rows, which cannot be read back, are not among them. Readers
  // go through these rather than every number up to MaxRow().
  std::vector<int> Rows(int from = 1) const;

  // The sheet's row stream (Workbook::StreamRows), nullptr when it has none.
  RowStream* Stream() const { return mStream.get(); }

 private:
  friend class Workbook;
  enum Kind : quint32 { kNone, kText, kNumber };
  struct Cell {
    int column;
    quint32 style : 30;  // in mStyles
    quint32 kind : 2;
    union {
      double number;
      quint32 text;  // in mTexts
    };
  };
  using Row = std::vector<Cell>;  // rising columns

  const Cell* Find(int row, int column) const;
  Cell& Make(int row, int column);
  // The cells of row `row`, nullptr when it has none (made with `make`).
  Row* RowAt(int row, bool make);
  quint32 StyleId(const CellStyle& style);
  void SetValue(Cell& cell, Kind kind, QStringView text, double number);
  // The cell's value gone: its text, if any, one use less.
  void Drop(const Cell& cell);
  // Drops the texts no cell holds when they outweigh the rest.
  void Tidy();
  // Moves rows (byRow) or columns at or after `at` by `delta`; with delta <
  // 0 the |delta| lines from `at` on go away first.
  void Shift(int at, int delta, bool byRow);

  QString mName;
  std::map<int, Row> mRows;  // by number; none empty
  // The row met last: cells mostly come row by row.
  mutable int mLastRowNumber = 0;
  mutable Row* mLastRow = nullptr;
  quint32 mLastStyle = 0;  // the style given last
  TextPool mTexts;
  std::vector<CellStyle> mStyles{CellStyle()};
  QHash<CellStyle, quint32> mStyleIds{{CellStyle(), 0}};
  std::vector<CellRange> mMerges;
  std::map<int, double> mWidths;
  PageSetup mPage;
  std::unique_ptr<RowStream> mStream;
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
  // A copy of sheet `index` (its cells, merges and widths; not its streamed
  // rows) named `name`, put before sheet `before` (at the end when 0).
  Status CopySheet(int index, const QString& name, int before = 0);
  // The row stream of sheet `index`, made on first use; nullptr when there
  // is no such sheet or the scratch file cannot be made (`why` tells).
  RowStream* StreamRows(int index, Status* why = nullptr);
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
  std::unique_ptr<StyleTable> mStyles;  // kept while streams hold its numbers
  QString mPath;
  bool mOpen = false;
  int mActive = 1;
};

}  // namespace office
