#include "platform/win/FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

namespace win {

namespace {

struct flock WholeFile(short type) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end, however long the file grows
  fl.l_pid = 0;  // required by open-file-description locks
  return fl;
}

QByteArray ReadSome(int fd) {
  char buffer[4096];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  return n > 0 ? QByteArray(buffer, int(n)) : QByteArray();
}

bool SameFile(int fd, const QByteArray& path) {
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

QString Reason(const char* what) {
  return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// The lock file's mode: whoever may look into the folder may read it, whoever
// may write the folder may write it; its group is the folder's.
void GiveLockMode(int fd, const QByteArray& name) {
  const int slash = name.lastIndexOf('/');
  const QByteArray folder = slash > 0 ? name.left(slash) : QByteArray(slash == 0 ? "/" : ".");
  struct stat dir, own;
  if (::stat(folder.constData(), &dir) != 0 || ::fstat(fd, &own) != 0 || own.st_uid != ::geteuid()) return;
  mode_t bits = S_IRUSR | S_IWUSR;
  if (dir.st_mode & S_IRGRP) bits |= S_IRGRP;
  if (dir.st_mode & S_IWGRP) bits |= S_IWGRP;
  if (dir.st_mode & S_IROTH) bits |= S_IROTH;
  if (dir.st_mode & S_IWOTH) bits |= S_IWOTH;
  // A group the user is not in is refused: the file keeps its own.
  if (own.st_gid != dir.st_gid && ::fchown(fd, uid_t(-1), dir.st_gid) != 0) bits &= ~mode_t(S_IRWXG);
  if ((own.st_mode & 07777) != bits) ::fchmod(fd, bits);
}

}  // namespace

FileLock::~FileLock() { Release(); }

FileLock::Result FileLock::Take(const QString& path, const QByteArray& text) {
  if (Held() && path == mPath) return Result::Taken;
  Release();
  mHolderText.clear();
  mError.clear();
  mOwner = -1;
  const QByteArray name = QFile::encodeName(path);
  // A holder that lets go removes the file: a lock won on a file no longer at
  // the path holds nothing, and the next try opens the one there now.
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat found;
    mOwner = ::lstat(name.constData(), &found) == 0 ? long(found.st_uid) : -1;
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno != EACCES && errno != EPERM && errno != EROFS) {
        mError = Reason("open");
        return Result::Failed;
      }
      // Not ours to write: only say whether someone holds it.
      const int look = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (look < 0) {
        const int e = errno;
        mError = Reason("open");
        // No file, and none can be made; or one that cannot even be read,
        // whose holder may be at work.
        if (e == ENOENT) return Result::NotWritable;
        return e == EACCES || e == EPERM ? Result::Unreadable : Result::Failed;
      }
      struct flock fl = WholeFile(F_WRLCK);
      const bool asked = ::fcntl(look, F_OFD_GETLK, &fl) == 0;
      const bool held = asked && fl.l_type != F_UNLCK;
      if (held) mHolderText = ReadSome(look);
      if (!asked) mError = Reason("fcntl");
      ::close(look);
      if (held) return Result::HeldElsewhere;
      if (!asked) return Result::Failed;
      mError = QStringLiteral("the lock file cannot be written");
      return Result::NotWritable;
    }
    struct flock fl = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
      const int e = errno;
      if (e == EAGAIN || e == EACCES) {
        mHolderText = ReadSome(fd);
        ::close(fd);
        return Result::HeldElsewhere;
      }
      errno = e;
      mError = Reason("fcntl");
      ::close(fd);
      return Result::Failed;
    }
    if (!SameFile(fd, name)) {
      ::close(fd);
      continue;
    }
    GiveLockMode(fd, name);
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), size_t(text.size()), 0) != text.size())
      mError = Reason("write");  // held all the same; only its text is missing
    ::fsync(fd);
    mFd = fd;
    mPath = path;
    return Result::Taken;
  }
  mError = QStringLiteral("the lock file keeps being replaced");
  return Result::Failed;
}

void FileLock::Release() {
  if (mFd < 0) return;
  // Removed while still held, so that nobody takes a lock on it meanwhile
  // and keeps it for a file that is gone.
  const QByteArray name = QFile::encodeName(mPath);
  if (SameFile(mFd, name)) ::unlink(name.constData());
  ::close(mFd);
  mFd = -1;
  mPath.clear();
}

}  // namespace win
