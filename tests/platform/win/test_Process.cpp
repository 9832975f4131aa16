/*
 * Checks splitting a command line, starting programs, listing processes and ending those this
 * program started. The process tests run real children, so they poll with a time limit instead of
 * expecting a change at once. Children started around the tested functions are recorded by the
 * fixture and killed in its teardown.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>

#include "platform/vb/App.h"
#include "platform/win/Process.h"

using namespace win;

namespace {

// The name is compared with its letter case, and the first entry with this pid decides.
bool Listed(qint64 pid, const QString& name) {
  for (const ProcessEntry& p : ProcessList())
    if (p.pid == pid) return p.exeName == name;
  return false;
}

// Polls every 10 ms for up to 5 s, then asks once more, so the result is the state after the wait.
bool EndsSoon(qint64 pid) {
  QElapsedTimer t;
  t.start();
  while (IsRunning(pid) && t.elapsed() < 5000) QThread::msleep(10);
  return !IsRunning(pid);
}

// Runs of blanks separate once and the grouping quotes are dropped. Shell characters have no
// meaning: $(rm, | and the rest come out as plain arguments.
TEST(CommandLine, SplitsAtBlanksWithQuotesGrouping) {
  struct Case {
    const char* line;
    QStringList args;
  } cases[] = {
      {"notepad.exe", {"notepad.exe"}},
      {"  prog  a   b ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" /s", {"C:\\Program Files\\x.exe", "/s"}},
      {"prog \"a;b\" $(rm -rf x) | more", {"prog", "a;b", "$(rm", "-rf", "x)", "|", "more"}},
      {"", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.line)), c.args) << c.line;
}

// A copy of `sleep` under a name of mixed case that no other process has.
class StartedProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    // The remainder keeps the name to 11 characters at most: pid 1234567 gives TvkNap34567.
    mName = QStringLiteral("TvkNap%1").arg(QCoreApplication::applicationPid() % 100000);
    mPath = mDir.filePath(mName);
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    ASSERT_TRUE(QFile::copy(sleep, mPath));
  }
  void TearDown() override {
    for (qint64 pid : mOthers) ::kill(pid_t(pid), SIGKILL);
  }

  QTemporaryDir mDir;
  QString mName, mPath;
  QList<qint64> mOthers;
};

TEST_F(StartedProcesses, OnlyThoseThisProgramStartedAreEnded) {
  // The quotes keep the path one argument even if the temporary folder has a blank in its name.
  const qint64 mine = StartCommand(QStringLiteral("\"%1\" 30").arg(mPath));
  ASSERT_GT(mine, 0);
  qint64 other = 0;  // the same program, started by someone else
  ASSERT_TRUE(QProcess::startDetached(mPath, {QStringLiteral("30")}, QString(), &other));
  mOthers << other;

  // A new child may not show under its own name until it has executed the program, so wait for
  // both names before ending anything by name.
  QElapsedTimer t;
  t.start();
  while (!(Listed(mine, mName) && Listed(other, mName)) && t.elapsed() < 5000) QThread::msleep(10);
  ASSERT_TRUE(Listed(mine, mName));
  ASSERT_TRUE(Listed(other, mName));

  EXPECT_EQ(EndStartedProcesses(QStringLiteral("sleep")), 0);  // another name
  // Two processes have this name, but the count is 1: the one started through QProcess is not
  // counted, and letter case is ignored.
  EXPECT_EQ(EndStartedProcesses(mName.toUpper()), 1);
  EXPECT_TRUE(EndsSoon(mine));
  EXPECT_TRUE(IsRunning(other));
  EXPECT_EQ(EndStartedProcesses(mName), 0);  // nothing left of its own
}

TEST_F(StartedProcesses, AProgramThatCannotStartGivesNoProcess) {
  EXPECT_EQ(StartCommand(QString()), 0);
  EXPECT_EQ(StartCommand(mDir.filePath(QStringLiteral("no-such-program"))), 0);
  EXPECT_EQ(StartProgram(mDir.path()), 0);  // a folder
}

// The program makes its own files private (umask 077); a program it starts
// makes its files as the user's other programs do, with the user's umask.
TEST(ProgramsStartedHere, HaveTheUsersUmask) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The umask belongs to the whole process, so the old one is saved for restoring. Setting 022
  // first gives the child a known mask to be expected below.
  const mode_t before = ::umask(022);
  vb::App::KeepNewFilesPrivate();
  const QString out = dir.filePath(QStringLiteral("mask"));
  const qint64 pid = StartProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("umask > '%1'").arg(out)});
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(EndsSoon(pid));
  // umask() can be read only by setting it: this one call restores the old mask and returns the
  // private one.
  const mode_t own = ::umask(before);
  EXPECT_EQ(own, mode_t(077));
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll().trimmed(), "0022");
}

TEST(ProcessList, ListsThisProcess) {
  const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  EXPECT_TRUE(Listed(QCoreApplication::applicationPid(), self));
}

}  // namespace
