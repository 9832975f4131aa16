#pragma once
// A pseudo-terminal pair made by socat, as a serial GPS cable in the tests:
// NMEA written into Feed() arrives at the port named Port().
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

class SocatPair {
 public:
  SocatPair() {
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) return;
    mProcess.start(QStringLiteral("socat"),
                   {QStringLiteral("pty,raw,echo=0,link=") + mDir.filePath(QStringLiteral("feed")),
                    QStringLiteral("pty,raw,echo=0,link=") + mDir.filePath(QStringLiteral("port"))});
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() &&
           !(QFileInfo::exists(Feed()) && QFileInfo::exists(Port())))
      QThread::msleep(20);
    if (!QFileInfo::exists(Port())) return;
    mFeed.setFileName(Feed());
    mReady = mFeed.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  }
  ~SocatPair() {
    mFeed.close();
    mProcess.terminate();
    mProcess.waitForFinished(3000);
  }
  bool Ready() const { return mReady; }
  QString Feed() const { return mDir.filePath(QStringLiteral("feed")); }
  QString Port() const { return mDir.filePath(QStringLiteral("port")); }
  // Writes bytes into the feeding end.
  void Write(const QByteArray& bytes) { mFeed.write(bytes); }
  // Lets the port's notifications run until done() or the time is up.
  template <class Done>
  static bool RunUntil(Done done, int ms = 5000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(1);
    }
    return done();
  }

 private:
  QTemporaryDir mDir;
  QProcess mProcess;
  QFile mFeed;
  bool mReady = false;
};

// An NMEA sentence with its checksum: "$" body "*" XOR of body as two hex
// digits, then CR LF.
inline QByteArray Nmea(const QByteArray& body) {
  quint8 sum = 0;
  for (char c : body) sum ^= static_cast<quint8>(c);
  return "$" + body + "*" + QByteArray::number(sum, 16).rightJustified(2, '0').toUpper() + "\r\n";
}
