#pragma once
// Whole text files as lists of lines, UTF-8 files, the parts of a file path,
// free numbered file and folder names, and folders created level by level.
//
// Line files are GBK, each line ended by CR LF; on reading, CR LF or CR alone
// ends a line and LF alone stays in the line. Paths use "/" inside the
// program; the path helpers split at the last separator of either kind ("/"
// or "\"). The class holds no state; `myVBFile()` is the shared instance.

#include <QString>
#include <QStringList>

class VBFile {
 public:
  // Writes the elements of `Str` as the lines of the file at `FilePath`,
  // replacing any file there; an empty list leaves a file of length 0. The
  // lines go to a temporary file beside the target that then replaces it, so
  // a failure (False, *Failure says why) leaves the old file as it was.
  bool OutputText(const QString& FilePath, const QStringList& Str, QString* Failure = nullptr) const;
  // Writes `Str` as UTF-8 with a byte-order mark, replacing any file there.
  bool OutputUtf8(const QString& FilePath, const QString& Str) const;
  // The lines of the file at `FilePath`; an empty list when the file is
  // missing, empty or cannot be read. With `LfEndsLine` a LF alone ends a
  // line too, for files that also come from other systems' tools. When
  // `Failure` is given it receives why a path that is there gave no text
  // (not a file, cannot be opened, a read error); "" otherwise.
  QStringList InputText(const QString& FilePath, bool LfEndsLine = false,
                        QString* Failure = nullptr) const;

  // `FilePath` when no file of that name exists, else the first free
  // "folder/name(k).ext" for k = 1, 2, ...
  QString NotRepeatFilePath(const QString& FilePath) const;
  // `Name` made fit to be a file name on every desktop: the characters that
  // Windows or Linux refuse in a name (\ / : * ? " < > | and control
  // characters) become "_", blanks and dots at either end go, and the name
  // is cut to 80 characters; "_" for a name that has nothing left.
  QString SafeFileName(const QString& Name) const;
  // The path inside the folder `Root` of `Parts` (folder names, then the
  // name of the file, each made a safe name as above), so that no part of a
  // name can lead out of `Root` or into a folder of its own. "" when the
  // path would still not lie inside `Root`: a link among the levels that
  // exist already points out of it.
  QString PathInside(const QString& Root, const QStringList& Parts) const;
  // `FolderPath` when no folder of that name exists, else the first free
  // `FolderPath` & "(k)".
  QString NotRepeatFolderPath(const QString& FolderPath) const;

  // Extension of a file name (the name itself when it has no ".").
  QString NameToExpand(const QString& Name) const;
  // File name without its extension.
  QString NameToShort(const QString& Name) const;
  // File name with extension, without the folder.
  QString PathToNameLong(const QString& Path) const;
  // File name without folder and extension.
  QString PathToNameShort(const QString& Path) const;
  // The text after the last "." of the path (the whole path when it has none).
  QString PathToNameExpand(const QString& Path) const;
  // Folder part of a path with its trailing separator; "" for a bare name.
  QString ToPath(const QString& FilePath) const;

  // The file `Name` of `Folder` (given with its trailing separator) as it is
  // on disk: the exact name, else one that differs only in case (sibling
  // files of a shapefile are found so); "" when there is none.
  QString ExistingFile(const QString& Folder, const QString& Name) const;

  // Creates every missing folder level of `Path`. A "/" is appended to the
  // caller's `Path` when it ends with no separator. On a failure the
  // system's error text is shown and the result is False; the levels made
  // before stay.
  bool CreateDir(QString& Path) const;
};

// The shared instance, created on first use.
VBFile& myVBFile();
