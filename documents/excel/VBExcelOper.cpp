/*
 * Edits one workbook through a current sheet, for callers that place texts, styles, merges and
 * lines cell by cell. OpenWorkbook or NewWorkbook comes first; they, WorksheetAdd, WorksheetReName
 * and WorksheetActive set mCurrent, the sheet's number from 1, with 0 for none. The cell methods
 * then work on what Current() gives. Their arguments put the column before the row, while the
 * sheet's own calls take the row first. Without a sheet, inserting and deleting report an error,
 * whereas the text, merge and style methods pass over the call quietly.
 */
#include "documents/excel/VBExcelOper.h"

#include <QLocale>
#include <algorithm>

using office::Status;

namespace {
// The limits of an .xlsx worksheet, whose last cell is XFD1048576.
constexpr int kMaxRow = 1048576, kMaxColumn = 16384;

Status NoSheet() { return Status::Fail(office::ErrNoDocument, QStringLiteral("没有当前工作表")); }
}  // namespace

// The file is opened in a workbook of its own first, so a failed open leaves the previous workbook
// and its current sheet in place. On success the previous one is replaced without a call to Save.
Status VBExcelOper::OpenWorkbook(const QString& path) {
  auto book = std::make_unique<office::Workbook>();
  if (Status s = book->Open(path); !s) return s;
  mBook = std::move(book);
  mCurrent = 1;
  mBook->SetActiveSheet(1);
  return Status::Ok();
}

// The new workbook is in place before its sheet is renamed: when the name is refused, the failure
// is returned but the workbook stays open under its first sheet name.
Status VBExcelOper::NewWorkbook(const QString& NewWorksheetName) {
  auto book = std::make_unique<office::Workbook>();
  book->New();
  mBook = std::move(book);
  mCurrent = 1;
  mBook->SetActiveSheet(1);
  if (!NewWorksheetName.isEmpty()) return WorksheetReName(QString(), 1, NewWorksheetName);
  return Status::Ok();
}

Status VBExcelOper::Save() {
  if (!mBook) return Status::Fail(office::ErrNoDocument, QStringLiteral("没有打开的工作簿"));
  return mBook->Save();
}

Status VBExcelOper::SaveAs(const QString& path) {
  if (!mBook) return Status::Fail(office::ErrNoDocument, QStringLiteral("没有打开的工作簿"));
  return mBook->SaveAs(path);
}

int VBExcelOper::WorksheetCount() const { return mBook ? mBook->SheetCount() : 0; }

QStringList VBExcelOper::WorksheetNames() const { return mBook ? mBook->SheetNames() : QStringList(); }

// Ok is also returned when no workbook is open, so it does not prove that a sheet was added.
Status VBExcelOper::WorksheetAdd(const QString& WorksheetName) {
  if (!mBook) return Status::Ok();
  if (const QString e = mBook->SheetNameError(WorksheetName); !e.isEmpty())
    return Status::Fail(office::ErrArgument, e);
  // The new sheet takes the active sheet's place: with sheet 3 of 5 active it becomes number 3 and
  // the old one moves to 4. The place comes from the workbook, so it is known even while mCurrent
  // is 0.
  const int at = std::clamp(mBook->ActiveSheet(), 1, mBook->SheetCount());
  if (Status s = mBook->AddSheet(WorksheetName, at); !s) return s;
  mCurrent = at;
  mBook->SetActiveSheet(at);
  return Status::Ok();
}

// Returns the first sheet that matches either the position or the name, compared case-sensitively,
// or 0. With index 2 and a name found on sheet 1 the answer is 1; if the name is on sheet 3, it is
// 2. Index 0 matches no sheet and leaves the choice to the name. The callers check mBook
// beforehand.
int VBExcelOper::Find(const QString& name, int index) const {
  for (int i = 1; i <= mBook->SheetCount(); ++i)
    if (i == index || mBook->SheetAt(i)->Name() == name) return i;
  return 0;
}

