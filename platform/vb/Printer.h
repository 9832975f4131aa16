#pragma once
// The printer object: the printer that pages go to, its orientation and
// paper size by the Windows codes, and one document at a time, drawn in
// twips (1440 to the inch) from the top-left corner of the printable area.
//
// The designated printer is the one named by DeviceName, else the system's
// default printer. When no printer is installed (or the named one is not
// there), or when an output file is set, a document is written as a PDF file
// instead: to OutputFileName, else to the file its BeginDoc offers. A PDF
// page has no unprintable margin, so its printable area is the whole page.
//
// Settings stay from one document to the next, as with VB's Printer.
// `Printer()` is the one shared instance.

#include <QString>
#include <QStringList>
#include <memory>
#include <sys/types.h>

#include <QPrinter>

class QPainter;

namespace vb {

enum PrinterOrientationConstants : int { vbPRORPortrait = 1, vbPRORLandscape = 2 };
// Duplex modes by the Windows codes.
enum PrinterDuplexConstants : int { vbPRDPSimplex = 1, vbPRDPVertical = 2, vbPRDPHorizontal = 3 };
// The Windows duplex code as Qt's mode, and back (anything else is simplex).
QPrinter::DuplexMode DuplexModeOf(int code);
int DuplexCodeOf(QPrinter::DuplexMode mode);
// Scale units of ScaleWidth and ScaleHeight.
enum PrinterScaleModeConstants : int { vbTwips = 1, vbPixels = 3, vbInches = 5 };
// The Windows paper codes in use.
enum PaperSizeConstants : int {
  vbPRPSLetter = 1,
  vbPRPSLegal = 5,
  vbPRPSA3 = 8,
  vbPRPSA4 = 9,
};

class PrinterObject {
 public:
  PrinterObject();
  ~PrinterObject();
  PrinterObject(const PrinterObject&) = delete;
  PrinterObject& operator=(const PrinterObject&) = delete;

  // The printer by name; "" designates the system's default printer.
  QString DeviceName() const { return mDeviceName; }
  void SetDeviceName(const QString& name);
  // A PDF file that documents are written to in place of a printer; "" for
  // none.
  QString OutputFileName() const { return mOutputFileName; }
  void SetOutputFileName(const QString& path);
  // True when documents go to an installed printer, false when to a PDF file.
  bool PrintsToDevice() const;

  int Orientation() const { return mOrientation; }
  void SetOrientation(int orientation);
  int PaperSize() const { return mPaperSize; }
  // False, and the paper size unchanged, when the printer has no such paper
  // (or the code is none of PaperSizeConstants).
  bool SetPaperSize(int code);

  int Copies() const { return mCopies; }
  void SetCopies(int copies);
  int Duplex() const { return mDuplex; }
  void SetDuplex(int duplex);

  // The unit of ScaleWidth and ScaleHeight (twips at first).
  int ScaleMode() const { return mScaleMode; }
  void SetScaleMode(int mode);
  // The printable area of the page in the scale unit.
  double ScaleWidth();
  double ScaleHeight();
  // Twips per device pixel.
  double TwipsPerPixelX();
  double TwipsPerPixelY();

  // The installed printers by name, in the platform's order; empty when none
  // is installed. DefaultPrinterName: the user's default, "" for none.
  static QStringList Printers();
  static QString DefaultPrinterName();

  // Begins a document; `pdfPath` is the file it goes to when it is written as
  // a PDF and no OutputFileName is set. False, with *error saying why, when
  // the printer or the file cannot be opened, or a document is open already.
  bool BeginDoc(const QString& docName, const QString& pdfPath, QString* error = nullptr);
  // The painter of the open document, in twips from the top-left corner of
  // the printable area (device pixels once its transform is reset); null
  // when no document is open.
  QPainter* Painter() const { return mPainter.get(); }
  // Ends the document: true when the job was handed to the printer (or the
  // PDF file written); false, with *error, when the printer refused it.
  bool EndDoc(QString* error = nullptr);
  // Throws the open document away.
  void KillDoc();
  // The PDF file of the last document that ended; "" when it went to a
  // printer.
  QString LastFile() const { return mLastFile; }

 private:
  QPrinter& Device();
  double InScaleUnit(double inches);

  QString mDeviceName;
  QString mOutputFileName;
  int mOrientation = vbPRORPortrait;
  int mPaperSize = vbPRPSA4;
  int mCopies = 1;
  int mDuplex = vbPRDPSimplex;
  int mScaleMode = vbTwips;
  QString mLastFile;
  QString mDocFile;
  mode_t mDocBits = 0600;  // the mode the document is to have (FileModes)
  gid_t mDocGroup = gid_t(-1);
  std::unique_ptr<QPrinter> mPrinter;
  std::unique_ptr<QPainter> mPainter;
};

// The shared instance, created on first use.
PrinterObject& Printer();

}  // namespace vb
