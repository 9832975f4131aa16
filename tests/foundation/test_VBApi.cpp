/*
 * Checks the record ids, machine information, stop watch and system services behind VBApi,
 * VBComPuter and CStopWatch. Where the outcome would depend on the machine, the tests put in their
 * own source: a clock or tick function, a registry file, a desktop handler or an instance channel.
 * The last three are set through free functions and outlive a test's objects, so the tests set
 * them back at the end. Others work on the real system, starting processes, opening sockets and
 * waiting on timers, and therefore poll or wait with a time limit.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <random>

#include "foundation/CStopWatch.h"
#include "foundation/VBApi.h"
#include "foundation/VBComPuter.h"
#include "platform/vb/App.h"
#include "platform/win/Installation.h"
#include "platform/win/Network.h"
#include "platform/win/Process.h"
#include "platform/win/Shell.h"
#include "platform/win/SingleInstance.h"
#include "tests/support/ScriptedResponder.h"

namespace {

// Turns a local date and time into milliseconds since 1970. Because the ids carry local time as
// well, the expected digits are the same in whichever time zone the tests run.
qint64 LocalMs(int y, int mo, int d, int h, int mi, int s, int ms) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toMSecsSinceEpoch();
}

// The time stamp part of an id (the 17 digits before the random part).
QString StampOf(const QString& id) { return id.mid(id.size() - 30, 17); }

// --- record ids -------------------------------------------------------------

TEST(SoleID, IsSerialDigitsStampAndThirteenRandomCharacters) {
  VBApi api;
  // The serial is read through the same call an id's prefix is compared with, so the test needs no
  // fixed number for the machine.
  const QString serial =
      VBApi::SerialText(VBComPuter().GetHardDiskInfo_logic(QStringLiteral("C:\\")));
  static const QRegularExpression form(QStringLiteral("^[0-9]{1,10}[0-9]{17}[0-9A-Z]{13}$"));
  // Only a lower bound, with a millisecond of slack, is checked. Ids made faster than one per
  // millisecond take stamps ahead of the clock, so an upper bound taken from the clock could fail.
  const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
  for (int i = 0; i < 50; ++i) {
    const QString id = api.SoleID();
    EXPECT_TRUE(form.match(id).hasMatch()) << id.toStdString();
    // The shortest id has a one-digit serial, 1 + 17 + 13 = 31 characters; the longest has ten
    // digits, giving 40.
    EXPECT_GE(id.size(), 31);
    EXPECT_LE(id.size(), 40);
    EXPECT_TRUE(id.startsWith(serial)) << id.toStdString();
    // With the prefix check this fixes where the serial ends. The pattern alone cannot tell, since
    // serial and stamp are both digits.
    EXPECT_EQ(id.size(), serial.size() + 30);
    const QDateTime stamp = QDateTime::fromString(StampOf(id), QStringLiteral("yyyyMMddHHmmsszzz"));
    ASSERT_TRUE(stamp.isValid()) << id.toStdString();
    EXPECT_GE(stamp, before);
  }
}

// The 32 bits are read as a signed number and the minus sign is dropped: 0xFFFFFFFE is -2 and
// gives "2", 0xC0FFEE00 is -1056969216. The edge is 0x80000000, whose magnitude 2147483648 does
// not fit a signed 32-bit integer, so negating it in that type would overflow.
TEST(SoleID, SerialDigitsAreTheSerialWithoutItsSign) {
  struct Case {
    quint32 serial;
    const char* digits;
  } cases[] = {
      {0xFFFFFFFEu, "2"},
      {0xABCDu, "43981"},
      {0x80000000u, "2147483648"},
      {0xC0FFEE00u, "1056969216"},
      {0xFFFFFFFFu, "1"},
      {0x7FFFFFFFu, "2147483647"},
      {0u, "0"},
      {0x12345678u, "305419896"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VBApi::SerialText(qint32(c.serial)).toStdString(), c.digits) << std::hex << c.serial;
}

TEST(SoleID, SixIdsInARowHaveStrictlyIncreasingStamps) {
  VBApi api;
  QStringList stamps;
  for (int i = 0; i < 6; ++i) stamps << StampOf(api.SoleID());
  // Stamps have a fixed width of 17 digits, so comparing them as text is comparing them as times.
  for (int i = 1; i < 6; ++i) EXPECT_LT(stamps[i - 1], stamps[i]) << i;

  // Within one millisecond of the clock they are one millisecond apart.
  VBApi fast;
  // The clock stands still at ...006, so the first id takes that value and the next five count up
  // from it to ...011.
  fast.SetClock([] { return LocalMs(2026, 1, 2, 3, 4, 5, 6); });
  QStringList frozen;
  for (int i = 0; i < 6; ++i) frozen << StampOf(fast.SoleID());
  EXPECT_EQ(frozen, (QStringList{"20260102030405006", "20260102030405007", "20260102030405008",
                                 "20260102030405009", "20260102030405010", "20260102030405011"}));
}

TEST(SoleID, StaysUniqueAndIncreasingWhenTheClockGoesBack) {
  VBApi api;
  qint64 now = LocalMs(2026, 3, 1, 23, 59, 59, 998);
  // Captured by reference: changing now below moves the clock that the api reads.
  api.SetClock([&] { return now; });
  QStringList ids;
  for (int i = 0; i < 3; ++i) ids << api.SoleID();  // ...998, ...999, next day 000
  // The clock now reads 22:59:59.998, behind the last stamp 00:00:00.000 of the next day. The
  // following ids ignore it and continue from that stamp with 001, 002 and 003.
  now -= 3600 * 1000;                               // set back an hour
  for (int i = 0; i < 3; ++i) ids << api.SoleID();
  now += 2 * 3600 * 1000;  // the clock passes the ids again: they follow it
  // Now 00:59:59.998 on 2 March, later than the last stamp, so the id takes the clock's own time
  // again.
  ids << api.SoleID();

  QStringList stamps;
  for (const QString& id : ids) stamps << StampOf(id);
  EXPECT_EQ(stamps, (QStringList{"20260301235959998", "20260301235959999", "20260302000000000",
                                 "20260302000000001", "20260302000000002", "20260302000000003",
                                 "20260302005959998"}));
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

TEST(SoleID, StampsAreTheLocalTime) {
  // Dates the digit arithmetic could get wrong, and a spread of others.
  QList<qint64> instants = {
      LocalMs(2024, 2, 29, 23, 59, 59, 999),  LocalMs(2000, 3, 1, 0, 0, 0, 0),
      LocalMs(1999, 12, 31, 23, 59, 59, 999), LocalMs(2100, 2, 28, 12, 0, 0, 1),
      LocalMs(2100, 3, 1, 0, 0, 0, 0),        LocalMs(1970, 1, 1, 8, 0, 0, 0)};
  // A fixed seed gives the same instants on each run, so a failure can be repeated.
  std::mt19937_64 random(42);
  for (int i = 0; i < 500; ++i) instants << qint64(random() % 4102444800000ull);  // 1970 to 2100
  for (qint64 t : instants) {
    // A new instance for each instant, because the list is not in time order. One that had already
    // stamped 2024 would answer the year 2000 with its last stamp plus a millisecond.
    VBApi api;
    api.SetClock([t] { return t; });
    const QString expected =
        QDateTime::fromMSecsSinceEpoch(t).toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    EXPECT_EQ(api.Now_Millisecond(), expected) << t;
    EXPECT_EQ(StampOf(api.SoleID()), expected) << t;
  }
}

// 2000 ids give 26000 random characters, about 720 for each of the 36, so a character that is
// missing here is one the generator cannot produce. No random part may occur twice.
TEST(SoleID, RandomPartUsesAllThirtySixCharacters) {
  VBApi api;
  QSet<QChar> seen;
  QSet<QString> parts;
  for (int i = 0; i < 2000; ++i) {
    const QString id = api.SoleID();
    for (QChar c : id.right(13)) seen.insert(c);
    parts.insert(id.right(13));
  }
  EXPECT_EQ(seen.size(), 36);
  EXPECT_EQ(parts.size(), 2000);
}

// The last stamp is kept in the instance, so increasing ids depend on callers sharing one object.
// Two calls within the same millisecond would otherwise be able to give equal stamps.
TEST(SoleID, TheSharedInstanceKeepsTheLastStamp) {
  EXPECT_EQ(&myVBApi(), &myVBApi());
  const QString a = StampOf(myVBApi().SoleID());
  const QString b = StampOf(myVBApi().SoleID());
  EXPECT_LT(a, b);
}

TEST(NowMillisecond, IsTheLocalTimeToTheMillisecond) {
  VBApi api;
  api.SetClock([] { return LocalMs(2026, 1, 2, 3, 4, 5, 6); });
  EXPECT_EQ(api.Now_Millisecond(), QStringLiteral("20260102030405006"));
  // Reading the time makes no id: the next id has the same stamp.
  EXPECT_EQ(StampOf(api.SoleID()), QStringLiteral("20260102030405006"));
  // Also after an id was made the plain time follows the clock and not the last stamp.
  EXPECT_EQ(api.Now_Millisecond(), QStringLiteral("20260102030405006"));
}

// --- machine information ------------------------------------------------------

TEST(VBComPuter, OnlyDriveCHasASerial) {
  VBComPuter pc;
  // The number is unsigned at its source and handed out as signed, so one with the top bit set
  // appears negative here.
  const qint32 number = qint32(win::InstallationNumber());
  // Letter case and the direction of the slash do not matter, but the root must be complete: "C:"
  // without a slash and a folder on C both give 0, as another drive does.
  for (const char* root : {"C:\\", "c:\\", "C:/"})
    EXPECT_EQ(pc.GetHardDiskInfo_logic(QString::fromLatin1(root)), number) << root;
  for (const char* root : {"D:\\", "C:", "", "C:\\Windows"})
    EXPECT_EQ(pc.GetHardDiskInfo_logic(QString::fromLatin1(root)), 0) << root;
}

TEST(VBComPuter, AddressesAreChosenFromTheAdapters) {
  auto adapter = [](const char* mac, QStringList ipv4, bool enabled) {
    win::Adapter a;
    a.mac = QString::fromLatin1(mac);
    a.ipv4 = std::move(ipv4);
    a.ipEnabled = enabled;
    return a;
  };
  const QList<win::Adapter> adapters = {
      adapter("00-00-00-00-00-01", {"10.0.0.1"}, false),  // down
      adapter("00-00-00-00-00-02", {}, true),             // IPv6 only
      adapter("00-00-00-00-00-03", {"0.0.0.0", "192.0.2.7", "192.0.2.8"}, true),
      adapter("00-00-00-00-00-04", {"198.51.100.1"}, true),
  };
  QString ip;
  EXPECT_EQ(VBComPuter::AdapterWithIP(adapters, &ip), 2);
  EXPECT_EQ(ip, QStringLiteral("192.0.2.7"));
  // Here the enabled flag is enough, so the adapter without an IPv4 address is chosen. When no
  // adapter fits, both searches give -1.
  EXPECT_EQ(VBComPuter::FirstIPEnabled(adapters), 1);
  EXPECT_EQ(VBComPuter::AdapterWithIP({adapters[0], adapters[1]}, &ip), -1);
  EXPECT_EQ(VBComPuter::FirstIPEnabled({adapters[0]}), -1);

  // The last entry, "::1", is not IPv4, so the one before it is the answer.
  EXPECT_EQ(VBComPuter::LastIPv4({QHostAddress(QStringLiteral("192.0.2.1")),
                                  QHostAddress(QStringLiteral("192.0.2.2")),
                                  QHostAddress(QStringLiteral("::1"))}),
            QStringLiteral("192.0.2.2"));
  EXPECT_EQ(VBComPuter::LastIPv4({}), QString());
}

// Runs RunSysInfo against a registry kept in a file of the temporary folder, so the entries of a
// test are the ones it sets itself. TearDown ends the redirection while that folder still exists.
class RunSysInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    win::RegUseStoreFile(mDir.filePath(QStringLiteral("Registry.json")));
  }
  void TearDown() override { win::RegUseStoreFile(QString()); }

  void Set(const QString& key, const QString& name, const QString& value) {
    // The last argument is the size in bytes: two for each UTF-16 unit and two for the terminator,
    // so a value of 10 characters gives 22. A failed assertion leaves this helper only; the test
    // goes on.
    ASSERT_TRUE(myVBRegOper().UpdateKey(win::HKEY_LOCAL_MACHINE, key, name, 1, value,
                                        int(value.size()) * 2 + 2));
  }

  QTemporaryDir mDir;
};

// Three states lead to the same message: no entries, a folder that lacks the program, and an entry
// naming a file that does not exist. The entries add up, so the folder entry is still set in the
// last step.
TEST_F(RunSysInfoTest, WithoutTheProgramSaysSo) {
  const QString unavailable = QStringLiteral("系统信息不可用！");
  {
    testing_support::ScriptedResponder r;
    r.Msg(vb::vbOK, unavailable);
    VBComPuter().RunSysInfo();
    ASSERT_EQ(r.Prompts().size(), 1u);
    EXPECT_EQ(r.Prompts()[0].title, vb::App::Title());
    EXPECT_EQ(r.Prompts()[0].buttons, vb::vbOKOnly);
  }
  // A folder without the program, then a program that cannot start.
  Set(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"),
      mDir.path());
  {
    testing_support::ScriptedResponder r;
    r.Msg(vb::vbOK, unavailable);
    VBComPuter().RunSysInfo();
  }
  Set(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
      mDir.filePath(QStringLiteral("missing.exe")));
  {
    testing_support::ScriptedResponder r;
    r.Msg(vb::vbOK, unavailable);
    VBComPuter().RunSysInfo();
  }
}

TEST_F(RunSysInfoTest, StartsTheProgramInTheInformationFolder) {
  const QString program = mDir.filePath(QStringLiteral("MSINFO32.EXE"));
  const QString ran = mDir.filePath(QStringLiteral("ran"));
  QFile f(program);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral("#!/bin/sh\n: > '%1'\n").arg(ran).toUtf8());
  // Closed before it is started: the text must be on disk, and Linux can refuse to execute a file
  // that is still open for writing.
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
  Set(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"),
      mDir.path());

  VBComPuter().RunSysInfo();  // no box: none is scripted
  // The program runs in a process of its own and may make its mark after the call has returned, so
  // the file is awaited for up to five seconds.
  QElapsedTimer t;
  t.start();
  while (!QFile::exists(ran) && t.elapsed() < 5000) QThread::msleep(10);
  EXPECT_TRUE(QFile::exists(ran));
}

// --- stop watch ---------------------------------------------------------------

TEST(CStopWatch, ElapsedStaysRightAcrossTheTopBitAndTheWrap) {
  // Elapsed time is a difference of unsigned 32-bit ticks, which stays right when the counter
  // wraps: 0x00000010 - 0xFFFFFFF0 is 0x20 modulo 2^32. A signed comparison or a wider type would
  // break these cases.
  struct Case {
    quint32 start, later, elapsed;
  } cases[] = {
      {1000, 1250, 250},
      {0x7FFFFFF0u, 0x80000010u, 0x20},  // passing 2^31
      {0xFFFFFFF0u, 0x00000010u, 0x20},  // wrapping at 2^32
  };
  for (const Case& c : cases) {
    quint32 tick = c.start;
    // Construction already takes the start tick, so Elapsed works without a Reset.
    CStopWatch watch([&] { return tick; });
    tick = c.later;
    EXPECT_EQ(watch.Elapsed(), c.elapsed) << std::hex << c.start;
    // Reset makes the current tick the new start; the seven ticks added next are then the whole
    // elapsed time.
    watch.Reset();
    tick += 7;
    EXPECT_EQ(watch.Elapsed(), 7u);
  }
  CStopWatch system;
  EXPECT_LT(system.Elapsed(), 1000u);
  EXPECT_EQ(system.MinimumResolution(), 1);
  EXPECT_EQ(system.MaximumResolution(), 1000000);
}

// --- system services ------------------------------------------------------------

TEST(Ping, OnlyADottedAddressIsTried) {
  // Refused are names, too few or too many parts, a part above 255, IPv6, and the well-formed
  // broadcast address 255.255.255.255. These checks come before the skip, so they also run where
  // no ICMP socket can be had.
  VBApi api;
  for (const char* text :
       {"localhost", "vm", "", "255.255.255.255", "1.2.3", "127.0.0.1.5", "127.0.0.256", "::1"})
    EXPECT_FALSE(api.Ping(QString::fromLatin1(text))) << text;
  if (!win::IcmpAvailable()) GTEST_SKIP() << "no ICMP socket for this user";
  EXPECT_TRUE(api.Ping(QStringLiteral("127.0.0.1")));
}

// A copy of `sleep` named like the globe client, in mixed case.
class ProcessRules : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    // The process number keeps test runs side by side from counting each other's processes:
    // 1234567 gives TvkEarth34567.exe.
    mName = QStringLiteral("TvkEarth%1.exe").arg(QCoreApplication::applicationPid() % 100000);
    mPath = mDir.filePath(mName);
    // QFile::copy takes the permissions along, so the copy can be executed.
    ASSERT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), mPath));
  }
  // Ends whatever still carries the name, also when a test stopped halfway.
  void TearDown() override {
    for (qint64 pid : Pids()) ::kill(pid_t(pid), SIGKILL);
  }

  // Reads the process list anew on each call and compares names with their case.
  QList<qint64> Pids() const {
    QList<qint64> pids;
    for (const win::ProcessEntry& p : win::ProcessList())
      if (p.exeName == mName) pids << p.pid;
    return pids;
  }

  // Waits for exactly n processes, for at most five seconds, because a start or an end takes a
  // moment to show in the list.
  bool WaitForCount(int n) const {
    QElapsedTimer t;
    t.start();
    while (Pids().size() != n && t.elapsed() < 5000) QThread::msleep(10);
    return Pids().size() == n;
  }

  QTemporaryDir mDir;
  QString mName, mPath;
};

TEST_F(ProcessRules, KillIgnoresCaseCheckDoesNot) {
  VBApi api;
  api.RunProcess(QStringLiteral("\"%1\" 30").arg(mPath), 1);
  qint64 foreign = 0;  // the same program, not started by this program
  ASSERT_TRUE(QProcess::startDetached(mPath, {QStringLiteral("30")}, QString(), &foreign));
  // Both must be listed before the checks, or the later wait for one process could be met too
  // early.
  ASSERT_TRUE(WaitForCount(2));

  EXPECT_TRUE(api.CheckProcess(mName));
  // CheckProcess wants the exact name: neither another case nor the name without its ".exe" is
  // found.
  EXPECT_FALSE(api.CheckProcess(mName.toUpper()));
  EXPECT_FALSE(api.CheckProcess(mName.chopped(4)));

  api.KillProcess(mName.chopped(4));  // not the name
  api.KillProcess(mName.toUpper());
  ASSERT_TRUE(WaitForCount(1));
  // Both processes have the same name, but KillProcess ends the one started through RunProcess and
  // leaves the other running.
  EXPECT_EQ(Pids(), QList<qint64>{foreign});
}

TEST(Shell, FilesAddressesAndMailGoThroughTheDesktopHandler) {
  QList<QUrl> opened;
  // The handler notes each address in place of opening it. It refers to the local list, so the
  // earlier handler has to be back before the list goes away.
  const win::ShellHandler before = win::SetShellHandler([&](const QUrl& u) {
    opened << u;
    return true;
  });
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("Temp.log"));
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  VBApi api;
  api.RunWeb(QStringLiteral("http://example.org/help"));
  api.RunMail(QStringLiteral("office@example.org"));
  api.RunFile(log);
  // Neither this missing file nor the program /bin/sh below reaches the handler, so three of the
  // five calls are recorded.
  api.RunFile(dir.filePath(QStringLiteral("missing.doc")));
  api.RunFile(QStringLiteral("/bin/sh"));
  win::SetShellHandler(before);

  // Mail gains the "mailto:" scheme and a file path becomes a file URL.
  EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("http://example.org/help")),
                                 QUrl(QStringLiteral("mailto:office@example.org")),
                                 QUrl::fromLocalFile(log)}));
}

TEST(DelEXE, AsksTheRunningCopyOnlyForThisProgramsName) {
  // A channel of its own keeps the requests away from a copy of the program that may be running on
  // this machine.
  win::SetInstanceChannel(
      QStringLiteral("tarvokin-test-delexe-%1").arg(QCoreApplication::applicationPid()));
  win::SingleInstance running;
  // The test itself plays the running copy, so the requests of DelEXE come back to it as signals.
  ASSERT_TRUE(running.Claim());
  QSignalSpy quit(&running, &win::SingleInstance::QuitRequested);
  VBApi api;
  const QString exe = vb::App::EXEName();

  api.DelEXE(QStringLiteral("notepad.exe"));
  api.DelEXE(exe + QStringLiteral(".ex"));
  api.DelEXE(exe.toUpper() + QStringLiteral(".EXE"));
  // Waiting runs the event loop, through which the request arrives. The name matched in capitals
  // and with ".EXE"; a cut extension such as ".ex" does not match.
  EXPECT_TRUE(quit.wait(5000));
  api.DelEXE(QStringLiteral("explorer.exe"));
  api.DelEXE(exe);
  // The count is looked at first, since wait answers only to a further signal and would time out
  // if the second had already come.
  EXPECT_TRUE(quit.count() == 2 || quit.wait(5000));
  // Gives a request from one of the other names time to appear; none may.
  EXPECT_FALSE(quit.wait(300));
  EXPECT_EQ(quit.count(), 2);
  win::SetInstanceChannel(QString());
}

TEST(SleepSub, WaitsWhileWindowEventsRun) {
  VBApi api;
  bool fired = false;
  // The timer can fire only if events are handled during the wait; a plain sleep would leave fired
  // false.
  QTimer::singleShot(100, [&] { fired = true; });
  QElapsedTimer t;
  t.start();
  api.SleepSub(1);
  EXPECT_GE(t.elapsed(), 1000);
  EXPECT_TRUE(fired);
  // Zero and negative times must return as well; a wait that did not end would hang the test here.
  api.SleepSub(0);
  api.SleepSub(-5);
}

TEST(FormShowTop, KeepsTheWindowOnTopWhereItIs) {
  VBApi api;
  QWidget form;
  form.setGeometry(120, 130, 300, 200);
  form.show();
  // Read back after showing, because the window system may have placed the window elsewhere than
  // asked.
  const QRect where = form.geometry();
  api.FormShowTop(&form, true, false);
  // Changing the window flags hides a Qt widget, so a visible form has to be shown again, and at
  // its old place.
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(form.geometry(), where);

  api.FormShowTop(&form, false, false);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(form.geometry(), where);

  // A form that was hidden stays so when the last argument is false, though it takes the flag;
  // with true it is shown.
  QWidget hidden;
  api.FormShowTop(&hidden, true, false);
  EXPECT_FALSE(hidden.isVisible());
  EXPECT_TRUE(hidden.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  api.FormShowTop(&hidden, true, true);
  EXPECT_TRUE(hidden.isVisible());
  // A null form must be accepted without a crash.
  api.FormShowTop(nullptr, true, true);
}

}  // namespace