Status VBExcelOper::WorksheetReName(const QString& OldWorksheetName, int index, const QString& NewWorksheetName) {
  if (!mBook) return Status::Ok();
  // When nothing matches, the earlier choice is lost as well: mCurrent becomes 0, yet the result
  // is Ok.
  mCurrent = Find(OldWorksheetName, index);
  if (!mCurrent) return Status::Ok();
  if (Status s = mBook->RenameSheet(mCurrent, NewWorksheetName); !s) return s;
  mBook->SetActiveSheet(mCurrent);
  return Status::Ok();
}

// Selects a sheet for the calls that follow. The workbook's active sheet moves along with
// mCurrent, since WorksheetAdd places new sheets by it. Null means no workbook or no match, and
// after a failed match no sheet is current.
office::Sheet* VBExcelOper::WorksheetActive(const QString& WorksheetName, int index) {
  if (!mBook) return nullptr;
  mCurrent = Find(WorksheetName, index);
  if (!mCurrent) return nullptr;
  mBook->SetActiveSheet(mCurrent);
  return mBook->SheetAt(mCurrent);
}

// For size, alignment and bold, -1 keeps what the cell has, as an empty font name does. The number
// format and vertical alignment are replaced each time, so a caller that wants to keep a format
// must pass it again.
void VBExcelOper::Style(office::CellStyle& s, int fontSize, int alignment, int bold, const QString& fontName,
                        const QString& NumberFormat) {
  s.numberFormat = NumberFormat;
  if (fontSize != -1) s.fontSize = fontSize;
  if (bold != -1) s.bold = bold != 0;
  if (!fontName.isEmpty()) s.fontName = fontName;
  if (alignment != -1) s.horizontal = alignment;
  s.vertical = 2;
}

// Takes the corners in any order; the callers sort them afterwards with min and max.
Status VBExcelOper::CheckRange(int c1, int r1, int c2, int r2) const {
  for (int c : {c1, c2})
    if (c < 1 || c > kMaxColumn) return Status::Fail(office::ErrArgument, QStringLiteral("列号无效: %1").arg(c));
  for (int r : {r1, r2})
    if (r < 1 || r > kMaxRow) return Status::Fail(office::ErrArgument, QStringLiteral("行号无效: %1").arg(r));
  return Status::Ok();
}

void VBExcelOper::AddText(int column, int row, const QString& text, int fontSize, int alignment, int bold,
                          const QString& fontName, const QString& NumberFormat) {
  office::Sheet* sh = Current();
  if (!sh || !CheckRange(column, row, column, row)) return;
  // Starting from the cell's present style keeps its borders and text colour, which Style does not
  // touch.
  office::CellStyle style = sh->Style(row, column);
  Style(style, fontSize, alignment, bold, fontName, NumberFormat);
  // With the text format the value stays text; otherwise a number typed as
  // text becomes a number, as Excel takes it.
  bool isNumber = false;
  // The C locale makes the decimal sign a point on every system. A code such as "0012" would be
  // stored as the number 12, so codes need the "@" format.
  const double v = NumberFormat != QLatin1String("@") ? QLocale::c().toDouble(text.trimmed(), &isNumber) : 0;
  if (isNumber) sh->SetNumber(row, column, v, style);
  else sh->SetText(row, column, text, style);
}

// Puts the new text in front of the old: "B" added to a cell holding "A" gives "B,A". The "@"
// format keeps the joined list from being read as a number.
void VBExcelOper::AddText2(int column, int row, const QString& text, int fontSize, int alignment) {
  const QString old = GetText(column, row);
  AddText(column, row, old.isEmpty() ? text : text + QLatin1Char(',') + old, fontSize, alignment, -1, QString(),
          QStringLiteral("@"));
}

void VBExcelOper::SetTextColor(int column, int row, int colour) {
  office::Sheet* sh = Current();
  if (!sh || !CheckRange(column, row, column, row)) return;
  office::CellStyle style = sh->Style(row, column);
  style.color = colour;
  sh->SetStyle(row, column, style);
}

