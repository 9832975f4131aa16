#pragma once
// Information about the machine: the number standing for the volume serial of
// drive C: (used by the record id), the computer name, its IPv4 address, the
// MAC address of its network adapter; and the system-information program.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "foundation/VBRegOper.h"
#include "platform/win/Network.h"

class VBComPuter {
 public:
  // The installation number as signed 32-bit for the root "C:\" (or "C:/",
  // any letter case); 0 for any other root.
  qint32 GetHardDiskInfo_logic(const QString& sRoot) const;
  QString GetPCName() const;
  // Starts the system-information program named in the registry; shows
  // "系统信息不可用！" when there is none or it cannot be started.
  void RunSysInfo();
  // The last IPv4 address of the host name; "" when there is none.
  QString GetIP() const;
  // The first IPv4 address other than "0.0.0.0" of the IP-enabled adapters,
  // and that adapter's MAC ("-" between the bytes); "" when none qualifies.
  QString GetIP2() const;
  QString GetMAC2() const;
  // The MAC of the first IP-enabled adapter; "" when there is none.
  QString GetMAC1() const;

  // The choices above, on given addresses and adapters.
  static QString LastIPv4(const QList<QHostAddress>& addresses);
  // Index of the adapter GetIP2 takes and, in `ip`, its address; -1 when none.
  static int AdapterWithIP(const QList<win::Adapter>& adapters, QString* ip);
  static int FirstIPEnabled(const QList<win::Adapter>& adapters);

 private:
  VBRegOper& RegOper();

  std::optional<VBRegOper> mRegOper;  // created on first use
};
