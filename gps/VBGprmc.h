#pragma once
// The older NMEA receiver: works on a serial port that its creator hands to
// it, reports each recommended-minimum sentence through ReturnGprmc with the
// position, speed, date, time, the port, the rate and a state, and finds a
// rate of the chosen port by itself. Its Sentence can be written, which
// parses the text. Sentences are taken as VBGPS takes them (nmea::RmcFields).
//
// The search stays on the port the user chose (from VBGPS::AvailablePorts):
// the given rate first, then each later rate of kRates, one attempt each;
// it ends when the port opens or the rates are used up.

#include <QObject>
#include <QPointer>
#include <QString>
#include <array>

#include "gps/NmeaRmc.h"

class QSerialPort;

class VBGprmc : public QObject {
  Q_OBJECT
 public:
  static constexpr std::array<qint32, 7> kRates{4800, 9600, 19200, 38400, 57600, 115200, 230400};
  // The states of ReturnGprmc.
  enum State : qint16 { Position = 0, NotRmc = 1, NoPosition = 2 };

  explicit VBGprmc(QObject* parent = nullptr);

  QString CheckSum() const { return mRmc.CheckSum(); }
  QString MagDeviation() const { return mRmc.MagDeviation(); }
  QString MagneticVariation() const { return mRmc.MagneticVariation(); }
  QString UTDate() const { return mRmc.UTDate(); }
  QString TrackMadeGood() const { return mRmc.TrackMadeGood(); }
  QString Speed() const { return mRmc.Speed(); }
  QString LonHemis() const { return mRmc.LonHemis(); }
  QString LatHemis() const { return mRmc.LatHemis(); }
  QString Longitude() const { return mRmc.Longitude(); }
  QString Latitude() const { return mRmc.Latitude(); }
  QString Status() const { return mRmc.Status(); }
  QString UTC() const { return mRmc.UTC(); }
  double DM2DD(const QString& text) const { return nmea::DM2DD(text); }

  QString Sentence() const { return mRmc.Sentence(); }
  // The sentences refused for a time or date out of range.
  int InvalidSentences() const { return mRmc.InvalidSentences(); }
  // Parses text as a received sentence; a text that is no RMC sentence
  // raises state NotRmc and changes nothing.
  void SetSentence(const QString& text);

  // The port that the object uses from now on (not owned).
  void Ini(QSerialPort* port);
  // Opens port at rate, or at the first later rate of kRates that the port
  // takes; an open port with these settings is left as it is. False when no
  // control was given or no attempt opened the port.
  bool OpenMSComm(const QString& port, qint32 rate);
  void CloseMSComm();
  // The port and rate of the last attempt.
  QString CurrentPort() const { return mCurrentPort; }
  qint32 CurrentRate() const { return mCurrentRate; }

  // Takes a block of bytes as the port delivers it.
  void Receive(const QByteArray& block);

 Q_SIGNALS:
  void ReturnGprmc(double longitude, double latitude, double speed, const QString& date,
                   const QString& time, const QString& port, qint32 rate, qint16 state);

 private:
  bool TryOpen(const QString& port, qint32 rate);
  void RaiseEmpty(qint16 state);

  QPointer<QSerialPort> mPort;
  QMetaObject::Connection mReading;
  QString mCurrentPort;
  qint32 mCurrentRate = 0;
  nmea::RmcFields mRmc;
  nmea::LineBuffer mLines;
};
