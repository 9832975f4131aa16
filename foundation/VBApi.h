#pragma once
// Record ids and the operating-system services that windows need: opening a
// file, address or mail address with the desktop's handler, processes this
// program started, a sound, a window kept on top, waiting, a reachability
// test.
//
// `SoleID` makes the id of every new record: the installation number's
// digits, a 17-digit local time stamp (yyyyMMddHHmmssfff) and 13 random
// characters 0-9A-Z, 31 to 40 characters in all. The stamps of one instance
// strictly increase: when the clock has not moved on since the last id (or
// has gone back), the last stamp plus 1 ms is used, so ids never wait for the
// clock and stay unique when it is set back. Every caller uses the shared
// instance `myVBApi()`, so this holds for the whole process.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <limits>

class QWidget;

class VBApi {
 public:
  // The clock: milliseconds since 1970-01-01 00:00 UTC.
  using Clock = std::function<qint64()>;

  // Shows `form` first when `ShowForm` is set; then keeps it above other
  // windows (`setting` set) or returns it to the normal order, without moving
  // or sizing it.
  void FormShowTop(QWidget* form, bool setting, bool ShowForm) const;

  // The local time now as yyyyMMddHHmmssfff.
  QString Now_Millisecond();
  // A new record id.
  QString SoleID();

  // One ICMP echo to a dotted IPv4 address, True when it is answered within
  // 500 ms. A text that is no dotted address (a host name) is False without
  // sending.
  bool Ping(const QString& ip) const;

  // True when a running process has exactly this executable name
  // (case-sensitive).
  bool CheckProcess(const QString& ProName) const;
  // Starts the command line, without a shell. `WindowStyle` has no meaning on
  // this desktop.
  void RunProcess(const QString& ProName, qint32 WindowStyle) const;
  // Opens an address or a file with the desktop's handler; files are opened,
  // never run. RunFile tells whether the desktop took the file: false when
  // it is missing, would run, or no application opens it.
  void RunWeb(const QString& address) const;
  void RunMail(const QString& address) const;
  bool RunFile(const QString& path) const;
  // The second-start rule: when `FileName` is this program's executable
  // (".exe" optional, any letter case), asks the running copy to quit through
  // the single-instance channel. Any other name does nothing.
  void DelEXE(const QString& FileName) const;
  // Returns after `PauseTime` seconds, letting window events run meanwhile.
  void SleepSub(qint32 PauseTime) const;
  // Ends the processes that this program started whose executable name equals
  // `sProcess` without regard to case. No other process is touched.
  void KillProcess(const QString& sProcess) const;
  // Starts playing a wave file and returns at once; nothing when the file or a
  // player is missing.
  void PlaySound(const QString& FilePath) const;

  // Replaces the clock (tests); an empty one restores the system clock.
  void SetClock(Clock clock);

  // The id's first part for a volume serial taken as signed 32-bit: its
  // decimal digits without the minus sign.
  static QString SerialText(qint32 serial);

 private:
  static constexpr qint64 kNone = std::numeric_limits<qint64>::min();

  // Local wall-clock milliseconds since 1970 (UTC plus the zone's offset).
  qint64 LocalNow();
  // Writes the 17 digits of local milliseconds `local` to `out`.
  void WriteStamp(qint64 local, char16_t* out);

  Clock mClock;
  qint64 mLastStamp = kNone;  // the stamp of the last id, local milliseconds
  // The zone offset, read once per second of the clock.
  qint64 mOffsetSecond = kNone;
  qint64 mOffsetMs = 0;
  // "yyyyMMddHHmmss" of the second last written.
  qint64 mTextSecond = kNone;
  char16_t mSecondText[14] = {};
  QString mSerial;  // the id's first part, read once
};

VBApi& myVBApi();
