#pragma once
// Registration documents of the county's earlier work (contracts, application
// forms, survey cards): Word files filled in from fixed forms, whose values
// stand after printed labels on fixed lines or in the cells of the first
// table. They are read only: no document is ever saved or changed, and no
// macro runs.
//
// Lines. A line is a paragraph of the document's story (the paragraphs of
// table cells included, in document order) or a piece of one ended by an
// explicit line break; a line that ends its paragraph carries the paragraph
// mark "\r", as a word processor gives it. Cell texts carry the cell's marks:
// its paragraphs ended by "\r", then the end-of-cell mark (character 7).
//
// Files: .docx is read directly. A legacy .doc is converted to .docx once by
// LibreOffice (headless, on a profile of its own with macros disabled) into
// the program's TEMP folder, keyed by the file's path, size and time, and the
// copy is read afterwards; without LibreOffice it is refused. A .docm, or any
// document carrying a macro project, is refused, and so is a broken one,
// each with its reason.

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/office/Document.h"

class VBDbOper;

namespace workbench {

class Pass;

// The text without end-of-cell marks, spaces and carriage returns; a
// full-width colon "：" that opens the text is dropped first. Line feeds,
// tabs and full-width spaces stay.
QString CleanText(const QString& text);
// The cleaned text after the first `start` (from the first character when
// `start` is empty) up to the first `end` after it (to the end when `end` is
// empty, carriage returns removed); empty when a label is missing.
QString TextBetween(const QString& text, const QString& start, const QString& end);

class RegistrationDocument {
 public:
  RegistrationDocument();
  ~RegistrationDocument();
  RegistrationDocument(const RegistrationDocument&) = delete;
  RegistrationDocument& operator=(const RegistrationDocument&) = delete;

  // Opens the document to read; a failed status with the reason when it is
  // refused (nothing is open then).
  office::Status Open(const QString& path);
  // The LibreOffice program used for legacy .doc files ("soffice" on the
  // search path unless set; a missing program refuses such files).
  static void SetConverter(const QString& program);
  static QString Converter();

  // Line `line` (from 1) with its marks; a line past the end gives the last
  // line, as moving there would.
  QString LineText(int line) const;
  QString LastLineText() const;
  int LineCount() const { return int(mLines.size()); }
  // The cleaned text of a cell of table `table` (from 1); empty for a row or
  // column beyond the table.
  QString TableCellText(int table, int row, int column) const;
  // The cell's text with its marks; empty for a cell that does not exist.
  QString TableCellRaw(int table, int row, int column) const;
  int TableRowCount(int table) const;

 private:
  office::Document mDoc;
  QStringList mLines;
};

// Why a legacy .doc at `path` could not be turned into a .docx, or "" with
// `docx` set to the converted copy.
QString ConvertLegacyDoc(const QString& path, QString& docx);

// The contract titles that ReadContractPatches reads.
bool IsContractTitle(const QString& cleanedTitle);

// Reads the patch lines of the contract document at `path` (table 1, from
// row 3 to the first row whose third cell is empty) into 合同字表 under
// `contractId`, each row written adding 1 to the pass's counter. Returns the
// number of rows written; -1 when the document is refused (noted in the
// pass) and 0 when it is no contract.
int ReadContractPatches(Pass& pass, const QString& path, const QString& contractId);

// Where the document of a 路径 of 合同 is: the path itself when the file is
// there, else, for a path of another machine, the same trailing folders and
// name under the work folder; a relative path is taken from the work folder.
QString DocumentPath(const QString& stored, const QString& workFolder);

}  // namespace workbench
