/*
 * Yields a 32-bit number that stays the same from run to run. A valid machine id is hashed into
 * it; without one, a random number is drawn once and kept in the registry. 0 means that no number
 * could be had, so neither path gives it as a real one.
 */
#include "platform/win/Installation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>
#include <cctype>
#include <random>

#include "platform/win/Registry.h"

namespace win {
namespace {

const QString kSetupKey = QStringLiteral("SOFTWARE\\Tarvokin\\Setup");
const QString kNumberValue = QStringLiteral("InstallationNumber");

// The machine id as systemd and D-Bus write it: 32 hexadecimal digits.
QByteArray ReadMachineId(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray id = f.read(64).trimmed();
  if (id.size() != 32) return {};
  for (char c : id)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
  return id;
}

// The machine id is not shown to anyone: only a keyed hash of it is used.
quint32 FromMachineId(const QByteArray& id) {
  // The text before the id is part of the result: changing it would change the number of every
  // installation that has a machine id.
  const QByteArray h =
      QCryptographicHash::hash("Tarvokin installation number\n" + id, QCryptographicHash::Sha256);
  const quint32 n = quint32(quint8(h[0])) << 24 | quint32(quint8(h[1])) << 16 |
                    quint32(quint8(h[2])) << 8 | quint32(quint8(h[3]));
  // 0 stands for "no number", so a hash that begins with four zero bytes gives 1.
  return n ? n : 1;
}

quint32 FromStore() {
  HKEY key = 0;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kSetupKey, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
      ERROR_SUCCESS) {
    // Without the right to write, a number kept earlier can still be read.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSetupKey, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
      return 0;
  }
  quint32 type = 0;
  quint32 n = 0;
  quint32 size = sizeof n;
  if (RegQueryValueEx(key, kNumberValue, &type, reinterpret_cast<char*>(&n), &size) ==
          ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof n && n != 0) {
    RegCloseKey(key);
    return qFromLittleEndian(n);
  }
  std::random_device rd;
  do n = rd();
  while (n == 0);
  // Stored in little-endian order, which the read above undoes, so the value does not depend on
  // the machine's byte order.
  const quint32 stored = qToLittleEndian(n);
  const bool kept =
      RegSetValueEx(key, kNumberValue, REG_DWORD, reinterpret_cast<const char*>(&stored),
                    sizeof stored) == ERROR_SUCCESS;
  RegCloseKey(key);
  // A number that could not be kept would change at the next run: none is better.
  return kept ? n : 0;
}

}  // namespace

quint32 InstallationNumberFrom(const QString& machineIdFile) {
  const QByteArray id = ReadMachineId(machineIdFile);
  return id.isEmpty() ? FromStore() : FromMachineId(id);
}

quint32 InstallationNumber() {
  static const quint32 number = [] {
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
      if (!ReadMachineId(QString::fromLatin1(file)).isEmpty())
        return InstallationNumberFrom(QString::fromLatin1(file));
    // An empty path cannot be opened, which leads to the number in the registry.
    return InstallationNumberFrom(QString());
  }();
  return number;
}

}  // namespace win
