/*
 * Prints one document at a time through a QPrinter that is built when first needed. The settings
 * live in members as VB codes; Device() builds the printer from them, and a new printer name or
 * output file drops it, so the next use builds another with the same settings. A document is open
 * exactly while mPainter is set, and until then ends, calls that would change the device are
 * ignored or refused. BeginDoc picks the target and opens the painter, the caller draws through
 * Painter(), and EndDoc judges the outcome or KillDoc discards it.
 */
#include "platform/vb/Printer.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <optional>

#include "platform/vb/FileModes.h"
#include "platform/vb/Screen.h"

namespace vb {

namespace {

// The Windows paper code as a page size; nullopt for a code not in use.
std::optional<QPageSize::PageSizeId> PageSizeOf(int code) {
  switch (code) {
    case vbPRPSLetter: return QPageSize::Letter;
    case vbPRPSLegal: return QPageSize::Legal;
    case vbPRPSA3: return QPageSize::A3;
    case vbPRPSA4: return QPageSize::A4;
    default: return std::nullopt;
  }
}

// The installed printer by name ("" the default); null when there is none.
QPrinterInfo FindPrinter(const QString& name) {
  if (name.isEmpty()) return QPrinterInfo::defaultPrinter();
  return QPrinterInfo::printerInfo(name);
}

}  // namespace

QPrinter::DuplexMode DuplexModeOf(int code) {
  switch (code) {
    case vbPRDPVertical: return QPrinter::DuplexLongSide;
    case vbPRDPHorizontal: return QPrinter::DuplexShortSide;
    default: return QPrinter::DuplexNone;
  }
}

int DuplexCodeOf(QPrinter::DuplexMode mode) {
  return mode == QPrinter::DuplexLongSide    ? vbPRDPVertical
         : mode == QPrinter::DuplexShortSide ? vbPRDPHorizontal
                                             : vbPRDPSimplex;
}

PrinterObject::PrinterObject() = default;

// An open document is aborted, not finished. The painter has to end while its printer still
// exists.
PrinterObject::~PrinterObject() { KillDoc(); }

void PrinterObject::SetDeviceName(const QString& name) {
  if (mPainter) return;  // not while a document is open
  mDeviceName = name;
  // Only the device is dropped; orientation, paper, copies and duplex stay in the members for the
  // next Device() call.
  mPrinter.reset();
}

void PrinterObject::SetOutputFileName(const QString& path) {
  if (mPainter) return;
  mOutputFileName = path;
  mPrinter.reset();
}

bool PrinterObject::PrintsToDevice() const {
  return mOutputFileName.isEmpty() && !FindPrinter(mDeviceName).isNull();
}

QPrinter& PrinterObject::Device() {
  if (mPrinter) return *mPrinter;
  // An output file wins over any printer: the info is then left null, and a null info means PDF
  // from here on, as it does when no printer is found.
  const QPrinterInfo info = mOutputFileName.isEmpty() ? FindPrinter(mDeviceName) : QPrinterInfo();
  if (!info.isNull()) {
    mPrinter = std::make_unique<QPrinter>(info, QPrinter::ScreenResolution);
  } else {
    mPrinter = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    mPrinter->setOutputFormat(QPrinter::PdfFormat);
  }
  // The screen's resolution: controls print at the size they show, with
  // their fonts laid out as on the screen. Texts and lines stay vectors.
  mPrinter->setResolution(qRound(1440.0 / Screen::TwipsPerPixelY()));
  // The code is sure to have a page size: it starts as A4, and SetPaperSize stores only codes that
  // PageSizeOf knows.
  const QPageSize size(*PageSizeOf(mPaperSize));
  const QPageLayout::Orientation o =
      mOrientation == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  mPrinter->setCopyCount(mCopies);
  mPrinter->setDuplex(DuplexModeOf(mDuplex));
  if (info.isNull()) {
    // A file has no unprintable margin.
    mPrinter->setPageLayout(QPageLayout(size, o, QMarginsF(0, 0, 0, 0)));
  } else {
    // No margins are passed here, so those of the printer stay in force.
    mPrinter->setPageSize(size);
    mPrinter->setPageOrientation(o);
  }
  return *mPrinter;
}

void PrinterObject::SetOrientation(int orientation) {
  if (mPainter) return;
  mOrientation = orientation == vbPRORLandscape ? vbPRORLandscape : vbPRORPortrait;
  // The member is set first, so a printer that Device() builds just now has the new value already;
  // the call itself serves one built earlier.
  Device().setPageOrientation(mOrientation == vbPRORLandscape ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
}

bool PrinterObject::SetPaperSize(int code) {
  const std::optional<QPageSize::PageSizeId> id = PageSizeOf(code);
  if (!id || mPainter) return false;
  QPrinter& printer = Device();
  // Only a real printer has a list of papers to check; PDF output takes any size.
  if (printer.outputFormat() == QPrinter::NativeFormat) {
    bool supported = false;
    for (const QPageSize& s : QPrinterInfo(printer).supportedPageSizes())
      supported = supported || s.id() == *id;
    if (!supported) return false;
  }
  if (!printer.setPageSize(QPageSize(*id))) return false;
  // Stored last, so that each refusal above leaves the old size in place.
  mPaperSize = code;
  return true;
}

void PrinterObject::SetCopies(int copies) {
  if (mPainter) return;
  // Zero or a negative count becomes one copy.
  mCopies = std::max(1, copies);
  Device().setCopyCount(mCopies);
}

void PrinterObject::SetDuplex(int duplex) {
  if (mPainter) return;
  mDuplex = duplex == vbPRDPVertical || duplex == vbPRDPHorizontal ? duplex : vbPRDPSimplex;
  Device().setDuplex(DuplexModeOf(mDuplex));
}

void PrinterObject::SetScaleMode(int mode) {
  // Any other mode is ignored, which is why InScaleUnit can take its last branch for twips.
  if (mode == vbTwips || mode == vbPixels || mode == vbInches) mScaleMode = mode;
}

// For a width of 8.5 inches this gives 12240 in twips, and 816 in pixels at 96 dpi.
double PrinterObject::InScaleUnit(double inches) {
  return mScaleMode == vbInches   ? inches
         : mScaleMode == vbPixels ? inches * Device().resolution()
                                  : inches * 1440.0;
}

// paintRect leaves out the margins and follows the orientation, so width and height change places
// in landscape.
double PrinterObject::ScaleWidth() {
  return InScaleUnit(Device().pageLayout().paintRect(QPageLayout::Inch).width());
}

double PrinterObject::ScaleHeight() {
  return InScaleUnit(Device().pageLayout().paintRect(QPageLayout::Inch).height());
}

// Twips per pixel of the printer, not of the screen: 15 at 96 dpi. One resolution serves both
// directions.
double PrinterObject::TwipsPerPixelX() { return 1440.0 / Device().resolution(); }

double PrinterObject::TwipsPerPixelY() { return 1440.0 / Device().resolution(); }

QStringList PrinterObject::Printers() { return QPrinterInfo::availablePrinterNames(); }

QString PrinterObject::DefaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

bool PrinterObject::BeginDoc(const QString& docName, const QString& pdfPath, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (mPainter) return fail(QStringLiteral("打印机正在打印另一文档"));
  QPrinter& printer = Device();
  printer.setDocName(docName);
  // Empty from here on means that the document goes to a printer; EndDoc relies on it.
  mDocFile.clear();
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    mDocFile = mOutputFileName.isEmpty() ? pdfPath : mOutputFileName;
    if (mDocFile.isEmpty()) return fail(QStringLiteral("没有安装打印机"));
    printer.setOutputFileName(mDocFile);
    // Must be asked before begin() opens the file: afterwards a file would always be there, and
    // its own mode would be taken for that of a replaced one.
    const FileModes::Mode mode = FileModes::For(mDocFile);
    mDocBits = mode.bits;
    mDocGroup = mode.group;
  }
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(&printer)) {
    return fail(mDocFile.isEmpty()
                    ? QStringLiteral("打印机“%1”不能打印").arg(printer.printerName())
                    : QStringLiteral("不能写入文件“%1”").arg(mDocFile));
  }
  // Twips from the top-left corner of the printable area.
  painter->scale(printer.resolution() / 1440.0, printer.resolution() / 1440.0);
  // Only now does the document count as open, since every failure above returns with mPainter
  // still null. At 96 dpi the scale is 96 / 1440, so 1440 units make an inch.
  mPainter = std::move(painter);
  return true;
}