QString VBExcelOper::GetText(int column, int row) const {
  office::Sheet* sh = Current();
  return sh ? sh->Text(row, column) : QString();
}

// Corners may be given in any order: columns 5 and 2 with rows 3 and 1 merge rows 1 to 3 of
// columns 2 to 5.
Status VBExcelOper::MergeTable(int StarCol, int StarRow, int EndCol, int EndRow) {
  office::Sheet* sh = Current();
  if (!sh) return Status::Ok();
  if (Status s = CheckRange(StarCol, StarRow, EndCol, EndRow); !s) return s;
  sh->Merge({std::min(StarRow, EndRow), std::min(StarCol, EndCol), std::max(StarRow, EndRow), std::max(StarCol, EndCol)});
  return Status::Ok();
}

Status VBExcelOper::SetLineStyle(int StarCol, int StarRow, int EndCol, int EndRow, int LineStyle) {
  office::Sheet* sh = Current();
  if (!sh) return Status::Ok();
  if (Status s = CheckRange(StarCol, StarRow, EndCol, EndRow); !s) return s;
  const office::CellRange r{std::min(StarRow, EndRow), std::min(StarCol, EndCol), std::max(StarRow, EndRow),
                            std::max(StarCol, EndCol)};
  // This one value removes the four edge lines of each cell; any other draws borders, and its
  // value is not passed on.
  if (LineStyle == -4142) {
    sh->EditStyles(r, [](office::CellStyle& s) { s.borderLeft = s.borderRight = s.borderTop = s.borderBottom = false; });
    return Status::Ok();
  }
  sh->SetBorders(r);
  return Status::Ok();
}

Status VBExcelOper::SetTextStyle(int StarCol, int StarRow, int EndCol, int EndRow, int fontSize, int alignment,
                                 int bold, const QString& fontName, const QString& NumberFormat) {
  office::Sheet* sh = Current();
  if (!sh) return Status::Ok();
  if (Status s = CheckRange(StarCol, StarRow, EndCol, EndRow); !s) return s;
  sh->EditStyles({std::min(StarRow, EndRow), std::min(StarCol, EndCol), std::max(StarRow, EndRow), std::max(StarCol, EndCol)},
                 [&](office::CellStyle& s) { Style(s, fontSize, alignment, bold, fontName, NumberFormat); });
  return Status::Ok();
}

// The row is checked with column 1 as a filler; count goes to the sheet as given.
Status VBExcelOper::InsertRow(int RowIndex, int count) {
  office::Sheet* sh = Current();
  if (!sh) return NoSheet();
  if (Status s = CheckRange(1, RowIndex, 1, RowIndex); !s) return s;
  sh->InsertRows(RowIndex, count);
  return Status::Ok();
}

Status VBExcelOper::InsertCol(int ColIndex, int count) {
  office::Sheet* sh = Current();
  if (!sh) return NoSheet();
  if (Status s = CheckRange(ColIndex, 1, ColIndex, 1); !s) return s;
  sh->InsertColumns(ColIndex, count);
  return Status::Ok();
}

// Later rows move up, so to delete rows 3 and 5 start with 5; after deleting 3 first, the old row
// 5 would be row 4.
Status VBExcelOper::DeleteRow(int RowIndex) {
  office::Sheet* sh = Current();
  if (!sh) return NoSheet();
  if (Status s = CheckRange(1, RowIndex, 1, RowIndex); !s) return s;
  sh->DeleteRows(RowIndex, 1);
  return Status::Ok();
}

Status VBExcelOper::DeleteCol(int ColIndex) {
  office::Sheet* sh = Current();
  if (!sh) return NoSheet();
  if (Status s = CheckRange(ColIndex, 1, ColIndex, 1); !s) return s;
  sh->DeleteColumns(ColIndex, 1);
  return Status::Ok();
}
