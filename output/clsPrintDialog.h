#pragma once
// The print dialog, preset with the process's current printer (vb::Printer):
// a confirmed dialog makes the chosen printer current with its copies,
// duplex mode and orientation; a cancelled one changes nothing. The choice
// holds for the later prints of the run.
//
// With no printer installed the dialog offers printing to a PDF file;
// OutputFile is then the file chosen, for the document that follows (it is
// not kept as the printer's file, so that later prints do not overwrite it).

#include <QRectF>
#include <QString>
#include <stdexcept>

namespace mo {
class Map;
}

// A new PDF file in the documents folder of the program folder
// (UserDocuments.h), for a document printed to a file when none was chosen.
QString DefaultPdfFile();

// Prints the map as one page on the current printer, into `place` in device
// pixels (the whole printable area when empty); to `pdfFile` ("" a new file
// in the documents folder) when it prints to a file. False, with *error,
// when the printer could not open or refused the document.
bool PrintMapPage(mo::Map& map, const QString& pdfFile, const QRectF& place, QString* error);

// Raised by a cancelled dialog when CancelError is set.
struct PrintDialogCancelled : std::runtime_error {
  PrintDialogCancelled() : std::runtime_error("Cancel.") {}
  static constexpr int Number = 32755;
};

class clsPrintDialog {
 public:
  int Flags = 0;  // cdlPD… flags of the common dialog
  bool CancelError = false;
  // After a confirmed dialog: the PDF file chosen, "" when a printer was.
  QString OutputFile;

  // 0 ≤ Min ≤ FromPage ≤ ToPage ≤ Max always: setting one (a negative value
  // taken as 0) moves the others that would break the order.
  int Min() const { return mMin; }
  void SetMin(int v);
  int FromPage() const { return mFrom; }
  void SetFromPage(int v);
  int ToPage() const { return mTo; }
  void SetToPage(int v);
  int Max() const { return mMax; }
  void SetMax(int v);

  // True when confirmed; false when cancelled (or PrintDialogCancelled with
  // CancelError).
  bool ShowPrinter();

 private:
  int mMin = 0, mFrom = 0, mTo = 0, mMax = 0;
};