bool PrinterObject::EndDoc(QString* error) {
  if (!mPainter) {
    if (error) *error = QStringLiteral("没有打开的打印文档");
    return false;
  }
  // Ending the painter finishes the job, so the printer's state is read only after it.
  const bool ended = mPainter->end();
  mPainter.reset();
  const QPrinter::PrinterState state = mPrinter->printerState();
  bool ok = ended && state != QPrinter::Error && state != QPrinter::Aborted;
  // A missing file has size 0 too, so both a missing and an empty PDF count as a failure.
  if (ok && !mDocFile.isEmpty()) ok = QFileInfo(mDocFile).size() > 0;
  if (!ok) {
    if (error) *error = QStringLiteral("打印机拒绝了打印作业");
    mLastFile.clear();
    return false;
  }
  // Applies the mode found in BeginDoc, now that the file is complete.
  if (!mDocFile.isEmpty()) FileModes::Give(mDocFile, FileModes::Mode{mDocBits, mDocGroup});
  mLastFile = mDocFile;
  return true;
}

void PrinterObject::KillDoc() {
  if (!mPainter) return;
  // Abort comes before end(), which would otherwise finish the job. LastFile keeps the value of
  // the document before.
  mPrinter->abort();
  mPainter->end();
  mPainter.reset();
}

PrinterObject& Printer() {
  // Never destroyed: a printer must not outlive the application object.
  static PrinterObject* printer = new PrinterObject;
  return *printer;
}

}  // namespace vb
