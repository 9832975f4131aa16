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

}  // namespace

FileLock::~FileLock() { Release(); }

FileLock::Result FileLock::Take(const QString& path, const QByteArray& text) {
  if (Held() && path == mPath) return Result::Taken;
  Release();
  mHolderText.clear();
  mError.clear();
  const QByteArray name = QFile::encodeName(path);
  // A holder that lets go removes the file: a lock won on a file no longer at
  // the path holds nothing, and the next try opens the one there now.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      if (errno != EACCES && errno != EPERM && errno != EROFS) {
        mError = Reason("open");
        return Result::Failed;
      }
      // Not ours to write: only say whether someone holds it.
      const int look = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (look < 0) {
        mError = Reason("open");
        return Result::Failed;
      }
      struct flock fl = WholeFile(F_WRLCK);
      const bool held = ::fcntl(look, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
      if (held) mHolderText = ReadSome(look);
      ::close(look);
      if (held) return Result::HeldElsewhere;
      mError = QStringLiteral("the lock file cannot be written");
      return Result::Failed;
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
