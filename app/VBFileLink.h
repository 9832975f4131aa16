#pragma once
// The project file type: makes files of an extension ("fpd") open with the
// program from the desktop, tells whether that is in place, removes it, and
// finds the project named on the command line.
//
// On this desktop a file type is a MIME type declared for the user
// ($XDG_DATA_HOME/mime/packages/QOVANTREL.<ext>.xml, glob "*.<ext>") and a
// desktop entry that opens it ($XDG_DATA_HOME/applications/
// QOVANTREL.<ext>.desktop, Exec the program path with the file's path);
// XDG_DATA_HOME defaults to ~/.local/share. When TARVOKIN_HOME chose the
// program folder, the open command carries it (env TARVOKIN_HOME=…), so the
// program started from the desktop works on the same folder. The desktop's caches are brought
// up to date with update-mime-database and update-desktop-database when they
// are installed. Nothing here reports an error: a file that cannot be
// written is skipped and the next start writes it again.
//
// The command line is the program's arguments after its own path, joined by
// tabs and cut again at tabs: an argument with blanks stays one argument.

#include <QString>
#include <QStringList>

class VBFileLink {
 public:
  // The type's name for an extension: "QOVANTREL." and the extension.
  static QString TypeName(const QString& extension);
  // The MIME type of the extension (application/x-qovantrel-<ext>).
  static QString MimeType(const QString& extension);
  // $XDG_DATA_HOME, else ~/.local/share.
  static QString DataHome();
  static QString MimePackagePath(const QString& extension);
  static QString DesktopEntryPath(const QString& extension);

  // Removes the earlier registration, then declares the type and its opening
  // program (`programPath`; the icon is `iconPath`, the program path when
  // empty).
  void Link(const QString& extension, const QString& programPath, const QString& iconPath) const;
  // True when the declaration of files "*.<extension>" names this program's
  // MIME type (letter case and surrounding blanks aside) and its desktop
  // entry exists; false for a missing or unreadable declaration.
  bool State(const QString& extension) const;
  // Sets the key `valueName` of the type's desktop entry to the command that
  // opens a file with `programPath`; an empty name sets the open command
  // (Exec) itself. The entry is made when it is missing.
  void AddLink(const QString& valueName, const QString& extension, const QString& programPath) const;
  // Removes the declaration and the desktop entry.
  void DisLink(const QString& extension) const;
  // Tells the desktop about the new type at once (its caches rebuilt); ends
  // no process.
  void RunAgainExploer2() const;

  // The arguments after the program's path (set by the program at start).
  static void SetCommandLine(const QStringList& arguments);
  static QString CommandLine();
  // The command line cut at tabs (a run of tabs is one separator) into at
  // most `maximum` arguments.
  QStringList CommandArguments(int maximum = 10) const;
  // The first argument that names an existing file (hidden ones too),
  // unchanged; "" when none does.
  QString GetFilePath() const;
};
