/*
 * Drives a serial port owned by someone else and reports RMC sentences with position, time and
 * port settings in one signal. Ini must supply the port before OpenMSComm can succeed; bytes then
 * run from readyRead through Receive to the parser.
 */
#include "gps/VBGprmc.h"

#include <QSerialPort>
#include <algorithm>

#include "platform/vb/Interaction.h"

VBGprmc::VBGprmc(QObject* parent) : QObject(parent) {}

void VBGprmc::Ini(QSerialPort* port) {
  // Otherwise the former port would go on feeding this object.
  disconnect(mReading);
  mPort = port;
  mLines.Clear();
  if (port)
    mReading = connect(port, &QSerialPort::readyRead, this, [this] {
      if (mPort) Receive(mPort->readAll());
    });
}

// Needs a non-null mPort. Port and rate are recorded before the attempt, so they also describe a
// failed one.
bool VBGprmc::TryOpen(const QString& port, qint32 rate) {
  mCurrentPort = port;
  mCurrentRate = rate;
  mPort->setPortName(port);
  if (!mPort->open(QIODevice::ReadOnly)) return false;
  if (mPort->setBaudRate(rate) && mPort->setParity(QSerialPort::NoParity) &&
      mPort->setDataBits(QSerialPort::Data8) && mPort->setStopBits(QSerialPort::OneStop))
    return true;
  mPort->close();
  return false;
}

bool VBGprmc::OpenMSComm(const QString& port, qint32 rate) {
  if (!mPort) return false;
  if (mPort->isOpen()) {
    if (mCurrentPort == port && mPort->baudRate() == rate) return true;
    mPort->close();
  }
  mLines.Clear();
  // The given rate, then the later rates of the list: one attempt each.
  const auto later = std::upper_bound(kRates.begin(), kRates.end(), rate);
  if (TryOpen(port, rate)) return true;
  vb::Beep();
  // upper_bound needs kRates ascending and skips the given rate: 9600 goes on with 19200, 5000
  // with 9600.
  for (auto r = later; r != kRates.end(); ++r) {
    if (TryOpen(port, *r)) return true;
    vb::Beep();
  }
  return false;
}

void VBGprmc::CloseMSComm() {
  if (mPort && mPort->isOpen()) mPort->close();
}

void VBGprmc::RaiseEmpty(qint16 state) {
  Q_EMIT ReturnGprmc(0, 0, 0, QStringLiteral("00-00-00"), QStringLiteral("00:00:00"), mCurrentPort,
                     mCurrentRate, state);
}

void VBGprmc::SetSentence(const QString& text) {
  // An accepted text raises no signal; the getters show it.
  if (!mRmc.Parse(text)) RaiseEmpty(NotRmc);
}

void VBGprmc::Receive(const QByteArray& block) {
  for (const QString& line : mLines.Add(block)) {
    // Other lines and invalid sentences raise nothing.
    if (!mRmc.Parse(line)) continue;
    // Tests for any stored position, not for a current fix: a void sentence after a first fix
    // reports the last position with state Position.
    if (!mRmc.HasPosition()) {
      RaiseEmpty(NoPosition);
      continue;
    }
    Q_EMIT ReturnGprmc(mRmc.LongitudeValue(), mRmc.LatitudeValue(), mRmc.Speed().toDouble(),
                       mRmc.UTDate(), mRmc.UTC(), mCurrentPort, mCurrentRate, Position);
  }
}
