// The advisory lock of a file: one holder at a time, in this process or
// another, with the holder's text for the others; it goes with the process
// that held it, however that ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/win/FileLock.h"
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
  // A leftover nobody holds, not writable: no lock, and no claim that one is held.
  QFile left(f.Path());
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();
  ReadOnlyPath ro(f.Path());
  ASSERT_TRUE(ro.Made());
  FileLock other;
  EXPECT_EQ(other.Take(f.Path(), "other"), FileLock::Result::Failed);
}
