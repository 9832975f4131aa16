/*
 * Gathers the control's properties into a DialogRequest, passes it to the responder in force and
 * copies the DialogAnswer back when the user confirms. Open and save share one path, which also
 * asks about replacing a file and reports the folder used to the start folder rule. The default
 * responder maps each kind of request to a Qt dialog and translates filters, colours and printer
 * codes both ways. The responder and the rule are process-wide pointers, where null stands for a
 * built-in default, so replacing either affects every CommonDialog.
 */
#include "platform/ctl/CommonDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/ctl/PictureBox.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Printer.h"

namespace ctl {
namespace {

// A pattern whose letters match in either case ("*.GPX" gives
// "*.[gG][pP][xX]"), as on the file systems the patterns were written for:
// "a.gpx" stands under "*.GPX" on a file system that tells cases apart.
QString Caseless(const QString& pattern) {
  QString out;
  bool inSet = false;
  for (const QChar c : pattern) {
    const QChar lower = c.toLower(), upper = c.toUpper();
    // Inside a set the other case is added to the same set, since a second pair of brackets would
    // not nest: "[ab]" gives "[aAbB]".
    if (inSet) {
      out += c;
      if (c == QLatin1Char(']')) inSet = false;
      else if (lower != upper) out += c == lower ? upper : lower;
    } else if (c == QLatin1Char('[')) {
      out += c;
      inSet = true;
    } else if (lower != upper) {
      out += QLatin1Char('[') + lower + upper + QLatin1Char(']');
    } else {
      out += c;
    }
  }
  return out;
}

// "name|pattern;pattern|…" as Qt name filters, one per pair. Each shows its
// name with its patterns as given; the dialog matches them in any case (the
// caseless patterns are the filter's details, which the dialog hides).
QStringList QtFilters(const QString& filter) {
  QStringList out;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Takes whole pairs only, so a last name without patterns is dropped. An empty filter splits
  // into one empty part and gives no entries, which leaves the dialog's own default in place.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = p.trimmed();
    const QString shown = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    // A name that already shows its patterns ("图片文件(*.SVG)") keeps them once.
    const QString name = parts[i].endsWith(shown) ? parts[i] : parts[i] + QLatin1Char(' ') + shown;
    // Done after the label is built, so the label keeps the patterns as written.
    // "Tracks|*.gpx;*.kml" ends as "Tracks (*.gpx *.kml) (*.[gG][pP][xX] *.[kK][mM][lL])", of
    // which Qt matches by the last group in parentheses.
    for (QString& p : patterns) p = Caseless(p);
    out << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

// With neither an owner nor an active window this is null, and the dialog opens without a parent.
QWidget* OwnerOf(const DialogRequest& r) {
  return r.owner ? r.owner : QApplication::activeWindow();
}

// Shows Qt's dialogs.
class QtDialogs final : public DialogResponder {
 public:
  DialogAnswer Answer(const DialogRequest& r) override {
    // A new answer counts as cancelled, so each case must clear the flag once its dialog is
    // confirmed.
    DialogAnswer a;
    switch (r.kind) {
      case DialogKind::Open:
      case DialogKind::Save: {
        QFileDialog dialog(OwnerOf(r), r.title);
        dialog.setAcceptMode(r.kind == DialogKind::Save ? QFileDialog::AcceptSave
                                                        : QFileDialog::AcceptOpen);
        if (r.kind == DialogKind::Open)
          dialog.setFileMode(r.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // The control asks before it overwrites, so that tests see the question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        const QStringList filters = QtFilters(r.filter);
        if (!filters.isEmpty()) dialog.setNameFilters(filters);
        // The index counts from 1; 0 or one past the list selects nothing and keeps the dialog's
        // first filter.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
          dialog.selectNameFilter(filters[r.filterIndex - 1]);
        // The folder goes first because a full path given to selectFile moves the dialog to that
        // file's own folder, which should win.
        if (!r.initDir.isEmpty()) dialog.setDirectory(r.initDir);
        if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
        if (dialog.exec() != QDialog::Accepted) return DialogAnswer::Cancel();
        a.cancelled = false;
        a.files = dialog.selectedFiles();
        // The second filter gives 1 + 1 = 2. One that is not in the list gives -1 + 1 = 0, which
        // ShowFile reads as unchanged.
        a.filterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return a;
      }
      case DialogKind::Color: {
        QColor c = QColorDialog::getColor(VBColor(r.color), OwnerOf(r), r.title);
        // Qt reports a cancelled colour dialog by an invalid colour.
        if (!c.isValid()) return DialogAnswer::Cancel();
        a.cancelled = false;
        a.color = VBColorNumber(c);
        return a;
      }
      case DialogKind::Font: {
        QFont initial(r.fontName);
        // A size of 0 means none was set; Qt accepts only sizes above 0, so the font's default
        // size stays.
        if (r.fontSize > 0) initial.setPointSizeF(r.fontSize);
        initial.setBold(r.fontBold);
        initial.setItalic(r.fontItalic);
        initial.setUnderline(r.fontUnderline);
        initial.setStrikeOut(r.fontStrikethru);
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, initial, OwnerOf(r), r.title);
        if (!ok) return DialogAnswer::Cancel();
        a.cancelled = false;
        a.fontName = f.family();
        a.fontSize = f.pointSizeF();
        a.fontBold = f.bold();
        a.fontItalic = f.italic();
        a.fontUnderline = f.underline();
        a.fontStrikethru = f.strikeOut();
        a.color = r.color;  // Qt's font dialog has no colour
        return a;
      }
      case DialogKind::Print: {
        const QPrinterInfo info = r.printerName.isEmpty()
                                      ? QPrinterInfo::defaultPrinter()
                                      : QPrinterInfo::printerInfo(r.printerName);
        QPrinter printer(info);
        // A proposed output file selects PDF even when a printer is named. ShowPrinter therefore
        // empties OutputFile once a real printer is chosen.
        if (info.isNull() || !r.outputFile.isEmpty()) {
          printer.setOutputFormat(QPrinter::PdfFormat);
          printer.setOutputFileName(r.outputFile);
        }
        printer.setCopyCount(std::max(1, r.copies));
        printer.setDuplex(vb::DuplexModeOf(r.duplex));
        // Code 2 is landscape; any other value counts as portrait. The answer is coded back the
        // same way, as 2 or 1.
        printer.setPageOrientation(r.orientation == 2 ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
        printer.setFromTo(r.fromPage, r.toPage);
        QPrintDialog dialog(&printer, OwnerOf(r));
        dialog.setOption(QAbstractPrintDialog::PrintToFile, r.printToFile);
        // The flag bits depend on the dialog: 0x4 is cdlPDNoSelection here but cdlOFNHideReadOnly
        // for files, and 0x2 is shared likewise. Flags must suit the dialog about to be shown.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, !(r.flags & cdlPDNoSelection));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, (r.flags & cdlPDPageNums) != 0);
        // A maxPage of 0 means no limits were given.
        if (r.maxPage > 0) dialog.setMinMax(r.minPage, r.maxPage);
        if (dialog.exec() != QDialog::Accepted) return DialogAnswer::Cancel();
        a.cancelled = false;
        // Read from the printer after the dialog, because the user may have switched between a
        // printer and a file. Just one of printerName and outputFile is then filled.
        const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
        a.printerName = toFile ? QString() : printer.printerName();
        a.outputFile = toFile ? printer.outputFileName() : QString();
        a.copies = printer.copyCount();
        a.duplex = vb::DuplexCodeOf(printer.duplex());
        a.orientation =
            printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
        a.fromPage = printer.fromPage();
        a.toPage = printer.toPage();
        return a;
      }
      case DialogKind::Folder: {
        QString dir = QFileDialog::getExistingDirectory(OwnerOf(r), r.title, r.initDir,
                                                        QFileDialog::ShowDirsOnly);
        if (dir.isEmpty()) return DialogAnswer::Cancel();
        a.cancelled = false;
        a.files << dir;
        return a;
      }
    }
    return a;
  }
};

QtDialogs& QtResponder() {
  static QtDialogs r;
  return r;
}

DialogResponder* g_dialogs = nullptr;

// Without a rule of the program: the folder last used in this run.
class LastUsedFolder final : public StartFolderRule {
 public:
  QString StartFolder() override { return mFolder; }
  void Used(const QString& folder) override { mFolder = folder; }

 private:
  QString mFolder;
};

LastUsedFolder& LastUsedRule() {
  static LastUsedFolder r;
  return r;
}

StartFolderRule* g_startFolder = nullptr;

// The kinds for which Request asks the start folder rule; colour, font and print dialogs never
// consult it.
bool StartsInAFolder(DialogKind kind) {
  return kind == DialogKind::Open || kind == DialogKind::Save || kind == DialogKind::Folder;
}

}  // namespace

StartFolderRule& CurrentStartFolderRule() {
  return g_startFolder ? *g_startFolder : LastUsedRule();
}

// Returns null when the built-in rule was in force, so a caller can hand the result back later to
// restore the earlier state. SetDialogResponder works the same way.
StartFolderRule* SetStartFolderRule(StartFolderRule* rule) {
  StartFolderRule* before = g_startFolder;
  g_startFolder = rule;
  return before;
}

DialogResponder& CurrentDialogResponder() { return g_dialogs ? *g_dialogs : QtResponder(); }

DialogResponder* SetDialogResponder(DialogResponder* r) {
  DialogResponder* before = g_dialogs;
  g_dialogs = r;
  return before;
}

CommonDialog::CommonDialog(QObject* parent) : QObject(parent) {}

// Builds a separate copy of the properties, so a Show method can adjust the request for one call
// without changing the control.
DialogRequest CommonDialog::Request(DialogKind kind) const {
  DialogRequest r;
  r.kind = kind;
  r.title = mTitle;
  r.filter = mFilter;
  r.filterIndex = mFilterIndex;
  // An InitDir set by the caller wins over the rule.
  r.initDir = mInitDir.isEmpty() && StartsInAFolder(kind) ? CurrentStartFolderRule().StartFolder()
                                                           : mInitDir;
  r.fileName = mFileName;
  r.flags = mFlags;
  // The flag counts for the open dialog only; a save stays single even with it set.
  r.multiSelect = kind == DialogKind::Open && (mFlags & cdlOFNAllowMultiselect);
  r.color = mColor;
  r.fontName = mFontName;
  r.fontSize = mFontSize;
  r.fontBold = mFontBold;
  r.fontItalic = mFontItalic;
  r.fontUnderline = mFontUnderline;
  r.fontStrikethru = mFontStrikethru;
  r.printerName = mPrinterName;
  r.outputFile = mOutputFile;
  r.copies = mCopies;
  r.duplex = mDuplex;
  r.orientation = mOrientation;
  r.fromPage = mFromPage;
  r.toPage = mToPage;
  r.minPage = mMin;
  r.maxPage = mMax;
  r.owner = mOwner;
  return r;
}

// Cuts after the last separator of either kind: "C:\a/b.txt" gives "b.txt". Without a separator
// both searches give -1, so the cut falls at 0 and the whole name is returned.
QString CommonDialog::FileTitle() const {
  const qsizetype cut = std::max(mFileName.lastIndexOf(QLatin1Char('/')),
                                 mFileName.lastIndexOf(QLatin1Char('\\')));
  return mFileName.mid(cut + 1);
}

// Repeats the dialog until it is cancelled or a choice stands. The properties change only on
// leaving the loop, so a refused replacement leaves no trace in them.
bool CommonDialog::ShowFile(DialogKind kind) {
  DialogRequest request = Request(kind);
  for (;;) {
    DialogAnswer a = CurrentDialogResponder().Answer(request);
    // A confirmed answer without files is treated as a cancel, which also makes the later front()
    // calls valid. FileNames is emptied, while FileName keeps its value.
    if (a.cancelled || a.files.isEmpty()) {
      mCancelled = true;
      mFileNames.clear();
      return false;
    }
    if (kind == DialogKind::Save) {
      const QString path = a.files.front();
      // Asked whether or not cdlOFNOverwritePrompt is set, as the Qt dialog's own question is
      // turned off.
      if (QFileInfo(path).isFile()) {
        const int answer = vb::MsgBox(QDir::toNativeSeparators(path) +
                                          QStringLiteral(" 已存在。\n要替换它吗？"),
                                      vb::vbYesNo | vb::vbExclamation | vb::vbChangesStored,
                                      QStringLiteral("确认另存为"));
        if (answer != vb::vbYes) {
          // The next round proposes the name just refused, so the user can edit it instead of
          // starting over.
          request.fileName = path;
          continue;
        }
      }
      a.files = QStringList{path};
    }
    // Holds any responder to a single file when no multi-selection was requested.
    if (!request.multiSelect && a.files.size() > 1) a.files = QStringList{a.files.front()};
    // Reached only after the replace question is settled, so a refused folder is not remembered.
    // Several files count by the folder of the first.
    CurrentStartFolderRule().Used(QDir::cleanPath(QFileInfo(a.files.front()).absolutePath()));
    mCancelled = false;
    mFileNames = a.files;
    if (a.filterIndex > 0) mFilterIndex = a.filterIndex;
    if (a.files.size() == 1) {
      mFileName = a.files.front();
    } else {
      // Explorer style: the folder, then the names, separated by NUL.
      QString folder = QFileInfo(a.files.front()).path();
      // "/d/a.gpx" and "/d/b.gpx" give "/d", "a.gpx" and "b.gpx". The folder comes from the first
      // file alone, so the files are expected to share it.
      QStringList parts{folder};
      for (const QString& f : a.files) parts << QFileInfo(f).fileName();
      mFileName = parts.join(QChar(0));
    }
    return true;
  }
}

bool CommonDialog::ShowOpen() { return ShowFile(DialogKind::Open); }
bool CommonDialog::ShowSave() { return ShowFile(DialogKind::Save); }

bool CommonDialog::ShowColor() {
  DialogAnswer a = CurrentDialogResponder().Answer(Request(DialogKind::Color));
  mCancelled = a.cancelled;
  if (!a.cancelled) mColor = a.color;
  return !a.cancelled;
}

bool CommonDialog::ShowFont() {
  DialogAnswer a = CurrentDialogResponder().Answer(Request(DialogKind::Font));
  mCancelled = a.cancelled;
  if (a.cancelled) return false;
  mFontName = a.fontName;
  mFontSize = a.fontSize;
  mFontBold = a.fontBold;
  mFontItalic = a.fontItalic;
  mFontUnderline = a.fontUnderline;
  mFontStrikethru = a.fontStrikethru;
  // The Qt responder hands back the requested colour, so Color changes here only with a responder
  // that offers one.
  mColor = a.color;
  return true;
}

// The title and owner apply to this call only; DialogTitle and the stored owner stay as set.
bool CommonDialog::ShowFolder(const QString& title, QWidget* owner) {
  DialogRequest r = Request(DialogKind::Folder);
  r.title = title;
  if (owner) r.owner = owner;
  DialogAnswer a = CurrentDialogResponder().Answer(r);
  mCancelled = a.cancelled || a.files.isEmpty();
  if (mCancelled) return false;
  // Records the chosen folder itself; absolutePath(), as used for files, would give its parent.
  CurrentStartFolderRule().Used(QDir::cleanPath(QFileInfo(a.files.front()).absoluteFilePath()));
  mFileName = a.files.front();
  mFileNames = a.files.mid(0, 1);
  return true;
}

bool CommonDialog::ShowPrinter() {
  DialogRequest r = Request(DialogKind::Print);
  // The disabling flag is overruled when no printer is installed, since a file is then the only
  // possible target.
  r.printToFile =
      !(mFlags & cdlPDDisablePrintToFile) || QPrinterInfo::availablePrinterNames().isEmpty();
  const DialogAnswer a = CurrentDialogResponder().Answer(r);
  mCancelled = a.cancelled;
  if (a.cancelled) return false;
  // A file chosen without a name prints to the file proposed; with none
  // there is nothing to print to.
  const QString file = a.outputFile.isEmpty() ? r.outputFile : a.outputFile;
  // No printer and no file, neither chosen nor proposed, is turned into a cancel before any
  // property is changed.
  if (a.printerName.isEmpty() && file.isEmpty()) {
    mCancelled = true;
    return false;
  }
  mPrinterName = a.printerName;
  mOutputFile = a.printerName.isEmpty() ? file : QString();
  // A 0 in these three means as proposed, so the old value stays. The page range below is copied
  // as it is, since 0 is a real value there: Qt's sign for no range set.
  if (a.copies > 0) mCopies = a.copies;
  if (a.duplex > 0) mDuplex = a.duplex;
  if (a.orientation > 0) mOrientation = a.orientation;
  mFromPage = a.fromPage;
  mToPage = a.toPage;
  return true;
}

}  // namespace ctl
