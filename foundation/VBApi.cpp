/*
 * Gathers time stamps, unique IDs and thin wrappers over the platform's process, shell, network
 * and sound calls. Now_Millisecond and SoleID both go through LocalNow and WriteStamp, which cache
 * the zone offset and the date text for the current second, so repeated calls within it only
 * rewrite the milliseconds. Those caches and the last stamp are members changed without a lock,
 * and myVBApi returns one shared instance.
 */
#include "foundation/VBApi.h"

#include <arpa/inet.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <random>
#include <thread>

#include "foundation/VBComPuter.h"
#include "platform/vb/App.h"
#include "platform/win/Network.h"
#include "platform/win/Process.h"
#include "platform/win/Shell.h"
#include "platform/win/SingleInstance.h"
#include "platform/win/Sound.h"

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Rounds toward minus infinity where plain division rounds toward zero: FloorDiv(-1, 1000) is -1,
// so times before 1970 still leave a remainder from 0 to 999.
qint64 FloorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Fills from the right and pads with zeros: 7 at width 3 gives 007. Higher digits that do not fit
// are dropped, and no terminator is written.
void Digits(int value, int width, char16_t* out) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = char16_t(u'0' + value % 10);
    value /= 10;
  }
}

// The random part's generator: seeded once from the system's entropy.
std::mt19937_64& Generator() {
  // One generator per thread, so concurrent callers do not share its state.
  thread_local std::mt19937_64 generator = [] {
    std::random_device rd;
    std::seed_seq seed{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seed);
  }();
  return generator;
}

}  // namespace

void VBApi::SetClock(Clock clock) {
  mClock = std::move(clock);
  // Forgets the cached offset, so the next LocalNow looks it up for the new clock.
  mOffsetSecond = kNone;
}

qint64 VBApi::LocalNow() {
  const qint64 utc = mClock ? mClock() : QDateTime::currentMSecsSinceEpoch();
  const qint64 second = FloorDiv(utc, 1000);
  // The zone lookup runs only when the second changes, which still catches a daylight saving
  // switch on time.
  if (second != mOffsetSecond) {
    mOffsetSecond = second;
    mOffsetMs =
        qint64(QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime).offsetFromUtc()) * 1000;
  }
  return utc + mOffsetMs;
}

void VBApi::WriteStamp(qint64 local, char16_t* out) {
  const qint64 second = FloorDiv(local, 1000);
  if (second != mTextSecond) {
    mTextSecond = second;
    // Civil date of a day count (days since 1970-01-01), proleptic Gregorian.
    const qint64 days = FloorDiv(local, kMsPerDay);
    const qint64 secOfDay = second - days * 86400;
    // Counts from 1 March of year 0, so a leap day falls at the end of its year, and splits the
    // days into 400-year eras of 146097 days. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and
    // mp 10, hence 1 January; the last term moves January and February into the next year, 1970.
    const qint64 z = days + 719468;
    const qint64 era = FloorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int year = int(yoe + era * 400 + (month <= 2));
    Digits(year, 4, mSecondText);
    Digits(month, 2, mSecondText + 4);
    Digits(day, 2, mSecondText + 6);
    Digits(int(secOfDay / 3600), 2, mSecondText + 8);
    Digits(int(secOfDay / 60 % 60), 2, mSecondText + 10);
    Digits(int(secOfDay % 60), 2, mSecondText + 12);
  }
  std::copy_n(mSecondText, 14, out);
  Digits(int(local - second * 1000), 3, out + 14);
}

QString VBApi::Now_Millisecond() {
  char16_t text[17];
  WriteStamp(LocalNow(), text);
  return QString(reinterpret_cast<const QChar*>(text), 17);
}

QString VBApi::SerialText(qint32 serial) {
  // Widened before negating, since the lowest qint32 has no positive counterpart: -2147483648
  // gives 2147483648.
  return QString::number(serial < 0 ? -qint64(serial) : qint64(serial));
}

