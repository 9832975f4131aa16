#pragma once
// The NMEA receiver: reads a GPS receiver on a serial port (Qt SerialPort)
// and keeps the fields of the last recommended-minimum sentence (RMC, any
// talker, checksum verified; see nmea::RmcFields), raising ReturnInfo after
// each one. The listeners (GPS navigation) read the properties during the
// event.
//
// Ports are named as the system lists them (/dev/ttyUSB0, /dev/ttyACM0,
// /dev/ttyS0, or any device path such as a pseudo-terminal); AvailablePorts
// lists them with their descriptions so that the user picks one. Settings are
// the rate, no parity, 8 data bits, 1 stop bit.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QList>

#include "gps/NmeaRmc.h"

class QSerialPort;
class QWidget;

struct SerialPortEntry {
  QString Name;         // the path to open
  QString Description;  // as the system describes the device
};

class VBGPS : public QObject {
  Q_OBJECT
 public:
  explicit VBGPS(QObject* parent = nullptr);
  ~VBGPS() override;

  // The serial ports of the machine, by name.
  static QList<SerialPortEntry> AvailablePorts();

  bool LinkState() const;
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
  QString Sentence() const { return mRmc.Sentence(); }
  // A position has been received and the last sentence is a valid fix.
  bool Valid() const { return mRmc.Valid(); }
  // The sentences refused for a time or date out of range.
  int InvalidSentences() const { return mRmc.InvalidSentences(); }

  // The owner window, kept for the caller; nothing here reads it.
  void Ini(QWidget* ownerForm);
  // Opens port at rate; false (the port closed) when it cannot be opened.
  bool OpenGPS(const QString& port, qint32 rate);
  void CloseGPS();

  // Takes a block of bytes as the port delivers it (the port's input runs
  // through here).
  void Receive(const QByteArray& block);

 Q_SIGNALS:
  void ReturnInfo();

 private:
  QSerialPort* mPort;
  QPointer<QWidget> mOwnerForm;
  nmea::RmcFields mRmc;
  nmea::LineBuffer mLines;
};
