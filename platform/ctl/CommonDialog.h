#pragma once
// The common dialog control: open, multi-open, save, colour, font and the
// folder browser. It shows nothing itself: every dialog is answered by one
// replaceable responder, which shows Qt dialogs in the program and is
// scripted in tests (tests/support/ScriptedDialogs.h), as vb::MsgBox is.
//
// Colours are VB colour numbers (0x00BBGGRR: 255 is red). Paths use "/".
// A cancelled dialog returns false from its Show… and leaves FileName,
// Color and the font properties as they were; Cancelled() tells it.

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace ctl {

// Flags of the file dialogs and the font dialog, with VB's values.
enum CommonDialogFlags : int {
  cdlOFNOverwritePrompt = 0x2,
  cdlOFNHideReadOnly = 0x4,
  cdlOFNAllowMultiselect = 0x200,
  cdlOFNFileMustExist = 0x1000,
  cdlOFNExplorer = 0x80000,
  cdlCFScreenFonts = 0x1,
  cdlCFPrinterFonts = 0x2,
  cdlCFEffects = 0x100,
  // The print dialog.
  cdlPDPageNums = 0x2,
  cdlPDNoSelection = 0x4,
  cdlPDDisablePrintToFile = 0x80000,
};

enum class DialogKind { Open, Save, Color, Font, Folder, Print };

// What a dialog asks; filled from the control's properties.
struct DialogRequest {
  DialogKind kind = DialogKind::Open;
  QString title;       // DialogTitle (the folder browser: its title text)
  QString filter;      // "name|pattern;pattern|name|pattern…"
  int filterIndex = 1; // 1-based pair of the filter
  QString initDir;
  QString fileName;    // the proposed name
  int flags = 0;
  bool multiSelect = false;
  qint64 color = 0;    // colour and font dialogs
  QString fontName;
  double fontSize = 0;
  bool fontBold = false, fontItalic = false, fontUnderline = false, fontStrikethru = false;
  // The print dialog: the printer proposed ("" the default one), the PDF file
  // proposed for printing to a file, and whether a file may be chosen; the
  // settings by the Windows codes; the page range.
  QString printerName;
  QString outputFile;
  bool printToFile = true;
  int copies = 1, duplex = 1, orientation = 1;
  int fromPage = 0, toPage = 0, minPage = 0, maxPage = 0;
  QWidget* owner = nullptr;
};

// The user's answer.
struct DialogAnswer {
  bool cancelled = true;
  // Open/save: the chosen full paths (several only for a multi-select
  // open); folder: the chosen folder.
  QStringList files;
  int filterIndex = 0;  // 0: unchanged
  qint64 color = 0;
  QString fontName;
  double fontSize = 0;
  bool fontBold = false, fontItalic = false, fontUnderline = false, fontStrikethru = false;
  // Print: the chosen printer, "" for printing to the PDF file outputFile;
  // its settings (0: as proposed) and page range.
  QString printerName;
  QString outputFile;
  int copies = 0, duplex = 0, orientation = 0;
  int fromPage = 0, toPage = 0;

  static DialogAnswer Cancel() { return {}; }
};

class DialogResponder {
 public:
  virtual ~DialogResponder() = default;
  virtual DialogAnswer Answer(const DialogRequest& request) = 0;
};

// The responder in force: the Qt dialog responder unless one was installed.
DialogResponder& CurrentDialogResponder();
// Installs `r` (not owned); nullptr restores the Qt dialogs. Returns the one
// installed before.
DialogResponder* SetDialogResponder(DialogResponder* r);

// Where the file and folder dialogs start when their caller names no folder
// (InitDir empty). The program installs its own rule; without one a dialog
// starts in the folder last used in a dialog of this run.
class StartFolderRule {
 public:
  virtual ~StartFolderRule() = default;
  // The folder to start in; "" leaves it to the dialog.
  virtual QString StartFolder() = 0;
  // A file dialog was confirmed with a file in `folder`, or a folder dialog
  // with `folder`.
  virtual void Used(const QString& folder) = 0;
};

// Installs `rule` (not owned); nullptr restores the last-used rule. Returns
// the one installed before.
StartFolderRule* SetStartFolderRule(StartFolderRule* rule);
// The rule in force.
StartFolderRule& CurrentStartFolderRule();

class CommonDialog : public QObject {
  Q_OBJECT
 public:
  explicit CommonDialog(QObject* parent = nullptr);

  // Open dialog. With the multi-select flag (cdlOFNAllowMultiselect) and
  // the explorer flag, several chosen files give FileName as VB returns it:
  // the folder, then each name, separated by NUL characters ("\0"); one
  // chosen file gives its full path. FileNames() gives the full paths.
  bool ShowOpen();
  // Save dialog. When the chosen file exists the user is asked whether to
  // replace it (a message box); "No" shows the dialog again.
  bool ShowSave();
  bool ShowColor();
  bool ShowFont();
  // The folder browser: only file-system folders. FileName becomes the
  // chosen folder as the responder gives it (no trailing separator added).
  bool ShowFolder(const QString& title, QWidget* owner = nullptr);
  // The print dialog, proposing PrinterName with Copies, Duplex and
  // Orientation; a confirmed dialog sets them, and FromPage and ToPage, to
  // the choice. PrinterName becomes "" and OutputFile the file when the
  // choice is printing to a PDF file. Printing to a file is offered unless
  // cdlPDDisablePrintToFile is set, and always when no printer is installed.
  bool ShowPrinter();

  bool Cancelled() const { return mCancelled; }

  QString FileName() const { return mFileName; }
  void SetFileName(const QString& s) { mFileName = s; }
  // The chosen files as full paths (one for a single choice), after ShowOpen
  // or ShowSave; empty after a cancel.
  QStringList FileNames() const { return mFileNames; }
  // The name part of FileName.
  QString FileTitle() const;
  QString Filter() const { return mFilter; }
  void SetFilter(const QString& s) { mFilter = s; }
  int FilterIndex() const { return mFilterIndex; }
  void SetFilterIndex(int i) { mFilterIndex = i; }
  QString DialogTitle() const { return mTitle; }
  void SetDialogTitle(const QString& s) { mTitle = s; }
  // The folder the file and folder dialogs start in; "" for the start
  // folder rule's.
  QString InitDir() const { return mInitDir; }
  void SetInitDir(const QString& s) { mInitDir = s; }
  int Flags() const { return mFlags; }
  void SetFlags(int f) { mFlags = f; }
  // Kept for the callers that set it; names are not limited here.
  int MaxFileSize() const { return mMaxFileSize; }
  void SetMaxFileSize(int n) { mMaxFileSize = n; }
  // Recorded only: a cancel is told by the false result of Show….
  bool CancelError() const { return mCancelError; }
  void SetCancelError(bool on) { mCancelError = on; }

  qint64 Color() const { return mColor; }
  void SetColor(qint64 c) { mColor = c; }
  QString FontName() const { return mFontName; }
  void SetFontName(const QString& s) { mFontName = s; }
  double FontSize() const { return mFontSize; }
  void SetFontSize(double s) { mFontSize = s; }
  bool FontBold() const { return mFontBold; }
  void SetFontBold(bool b) { mFontBold = b; }
  bool FontItalic() const { return mFontItalic; }
  void SetFontItalic(bool b) { mFontItalic = b; }
  bool FontUnderline() const { return mFontUnderline; }
  void SetFontUnderline(bool b) { mFontUnderline = b; }
  bool FontStrikethru() const { return mFontStrikethru; }
  void SetFontStrikethru(bool b) { mFontStrikethru = b; }

  QString PrinterName() const { return mPrinterName; }
  void SetPrinterName(const QString& s) { mPrinterName = s; }
  QString OutputFile() const { return mOutputFile; }
  void SetOutputFile(const QString& s) { mOutputFile = s; }
  int Copies() const { return mCopies; }
  void SetCopies(int n) { mCopies = n; }
  int Duplex() const { return mDuplex; }
  void SetDuplex(int d) { mDuplex = d; }
  int Orientation() const { return mOrientation; }
  void SetOrientation(int o) { mOrientation = o; }
  int FromPage() const { return mFromPage; }
  void SetFromPage(int n) { mFromPage = n; }
  int ToPage() const { return mToPage; }
  void SetToPage(int n) { mToPage = n; }
  int Min() const { return mMin; }
  void SetMin(int n) { mMin = n; }
  int Max() const { return mMax; }
  void SetMax(int n) { mMax = n; }

  // The window that owns the dialogs (none: the active window).
  void SetOwner(QWidget* w) { mOwner = w; }

 private:
  DialogRequest Request(DialogKind kind) const;
  bool ShowFile(DialogKind kind);

  QString mFileName, mFilter, mTitle, mInitDir;
  QStringList mFileNames;
  int mFilterIndex = 0;
  int mFlags = 0;
  int mMaxFileSize = 260;
  bool mCancelError = false;
  bool mCancelled = false;
  qint64 mColor = 0;
  QString mFontName;
  double mFontSize = 0;
  bool mFontBold = false, mFontItalic = false, mFontUnderline = false, mFontStrikethru = false;
  QString mPrinterName, mOutputFile;
  int mCopies = 1, mDuplex = 1, mOrientation = 1;
  int mFromPage = 0, mToPage = 0, mMin = 0, mMax = 0;
  QWidget* mOwner = nullptr;
};

}  // namespace ctl
