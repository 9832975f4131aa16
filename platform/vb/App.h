#pragma once
// The program and its folder.
//
// The program folder is TARVOKIN_HOME when set; else the executable's folder
// when it holds Model/ and is writable (the build tree); else a per-user
// folder (~/.local/share/tarvokin). TARVOKIN_HOME and the per-user folder
// are seeded from the installed Model/ (and GoogleSymbolPng/) when they lack
// it; a folder created for them is made the user's alone (0700). Paths
// inside the program use "/".

#include <QString>
#include <functional>

namespace vb::App {

// The program folder, without a trailing "/".
QString Path();
// The installed copy of a folder shipped with the program ("/Earth"),
// read only, beside the executable or in ../share/tarvokin; "" when none.
QString ShippedFolder(const QString& folder);
// Forgets the folder found, so that the next Path() looks again (tests that
// change TARVOKIN_HOME).
void ResetPath();

// Files that hold secrets or the register (databases, settings with
// passwords) are kept from other local users: a file gets mode 0600, a
// folder 0700. False when `path` does not exist or cannot be changed.
bool MakePrivate(const QString& path);
// From this call on, every file and folder the process makes is the user's
// alone (umask 077: files 0600, folders 0700), whichever code makes it
// (our writers, GDAL, SQLite, Qt). Called once as the program starts.
void KeepNewFilesPrivate();
// Runs `start`, which starts another program, with the user's own umask
// (the one before KeepNewFilesPrivate), so that programs started from here
// make their files as the user's other programs do.
void WithUsersFileMask(const std::function<void()>& start);

// Copies `from` to a new file `to` that has mode 0600 from its creation;
// false (and no `to`) when `to` exists already or the copy fails.
bool CopyPrivate(const QString& from, const QString& to);

// The executable's name without extension ("tarvokin").
QString EXEName();
// The program's title, shown on message boxes ("Tarvokin").
QString Title();
// "major.minor.revision".
QString Version();
int Major();
int Minor();
int Revision();

}  // namespace vb::App
