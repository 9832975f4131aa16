/*
 * Carries the user's printer choice from the dialog to the shared vb::Printer(), and prints a map
 * page on whatever printer is current there. ShowPrinter therefore has to run before PrintMapPage
 * for its choice to count, and the caller passes OutputFile on itself.
 */
#include "output/clsPrintDialog.h"

#include <QPainter>
#include <algorithm>

#include "foundation/UserDocuments.h"
#include "map/core/WaitCursor.h"
#include "platform/ctl/CommonDialog.h"
#include "platform/mo/Map.h"
#include "platform/vb/App.h"
#include "platform/vb/Printer.h"

namespace {

// 16-bit page numbers, never negative.
int PageNumber(int v) { return std::clamp(v, 0, 32767); }

}  // namespace

QString DefaultPdfFile() { return UserDocumentPath({vb::App::EXEName()}, QStringLiteral(".pdf")); }

bool PrintMapPage(mo::Map& map, const QString& pdfFile, const QRectF& place, QString* error) {
  vb::PrinterObject& printer = vb::Printer();
  // The painter is fetched only once the document has been opened; a failure leaves through *error
  // with nothing drawn.
  if (!printer.BeginDoc(vb::App::EXEName(), pdfFile.isEmpty() ? DefaultPdfFile() : pdfFile, error))
    return false;
  WaitCursor wait;  // a county takes seconds
  QPainter* painter = printer.Painter();
  painter->save();
  painter->resetTransform();  // device pixels
  const QPaintDevice* device = painter->device();
  map.OutputMap(*painter, place.isEmpty() ? QRectF(0, 0, device->width(), device->height()) : place);
  painter->restore();
  return printer.EndDoc(error);
}

// Only raises the others: from all zeros, SetMin(5) makes all four 5.
void clsPrintDialog::SetMin(int v) {
  mMin = PageNumber(v);
  mFrom = std::max(mFrom, mMin);
  mTo = std::max(mTo, mMin);
  mMax = std::max(mMax, mMin);
}

void clsPrintDialog::SetFromPage(int v) {
  mFrom = PageNumber(v);
  mTo = std::max(mTo, mFrom);
  mMax = std::max(mMax, mFrom);
  mMin = std::min(mMin, mFrom);
}

void clsPrintDialog::SetToPage(int v) {
  mTo = PageNumber(v);
  mMax = std::max(mMax, mTo);
  mFrom = std::min(mFrom, mTo);
  mMin = std::min(mMin, mTo);
}

// Only lowers the others: with pages 2 to 8 of 10, SetMax(3) leaves 2 to 3.
void clsPrintDialog::SetMax(int v) {
  mMax = PageNumber(v);
  mTo = std::min(mTo, mMax);
  mFrom = std::min(mFrom, mMax);
  mMin = std::min(mMin, mMax);
}

bool clsPrintDialog::ShowPrinter() {
  vb::PrinterObject& printer = vb::Printer();
  ctl::CommonDialog dialog;
  dialog.SetFlags(Flags);
  dialog.SetPrinterName(printer.DeviceName());
  dialog.SetOutputFile(printer.PrintsToDevice() ? QString() : DefaultPdfFile());
  dialog.SetCopies(printer.Copies());
  dialog.SetDuplex(printer.Duplex());
  dialog.SetOrientation(printer.Orientation());
  dialog.SetMin(mMin);
  dialog.SetMax(mMax);
  dialog.SetFromPage(mFrom);
  dialog.SetToPage(mTo);
  // Cleared before the dialog runs, so a cancelled one leaves no file name from an earlier use.
  OutputFile.clear();
  if (!dialog.ShowPrinter()) {
    if (CancelError) throw PrintDialogCancelled();
    return false;
  }
  Flags = dialog.Flags();
  // The last page is set second, so if the dialog returned a first page beyond it, the first page
  // is lowered to match.
  SetFromPage(dialog.FromPage());
  SetToPage(dialog.ToPage());
  // The printer is switched first, so that copies, duplex mode and orientation go to the chosen
  // one.
  if (dialog.PrinterName() != printer.DeviceName()) printer.SetDeviceName(dialog.PrinterName());
  OutputFile = dialog.OutputFile();
  printer.SetCopies(dialog.Copies());
  printer.SetDuplex(dialog.Duplex());
  printer.SetOrientation(dialog.Orientation());
  return true;
}