QString VBApi::SoleID() {
  if (mSerial.isEmpty())
    mSerial = SerialText(VBComPuter().GetHardDiskInfo_logic(QStringLiteral("C:\\")));

  const qint64 now = LocalNow();
  // Stamps strictly increase within this instance even if the clock stalls or steps back: with a
  // last stamp of 5000 and now at 5000 or 4000, the ID carries 5001.
  const qint64 stamp = (mLastStamp == kNone || now > mLastStamp) ? now : mLastStamp + 1;
  mLastStamp = stamp;

  // Room for the longest case: 10 serial digits from SerialText, 17 stamp digits and 13 random
  // characters.
  char16_t id[40];
  const int serialLength = int(mSerial.size());
  std::copy_n(reinterpret_cast<const char16_t*>(mSerial.constData()), serialLength, id);
  WriteStamp(stamp, id + serialLength);
  char16_t* random = id + serialLength + 17;
  std::uniform_int_distribution<int> digit(0, 35);
  std::mt19937_64& generator = Generator();
  for (int i = 0; i < 13; ++i) {
    // Base 36: 0 to 9 become digits, 10 becomes A and 35 becomes Z.
    const int c = digit(generator);
    random[i] = char16_t(c < 10 ? u'0' + c : u'A' + (c - 10));
  }
  return QString(reinterpret_cast<const QChar*>(id), serialLength + 30);
}

void VBApi::FormShowTop(QWidget* form, bool setting, bool ShowForm) const {
  if (!form) return;
  if (ShowForm) form->show();
  if (form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == setting) return;
  // Read before the flag changes, because afterwards the window is hidden and may have lost its
  // place.
  const bool visible = form->isVisible();
  const QPoint pos = form->pos();
  const QSize size = form->size();
  // Changing the flags re-creates the window, which hides it.
  form->setWindowFlag(Qt::WindowStaysOnTopHint, setting);
  form->move(pos);
  form->resize(size);
  if (visible) form->show();
}

bool VBApi::Ping(const QString& ip) const {
  in_addr address{};
  // Only a dotted IPv4 address parses; a host name returns false without a lookup.
  if (::inet_pton(AF_INET, ip.toLatin1().constData(), &address) != 1) return false;
  const quint32 host = ntohl(address.s_addr);
  if (host == 0xFFFFFFFFu) return false;
  return win::IcmpEcho(host, 500);
}

bool VBApi::CheckProcess(const QString& ProName) const {
  // The name must match exactly, including case.
  for (const win::ProcessEntry& p : win::ProcessList())
    if (p.exeName == ProName) return true;
  return false;
}

void VBApi::RunProcess(const QString& ProName, qint32 WindowStyle) const {
  Q_UNUSED(WindowStyle);
  win::StartCommand(ProName);
}

void VBApi::RunWeb(const QString& address) const { win::ShellOpen(address); }

void VBApi::RunMail(const QString& address) const {
  win::ShellOpen(QStringLiteral("mailto:") + address);
}

bool VBApi::RunFile(const QString& path) const { return win::ShellOpen(path); }

void VBApi::DelEXE(const QString& FileName) const {
  QString name = FileName;
  // The extension is optional, and a name other than this program's own does nothing.
  if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) name.chop(4);
  if (name.isEmpty() || name.compare(vb::App::EXEName(), Qt::CaseInsensitive) != 0) return;
  win::AskRunningCopyToQuit();
}

void VBApi::SleepSub(qint32 PauseTime) const {
  // PauseTime is in seconds, widened first so that the product cannot overflow.
  const qint64 wait = qint64(PauseTime) * 1000;
  if (!QCoreApplication::instance()) {
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    return;
  }
  QElapsedTimer elapsed;  // monotonic: unaffected by midnight or clock changes
  elapsed.start();
  // Pending events are handled once even when the pause is zero or negative.
  QCoreApplication::processEvents();
  // The timer only wakes the event wait when nothing else arrives.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  for (qint64 left = wait - elapsed.elapsed(); left > 0; left = wait - elapsed.elapsed()) {
    // Capped at a minute so the int cast is safe; a longer pause re-arms the timer on later
    // rounds, and the loop condition decides when it ends.
    if (!wake.isActive()) wake.start(int(std::min<qint64>(left, 60000)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void VBApi::KillProcess(const QString& sProcess) const { win::EndStartedProcesses(sProcess); }

void VBApi::PlaySound(const QString& FilePath) const { win::PlayWave(FilePath); }

VBApi& myVBApi() {
  static VBApi instance;
  return instance;
}
