#pragma once
// File, folder, colour and font dialogs, and the files and subfolders of a
// folder. Every dialog runs on a fresh hidden host (frmControl), so each call
// starts from the default settings. A cancel gives the empty result: the
// empty text, an empty list, 0 for a colour. Paths use "/"; folder results
// end with a separator. `myVBDialog()` is the shared instance.

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

class VBDialog {
 public:
  // Set by FontDialog to the colour chosen there (VB colour number).
  qint64 ForeColor() const { return mForeColor; }
  void SetForeColor(qint64 c) { mForeColor = c; }

  // The chosen file, or "" on cancel and when the user accepts `FileName`
  // unchanged. The filter is `Filter` when given, else
  // FilterName(*.FilterExpand)|*.FilterExpand.
  QString OpenDialog(const QString& FilterName, const QString& FilterExpand, const QString& Filter,
                     const QString& DialogTitle, int FilterIndex, const QString& InitDir,
                     const QString& FileName);
  // Several files (explorer style, multiple selection): their full paths; an
  // empty list on cancel.
  QStringList OpenDialogMore(const QString& FilterName, const QString& FilterExpand,
                             const QString& Filter, const QString& DialogTitle, int FilterIndex,
                             const QString& InitDir, const QString& FileName);
  // As OpenDialog; an empty FilterExpand gives the filter FilterName alone.
  // The user is asked before an existing file is replaced.
  QString SaveDialog(const QString& FilterName, const QString& FilterExpand, const QString& Filter,
                     const QString& DialogTitle, int FilterIndex, const QString& InitDir,
                     const QString& FileName);
  // The chosen colour; 0 on cancel, and *cancelled (when given) tells a
  // cancel from the choice of black.
  qint64 ColorDialog(qint64 OldColor, bool* cancelled = nullptr);
  // The chosen font; ForeColor becomes the chosen colour. On cancel the font
  // of the arguments and their colour, so that a caller applying them
  // changes nothing; *cancelled tells it.
  QFont FontDialog(const QString& FontName, qint64 color, double FontSize, bool FontItalic,
                   bool FontBold, bool FontUnderline, bool FontStrikethru,
                   bool* cancelled = nullptr);
  // Names of the files of `Path` matching `Pattern` ("*.*", "*.prj", several
  // patterns separated by ";"), sorted by name ignoring case, without hidden
  // files; an empty list when the folder does not exist.
  QStringList FileDialog(const QString& Pattern, const QString& Path);
  // Full paths of the direct subfolders of `Path`; a separator is appended to
  // `Path` when missing. *ok is false when the folder does not exist.
  QStringList DirDialog(QString& Path, bool* ok = nullptr);
  // Every folder below `Path`, appended to `list`: the subfolders of Path,
  // then everything below the first subfolder, then below the second, ….
  QStringList SearchDir(QString& Path, QStringList list, bool* ok = nullptr);
  // The folder browser "选择目录：": the chosen folder ending with a
  // separator, or "" on cancel.
  QString PathDialog(QWidget* meForm);

 private:
  qint64 mForeColor = 0;
};

// The shared instance, created on first use.
VBDialog& myVBDialog();
