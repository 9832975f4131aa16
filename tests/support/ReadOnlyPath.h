#pragma once
// Makes a file or a folder read-only for this process for the lifetime of the
// object, and puts it back in its destructor, so that the failure paths of
// writing, creating, renaming and deleting run in every test run.
//
// The write permission bits are always taken away. Root ignores them, so as
// root the inode is also made immutable (the flag `chattr +i` sets): root then
// can neither write the file nor rename or delete it, and cannot create,
// rename or delete entries of an immutable folder. When the flag cannot be
// set (no CAP_LINUX_IMMUTABLE, or a file system without it) the path is not
// read-only for this process: Made() then fails with the reason, and the test
// should ASSERT_TRUE(ro.Made()) rather than pass or skip silently.
//
//   ReadOnlyPath ro(dir.path());
//   ASSERT_TRUE(ro.Made());

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

class ReadOnlyPath {
 public:
  explicit ReadOnlyPath(const QString& path) : mPath(QFile::encodeName(path)) {
    struct stat st;
    if (stat(mPath.constData(), &st) != 0) {
      mError = Failure("stat");
      return;
    }
    mMode = st.st_mode & 07777;
    if (chmod(mPath.constData(), mMode & ~mode_t(0222)) != 0) {
      mError = Failure("chmod");
      return;
    }
    mModeChanged = true;
    if (geteuid() != 0) return;
    int flags = 0;
    if (!Flags(FS_IOC_GETFLAGS, &flags)) return;
    if (flags & FS_IMMUTABLE_FL) return;  // already immutable: not ours to clear
    flags |= FS_IMMUTABLE_FL;
    if (!Flags(FS_IOC_SETFLAGS, &flags)) return;
    mImmutable = true;
  }

  ~ReadOnlyPath() { Restore(); }

  ReadOnlyPath(const ReadOnlyPath&) = delete;
  ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

  // Success when the path is now read-only for this process; else why not.
  ::testing::AssertionResult Made() const {
    if (mError.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "cannot make " << mPath.constData() << " read-only"
           << (geteuid() == 0 ? " as root" : "") << ": " << mError;
  }

  // Puts the flag and the mode back now (the destructor does it otherwise).
  void Restore() {
    if (mImmutable) {
      int flags = 0;
      if (Flags(FS_IOC_GETFLAGS, &flags)) {
        flags &= ~FS_IMMUTABLE_FL;
        if (Flags(FS_IOC_SETFLAGS, &flags)) mImmutable = false;
      }
      if (mImmutable)
        ADD_FAILURE() << "cannot clear the immutable flag of " << mPath.constData() << ": "
                      << mError << " (clear it by hand: chattr -i)";
    }
    if (mModeChanged && !mImmutable && chmod(mPath.constData(), mMode) == 0) mModeChanged = false;
  }

 private:
  std::string Failure(const char* what) const {
    return std::string(what) + ": " + std::strerror(errno);
  }
  // FS_IOC_GETFLAGS / FS_IOC_SETFLAGS on the path; the kernel reads an int.
  bool Flags(unsigned long request, int* flags) {
    const int fd = open(mPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      mError = Failure("open");
      return false;
    }
    const bool ok = ioctl(fd, request, flags) == 0;
    if (!ok)
      mError = Failure(request == FS_IOC_GETFLAGS ? "FS_IOC_GETFLAGS" : "FS_IOC_SETFLAGS") +
               " (the immutable flag needs CAP_LINUX_IMMUTABLE and a file system that keeps it)";
    close(fd);
    return ok;
  }

  QByteArray mPath;
  mode_t mMode = 0;
  bool mModeChanged = false;
  bool mImmutable = false;
  std::string mError;
};
