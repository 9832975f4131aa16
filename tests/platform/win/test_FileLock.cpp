// The advisory lock of a file: one holder at a time, in this process or
// another, with the holder's text for the others; it goes with the process
// that held it, however that ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/win/FileLock.h"
#include "tests/support/OtherUsers.h"
#include "tests/support/ReadOnlyPath.h"

using win::FileLock;

namespace {

struct LockFolder {
  QTemporaryDir dir;
  QString Path() const { return dir.path() + QStringLiteral("/.lock"); }
};

}  // namespace

TEST(FileLock, TwoHoldersInOneProcessConflictAndTheSecondReadsTheFirstsText) {
  LockFolder f;
  FileLock first, second;
  ASSERT_EQ(first.Take(f.Path(), "first holder"), FileLock::Result::Taken) << first.Error().toStdString();
  EXPECT_EQ(first.Take(f.Path(), "again"), FileLock::Result::Taken);
  EXPECT_EQ(second.Take(f.Path(), "second holder"), FileLock::Result::HeldElsewhere);
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.HolderText(), QByteArray("first holder"));

  // Let go: the file goes with it, and the next holder makes its own.
  first.Release();
  EXPECT_FALSE(QFile::exists(f.Path()));
  ASSERT_EQ(second.Take(f.Path(), "second holder"), FileLock::Result::Taken);
  EXPECT_EQ(FileLock().Take(f.Path(), "third"), FileLock::Result::HeldElsewhere);
  QFile file(f.Path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("second holder"));
}

// A holder in another process, killed: the lock is free at once.
TEST(FileLock, TheLockOfAKilledHolderIsFree) {
  LockFolder f;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    FileLock lock;
    const char ok = lock.Take(f.Path(), "child 1") == FileLock::Result::Taken ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    for (;;) pause();
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  FileLock mine;
  EXPECT_EQ(mine.Take(f.Path(), "parent"), FileLock::Result::HeldElsewhere);
  EXPECT_EQ(mine.HolderText(), QByteArray("child 1"));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(mine.Take(f.Path(), "parent"), FileLock::Result::Taken) << mine.Error().toStdString();
  close(ready[0]);
  close(ready[1]);
}

// One who may not write the lock file still learns that it is held, and by
// whom; it takes nothing.
TEST(FileLock, ALockFileThatCannotBeWrittenIsOnlyLookedAt) {
  LockFolder f;
  FileLock holder;
  ASSERT_EQ(holder.Take(f.Path(), "holder"), FileLock::Result::Taken);
  {
    ReadOnlyPath ro(f.Path());
    ASSERT_TRUE(ro.Made());
    FileLock other;
    EXPECT_EQ(other.Take(f.Path(), "other"), FileLock::Result::HeldElsewhere);
    EXPECT_EQ(other.HolderText(), QByteArray("holder"));
  }
  holder.Release();
  // A leftover nobody holds, not writable: not taken, and no claim that one is held.
  QFile left(f.Path());
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();
  ReadOnlyPath ro(f.Path());
  ASSERT_TRUE(ro.Made());
  FileLock other;
  EXPECT_EQ(other.Take(f.Path(), "other"), FileLock::Result::NotWritable);
}

// Two users of one group on a folder shared on purpose (2775): the lock file
// the first makes can be read by the second (who holds it) and taken by it
// once free. A lock file the second can neither read nor write (a holder's
// 0600 leftover) is never "no lock": it may be held.
TEST(FileLock, AnotherUserOfASharedFolderSeesTheHolderAndTakesTheLockOnceFree) {
  testing_support::OtherUsers users(2);
  ASSERT_TRUE(users.Made());
  LockFolder f;
  users.Share(f.dir.path());
  testing_support::HeldAs holder(users, 0, [&] {
    static FileLock lock;  // kept while the child waits
    return lock.Take(f.Path(), "first user") == FileLock::Result::Taken;
  });
  ASSERT_TRUE(holder.Held());
  struct stat st;
  ASSERT_EQ(stat(QFile::encodeName(f.Path()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0664));
  EXPECT_EQ(st.st_gid, users.Group());
  // 1: held elsewhere, its text read; 2: taken once the holder has gone.
  EXPECT_EQ(users.Run(1, [&] {
    FileLock other;
    return other.Take(f.Path(), "second user") == FileLock::Result::HeldElsewhere &&
                   other.HolderText() == QByteArray("first user")
               ? 0
               : 1;
  }), 0);
  holder.Release();
  ASSERT_TRUE(QFile::exists(f.Path())) << "a holder that died leaves its file";
  EXPECT_EQ(users.Run(1, [&] {
    FileLock other;
    if (other.Take(f.Path(), "second user") != FileLock::Result::Taken) return 1;
    FileLock third;
    return third.Take(f.Path(), "third") == FileLock::Result::HeldElsewhere ? 0 : 2;
  }), 0);

  // A leftover only its owner may read: it may be held, so it is not free.
  const QByteArray path = QFile::encodeName(f.Path());
  QFile(f.Path()).remove();
  ASSERT_EQ(users.Run(0, [&] {
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
    return fd >= 0 && ::fchmod(fd, 0600) == 0 ? 0 : 1;
  }), 0);
  EXPECT_EQ(users.Run(1, [&] {
    FileLock other;
    const FileLock::Result r = other.Take(f.Path(), "second user");
    return r == FileLock::Result::Unreadable && other.Owner() == long(users.Uid(0)) ? 0 : 1;
  }), 0);
  // One the second may read but not write, free: looked at, not taken.
  ::chmod(path.constData(), 0644);
  EXPECT_EQ(users.Run(1, [&] {
    return FileLock().Take(f.Path(), "second user") == FileLock::Result::NotWritable ? 0 : 1;
  }), 0);
}
