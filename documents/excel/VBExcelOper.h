#pragma once
// The workbook of one export or one reader: one workbook and one current
// sheet, written cell by cell with a font, alignment and number format, with
// merges, borders, sheets, inserted and deleted rows and columns, and saved.
// Cells are addressed by column number and row number from 1.
//
// Alignment codes: horizontal 1 general, 2 left, 3 centred, 4 right; the
// vertical alignment that AddText and SetTextStyle set is centred. -1 for a
// number, or the empty font name, leaves that setting unchanged; bold is 0
// or 1. Failures come back as a failed office::Status; AddText and
// SetTextColor swallow theirs, and the guards on a missing workbook or sheet
// are silent.

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/office/Status.h"
#include "platform/office/Workbook.h"

class VBExcelOper {
 public:
  VBExcelOper() = default;
  VBExcelOper(const VBExcelOper&) = delete;
  VBExcelOper& operator=(const VBExcelOper&) = delete;

  // The A1 column letters of column n (1 "A", 27 "AA", 702 "ZZ").
  static QString ColumnLetters(int n) { return office::Workbook::ColumnLetters(n); }

  office::Status OpenWorkbook(const QString& path);
  // One sheet, named `NewWorksheetName` unless it is empty ("Sheet1").
  office::Status NewWorkbook(const QString& NewWorksheetName = QString());
  // Kept for the callers' order of calls; the workbook is a file, not a window.
  void Visible(bool flag) { mVisible = flag; }
  // Ends the wrapper's use; the workbook is neither saved nor closed.
  void Quit() { mQuit = true; }
  office::Status Save();
  office::Status SaveAs(const QString& path);
  int WorksheetCount() const;
  QStringList WorksheetNames() const;
  bool State() const { return mBook != nullptr; }
  // A new sheet in front of the active one; it becomes current and active.
  office::Status WorksheetAdd(const QString& WorksheetName);
  // The first sheet whose position is `index` or whose name is
  // `OldWorksheetName` is renamed and made current and active; with no such
  // sheet there is no current sheet afterwards.
  office::Status WorksheetReName(const QString& OldWorksheetName, int index, const QString& NewWorksheetName);
  // As above, the sheet made current and active and returned; nullptr when
  // none matches (and then there is no current sheet).
  office::Sheet* WorksheetActive(const QString& WorksheetName, int index = 0);

  void AddText(int column, int row, const QString& text, int fontSize = -1, int alignment = -1, int bold = -1,
               const QString& fontName = QString(), const QString& NumberFormat = QStringLiteral("@"));
  // The text, then "," and the cell's old text when it had one.
  void AddText2(int column, int row, const QString& text, int fontSize = -1, int alignment = -1);
  // Colour &HBBGGRR.
  void SetTextColor(int column, int row, int colour);
  QString GetText(int column, int row) const;
  office::Status MergeTable(int StarCol, int StarRow, int EndCol, int EndRow);
  // LineStyle 1 continuous: thin lines around and inside the range; -4142
  // (none) takes them away.
  office::Status SetLineStyle(int StarCol, int StarRow, int EndCol, int EndRow, int LineStyle);
  office::Status SetTextStyle(int StarCol, int StarRow, int EndCol, int EndRow, int fontSize, int alignment,
                              int bold, const QString& fontName, const QString& NumberFormat);
  office::Status InsertRow(int RowIndex, int count = 1);
  office::Status InsertCol(int ColIndex, int count = 1);
  office::Status DeleteRow(int RowIndex);
  office::Status DeleteCol(int ColIndex);

  // The workbook (nullptr before OpenWorkbook or NewWorkbook).
  office::Workbook* Workbook() const { return mBook.get(); }
  // The current sheet's position, 0 when there is none.
  int CurrentSheet() const { return mCurrent; }

 private:
  office::Sheet* Current() const { return mBook ? mBook->SheetAt(mCurrent) : nullptr; }
  int Find(const QString& name, int index) const;
  office::Status CheckRange(int c1, int r1, int c2, int r2) const;
  static void Style(office::CellStyle& s, int fontSize, int alignment, int bold, const QString& fontName,
                    const QString& NumberFormat);

  std::unique_ptr<office::Workbook> mBook;
  int mCurrent = 0;
  bool mVisible = false;
  bool mQuit = false;
};
