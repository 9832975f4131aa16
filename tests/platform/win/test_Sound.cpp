/*
 * Checks how PlayWave starts a player, using a shell script named paplay that logs its arguments
 * and makes no sound. The fixture puts the script's folder at the front of PATH, and the log file
 * is the sign that the script ran. PATH belongs to the whole process, so it is restored after each
 * test.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/win/Sound.h"

using namespace win;

namespace {

// A player on PATH that writes down its arguments, one a line.
class WavePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    mPath = qgetenv("PATH");
    mLog = mDir.filePath(QStringLiteral("played.txt"));
    QFile player(mDir.filePath(QStringLiteral("paplay")));
    ASSERT_TRUE(player.open(QIODevice::WriteOnly));
    // The script writes to a .part file and renames it at the end, so once the log exists under
    // its own name it is complete.
    player.write(
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\n"
                       "mv '%1.part' '%1'\n")
            .arg(mLog)
            .toUtf8());
    player.close();
    player.setPermissions(player.permissions() | QFileDevice::ExeOwner);
    // First on PATH, before any real player.
    qputenv("PATH", mDir.path().toUtf8() + ':' + mPath);
  }
  void TearDown() override { qputenv("PATH", mPath); }

  // Waits up to five seconds for the log, as the player may still be running when PlayWave
  // returns. Without a log the result is empty.
  QByteArray Played() {
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(mLog) && t.elapsed() < 5000) QThread::msleep(10);
    QFile f(mLog);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir mDir;
  QByteArray mPath;
  QString mLog;
};

TEST_F(WavePlayerTest, TheFileIsHandedOverAsOneArgument) {
  const QString wave = mDir.filePath(QStringLiteral("启动 $(touch x); 'a'.wav"));
  QFile f(wave);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("RIFF");
  f.close();

  ASSERT_EQ(WavePlayer(), mDir.filePath(QStringLiteral("paplay")));
  EXPECT_TRUE(PlayWave(wave));
  // Split at its blanks, the name would give several lines in the log; one argument gives the
  // whole path and a single line end.
  EXPECT_EQ(QString::fromUtf8(Played()), wave + QLatin1Char('\n'));
  EXPECT_FALSE(QFile::exists(mDir.filePath(QStringLiteral("x"))));
}

TEST_F(WavePlayerTest, AMissingFilePlaysNothing) {
  EXPECT_FALSE(PlayWave(QStringLiteral("C:\\WINDOWS\\Media\\Windows XP 启动.wav")));
  EXPECT_FALSE(PlayWave(QString()));
  // Nothing signals that a player was not started, so a wrongly started one gets a moment to write
  // its log.
  QThread::msleep(100);
  EXPECT_FALSE(QFile::exists(mLog));
}

TEST_F(WavePlayerTest, NoPlayerPlaysNothing) {
  // PATH is replaced, not extended, by a folder that does not exist, so neither the script nor an
  // installed player can be found. The wave file does exist, which leaves the missing player as
  // the reason for the refusal.
  qputenv("PATH", mDir.filePath(QStringLiteral("empty")).toUtf8());
  const QString wave = mDir.filePath(QStringLiteral("a.wav"));
  QFile f(wave);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_EQ(WavePlayer(), QString());
  EXPECT_FALSE(PlayWave(wave));
}

}  // namespace
