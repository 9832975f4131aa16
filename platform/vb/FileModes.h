#pragma once
// The one rule for the mode of every file and folder the program writes.
//
// A file or folder is the user's alone (0600, folders 0700), except in a
// folder shared on purpose, one that its group or others may write: there a
// new one takes the folder's group, and the group and others may read it
// where they may read the folder and write it where they may write the
// folder (a folder 2775 gives files 0664 and folders 0775). A file written
// in place of another keeps that one's mode and group, wherever it lies.
//
// Files are written under a private name first (umask 077) and given their
// mode before they are put in place:
//
//   const vb::FileModes::Mode mode = vb::FileModes::For(target);
//   ... write temp ...; vb::FileModes::Give(tempFd, mode); rename(temp, target)

#include <QString>
#include <sys/types.h>

class QSaveFile;

namespace vb::FileModes {

struct Mode {
  mode_t bits = 0600;
  gid_t group = gid_t(-1);  // -1: the group the file got when it was made
};

// Whether a folder of this mode is shared on purpose (group or others may write).
bool Shared(mode_t folderBits);
// The mode of a new file (or folder) in a folder of mode `folderBits` and
// group `folderGroup`.
Mode NewIn(mode_t folderBits, gid_t folderGroup, bool folder = false);
// The mode that whatever is written at `target` is to have: that of the file
// there now, else that of a new one in its folder (the nearest folder that
// exists, for a path whose folders are yet to be made).
Mode For(const QString& target, bool folder = false);

// Gives `mode` to an open file or to the file or folder at `path` (a link is
// not followed). False when the mode cannot be given (the group may be one
// the user is not in: the mode is given all the same).
bool Give(int fd, const Mode& mode);
bool Give(const QString& path, const Mode& mode);
// Gives `written` the mode that `target` is to have (For(target)); for a
// file just written in place of nothing, `written` == `target`.
bool GiveModeOf(const QString& target, const QString& written);
// Opens `file` for writing and gives what it writes the mode its target is
// to have; false when it cannot be opened.
bool Open(QSaveFile& file);
// Makes the folder `path` with every missing level, each new one with the
// rule's mode; true when it exists afterwards.
bool MakeFolders(const QString& path);

}  // namespace vb::FileModes
