#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/vb/App.h"

#include "platform/win/SingleInstance.h"

using namespace win;

namespace {

QString Channel(const char* name) {
  return QStringLiteral("tarvokin-test-%1-%2")
      .arg(QLatin1String(name))
      .arg(QCoreApplication::applicationPid());
}

TEST(SingleInstance, ASecondStartAsksTheRunningCopyToQuit) {
  const QString channel = Channel("quit");
  auto running = std::make_unique<SingleInstance>(channel);
  ASSERT_TRUE(running->Claim());
  EXPECT_TRUE(running->IsRunningCopy());
  QSignalSpy quit(running.get(), &SingleInstance::QuitRequested);

  SingleInstance second(channel);
  EXPECT_FALSE(second.Claim());
  EXPECT_FALSE(second.IsRunningCopy());
  EXPECT_TRUE(AskRunningCopyToQuit(channel));
  EXPECT_TRUE(quit.wait(5000));
  EXPECT_EQ(quit.count(), 1);

  // Once the running copy has ended, the next start runs.
  running.reset();
  EXPECT_TRUE(second.Claim());
}

TEST(SingleInstance, NobodyToAsk) { EXPECT_FALSE(AskRunningCopyToQuit(Channel("nobody"), 500)); }

TEST(SingleInstance, OnlyTheQuitRequestCounts) {
  const QString channel = Channel("noise");
  SingleInstance running(channel);
  ASSERT_TRUE(running.Claim());
  QSignalSpy quit(&running, &SingleInstance::QuitRequested);

  QLocalSocket other;
  other.connectToServer(InstanceSocketPath(channel));
  ASSERT_TRUE(other.waitForConnected(2000));
  other.write("hello\n");
  ASSERT_TRUE(other.waitForBytesWritten(2000));
  other.disconnectFromServer();
  // Then a real request, through a connection of its own.
  EXPECT_TRUE(AskRunningCopyToQuit(channel));
  EXPECT_TRUE(quit.wait(5000));
  EXPECT_FALSE(quit.wait(300));
  EXPECT_EQ(quit.count(), 1);
}

// Two program folders of one user each run their own copy; two starts from
// one folder share the lock.
TEST(SingleInstance, OneCopyPerProgramFolder) {
  QTemporaryDir a, b;
  ASSERT_TRUE(a.isValid() && b.isValid());
  const QByteArray before = qgetenv("TARVOKIN_HOME");
  auto channelOf = [](const QString& home) {
    qputenv("TARVOKIN_HOME", home.toUtf8());
    vb::App::ResetPath();
    return InstanceChannel();
  };
  const QString inA = channelOf(a.path()), inB = channelOf(b.path());
  EXPECT_EQ(channelOf(a.path() + QStringLiteral("/")), inA);  // the folder, however written
  EXPECT_NE(inA, inB);
  EXPECT_LT(InstanceSocketPath(inA).size(), 100);  // within a local socket's path limit

  SingleInstance first(inA);
  ASSERT_TRUE(first.Claim());
  EXPECT_TRUE(SingleInstance(inB).Claim());
  EXPECT_FALSE(SingleInstance(inA).Claim());

  if (before.isEmpty())
    qunsetenv("TARVOKIN_HOME");
  else
    qputenv("TARVOKIN_HOME", before);
  vb::App::ResetPath();
}

}  // namespace
