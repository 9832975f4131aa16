/*
 * Decides which permission bits and group a file or folder should have, and applies them. For
 * takes them from what already stands at the path, or else derives them from the nearest existing
 * folder through NewIn; Give sets them on a descriptor or a path. Open and MakeFolders combine the
 * two for files being saved and folders being made. A group of gid_t(-1) means that the group is
 * left alone.
 */
#include "platform/vb/FileModes.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace vb::FileModes {

bool Shared(mode_t folderBits) { return (folderBits & (S_IWGRP | S_IWOTH)) != 0; }

Mode NewIn(mode_t folderBits, gid_t folderGroup, bool folder) {
  Mode m;
  m.bits = folder ? 0700 : 0600;
  // Under a folder that only its owner may write, such as 0755, new entries stay private. Under
  // 02775 a file gets 0664 and a folder 02775.
  if (!Shared(folderBits)) return m;
  m.group = folderGroup;
  // Read where the folder may be read, write where it may be written; a
  // folder also gets the search right with the read right.
  const mode_t read = folder ? (S_IRGRP | S_IXGRP) : S_IRGRP;
  if (folderBits & S_IRGRP) m.bits |= read;
  if (folderBits & S_IWGRP) m.bits |= S_IWGRP;
  // Shifting by three turns the group bits into the same bits for others: 050 becomes 05.
  if (folderBits & S_IROTH) m.bits |= read >> 3;
  if (folderBits & S_IWOTH) m.bits |= S_IWOTH;
  // A new folder keeps the set-group-id of its parent, as the system does.
  if (folder && (folderBits & S_ISGID)) m.bits |= S_ISGID;
  return m;
}

Mode For(const QString& target, bool folder) {
  const QString absolute = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
  struct stat st;
  // A symbolic link does not count as existing; its own bits say nothing useful, so the folder
  // rule applies.
  if (::lstat(QFile::encodeName(absolute).constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    Mode m;
    m.bits = st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO | (folder ? S_ISGID : 0));
    m.group = st.st_gid;
    return m;
  }
  // The nearest folder that exists, then the rule down each level to be made.
  QStringList levels;
  QString at = QFileInfo(absolute).path();
  while (::stat(QFile::encodeName(at).constData(), &st) != 0) {
    const QString up = QFileInfo(at).path();
    if (up == at) return NewIn(0700, gid_t(-1), folder);
    levels.prepend(at);
    at = up;
  }
  mode_t bits = st.st_mode;
  gid_t group = st.st_gid;
  // Levels run from the outermost inward, each one's computed bits serving as the parent of the
  // next, as if the folders had been made.
  for (int i = 0; i < levels.size(); ++i) {
    const Mode level = NewIn(bits, group, true);
    bits = level.bits;
    if (level.group != gid_t(-1)) group = level.group;
  }
  return NewIn(bits, group, folder);
}

bool Give(int fd, const Mode& mode) {
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  bool ok = true;
  // The group is changed before the bits, so new group rights are not first handed to the old
  // group. A failure here still lets the bits be tried, but the result is false.
  if (mode.group != gid_t(-1) && st.st_gid != mode.group && ::fchown(fd, uid_t(-1), mode.group) != 0) ok = false;
  if ((st.st_mode & 07777) != mode.bits && ::fchmod(fd, mode.bits) != 0) ok = false;
  return ok;
}

bool Give(const QString& path, const Mode& mode) {
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A file we may not read (a mode already given): by its path.
    const QByteArray name = QFile::encodeName(path);
    bool ok = mode.group == gid_t(-1) || ::lchown(name.constData(), uid_t(-1), mode.group) == 0;
    return ::chmod(name.constData(), mode.bits) == 0 && ok;
  }
  const bool ok = Give(fd, mode);
  ::close(fd);
  return ok;
}

bool GiveModeOf(const QString& target, const QString& written) {
  return Give(written, For(target, QFileInfo(written).isDir()));
}

bool Open(QSaveFile& file) {
  if (!file.open(QIODevice::WriteOnly)) return false;
  // QSaveFile writes to a temporary file until commit, so the mode is read from the target name
  // but set on the open handle. A failure to set it does not fail the open.
  Give(file.handle(), For(file.fileName()));
  return true;
}

bool MakeFolders(const QString& path) {
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QStringList missing;
  for (QString at = absolute; !QFileInfo(at).exists();) {
    missing.prepend(at);
    const QString up = QFileInfo(at).path();
    if (up == at) break;
    at = up;
  }
  for (const QString& level : missing) {
    // Must come before mkdir: afterwards For would find the new folder and return its provisional
    // 0700.
    const Mode mode = For(level, true);
    // EEXIST is accepted because another process may have made the folder meanwhile; the final
    // isDir test catches a plain file in its place.
    if (::mkdir(QFile::encodeName(level).constData(), 0700) != 0 && errno != EEXIST) return false;
    Give(level, mode);
  }
  return QFileInfo(absolute).isDir();
}

}  // namespace vb::FileModes
