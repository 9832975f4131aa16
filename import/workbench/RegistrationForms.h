#pragma once
// The readers of contract heads, registration application forms and survey
// registration cards: each takes one document, checks its title and writes
// what stands after the printed labels into the next row of its output
// workbook (text cells), which is saved after every row. A document of
// another kind, or one that is refused, writes nothing.
//
// The survey-card workbook that these rows make is what the workbench reads
// as 表格\林权勘查登记卡 of the work folder.

#include <QString>
#include <QStringList>

#include "platform/office/Workbook.h"

namespace workbench {

class RegistrationDocument;

// An output workbook of the readers: rows written from its counter on.
class OutputWorkbook {
 public:
  // Opens the .xlsx at `path`, or makes a new one there when there is none;
  // the next row written is `firstRow`.
  office::Status Open(const QString& path, int firstRow = 1);
  int NextRow() const { return mRow; }
  // The cells of one row (column 1 first), each text-formatted ("@"); then
  // the counter goes up and the workbook is saved.
  office::Status WriteRow(const QStringList& cells);

 private:
  office::Workbook mBook;
  int mRow = 1;
};

// The values of an open document, in the order of the workbook's columns
// (without the document's path); empty when its title is not the reader's.
QStringList ContractHeadValues(const RegistrationDocument& doc);
QStringList ApplicationFormValues(const RegistrationDocument& doc);
QStringList SurveyCardValues(const RegistrationDocument& doc);

// Reads the document at `path` into the next row of `out` (its path in the
// last column). False when it is not a document of the reader's kind, is
// refused (`why` tells), or the row cannot be saved (`why` tells).
bool ReadContractHead(const QString& path, OutputWorkbook& out, QString* why = nullptr);
bool ReadApplicationForm(const QString& path, OutputWorkbook& out, QString* why = nullptr);
bool ReadSurveyCard(const QString& path, OutputWorkbook& out, QString* why = nullptr);

}  // namespace workbench
