/*
 * Passes what a serial port delivers through the line splitter and the RMC parser and signals once
 * per accepted sentence. The parsed fields outlive closing and reopening, so the getters go on
 * giving the last accepted sentence.
 */
#include "gps/VBGPS.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QWidget>
#include <algorithm>

VBGPS::VBGPS(QObject* parent) : QObject(parent), mPort(new QSerialPort(this)) {
  connect(mPort, &QSerialPort::readyRead, this, [this] { Receive(mPort->readAll()); });
}

VBGPS::~VBGPS() = default;

QList<SerialPortEntry> VBGPS::AvailablePorts() {
  QList<SerialPortEntry> ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    ports.append({info.systemLocation(), info.description()});
  std::sort(ports.begin(), ports.end(),
            [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.Name < b.Name; });
  return ports;
}

bool VBGPS::LinkState() const { return mPort->isOpen(); }

void VBGPS::Ini(QWidget* ownerForm) { mOwnerForm = ownerForm; }

bool VBGPS::OpenGPS(const QString& port, qint32 rate) {
  if (mPort->isOpen()) mPort->close();
  // Drops the unfinished line of the previous connection, which would otherwise be joined to the
  // first bytes of the new one.
  mLines.Clear();
  mPort->setPortName(port);
  if (!mPort->open(QIODevice::ReadOnly)) return false;
  if (!mPort->setBaudRate(rate) || !mPort->setParity(QSerialPort::NoParity) ||
      !mPort->setDataBits(QSerialPort::Data8) || !mPort->setStopBits(QSerialPort::OneStop)) {
    // Closing again keeps LinkState false after a failed setup.
    mPort->close();
    return false;
  }
  return true;
}

void VBGPS::CloseGPS() {
  if (mPort->isOpen()) mPort->close();
}

void VBGPS::Receive(const QByteArray& block) {
  // Parsing and signalling alternate, so a directly connected listener reads this sentence before
  // the next line overwrites it.
  for (const QString& line : mLines.Add(block))
    if (mRmc.Parse(line)) Q_EMIT ReturnInfo();
}
