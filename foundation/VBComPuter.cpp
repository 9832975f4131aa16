/*
 * Answers questions about the machine by fetching raw values from the win layer and applying small
 * selection rules to them. The rules for addresses and adapters are static functions that work on
 * lists handed to them, so the getters only fetch a list, let a rule pick from it and return the
 * text. The registry reader is the one thing kept between calls, and only the start of the
 * system-information program uses it.
 */
#include "foundation/VBComPuter.h"

#include <QFileInfo>

#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/win/Installation.h"
#include "platform/win/Process.h"

namespace {

// A path as the registry holds it, "\" being "/" here.
QString LocalPath(const QString& path) {
  // Tried unchanged first, because on Linux "\" is an ordinary character in a file name and
  // replacing it could miss an existing file.
  if (QFileInfo::exists(path)) return path;
  QString slashed = path;
  slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return slashed;
}

}  // namespace

qint32 VBComPuter::GetHardDiskInfo_logic(const QString& sRoot) const {
  if (sRoot.compare(QLatin1String("C:\\"), Qt::CaseInsensitive) != 0 &&
      sRoot.compare(QLatin1String("C:/"), Qt::CaseInsensitive) != 0)
    return 0;
  // The cast can give a negative number, which VBApi::SerialText accepts by dropping the minus
  // sign.
  return qint32(win::InstallationNumber());
}

QString VBComPuter::GetPCName() const { return win::HostName(); }

VBRegOper& VBComPuter::RegOper() {
  if (!mRegOper) mRegOper.emplace();
  return *mRegOper;
}

void VBComPuter::RunSysInfo() {
  // A PATH value that isn't blank settles the choice: if it can't be started, the message follows
  // and the folder entry below isn't tried.
  const QString path = RegOper().GetKeyValue(
      win::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
      QStringLiteral("PATH"));
  QString program;
  if (!path.trimmed().isEmpty()) {
    program = LocalPath(path.trimmed());
  } else {
    const QString folder = RegOper().GetKeyValue(
        win::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"),
        QStringLiteral("MSINFO"));
    if (!folder.isEmpty()) {
      const QString file = LocalPath(folder + QStringLiteral("\\MSINFO32.EXE"));
      // A missing file leaves `program` empty, which leads to the message below.
      if (QFileInfo(file).isFile()) program = file;
    }
  }
  if (program.isEmpty() || win::StartProgram(program) == 0)
    vb::MsgBox(QStringLiteral("系统信息不可用！"), vb::vbOKOnly, vb::App::Title());
}

QString VBComPuter::LastIPv4(const QList<QHostAddress>& addresses) {
  QString last;
  for (const QHostAddress& a : addresses)
    if (a.protocol() == QAbstractSocket::IPv4Protocol) last = a.toString();
  return last;
}

int VBComPuter::AdapterWithIP(const QList<win::Adapter>& adapters, QString* ip) {
  for (int i = 0; i < int(adapters.size()); ++i) {
    if (!adapters[i].ipEnabled) continue;
    for (const QString& a : adapters[i].ipv4) {
      if (a != QLatin1String("0.0.0.0")) {
        if (ip) *ip = a;
        return i;
      }
    }
  }
  return -1;
}

int VBComPuter::FirstIPEnabled(const QList<win::Adapter>& adapters) {
  for (int i = 0; i < int(adapters.size()); ++i)
    if (adapters[i].ipEnabled) return i;
  return -1;
}

QString VBComPuter::GetIP() const { return LastIPv4(win::HostIPv4Addresses()); }

QString VBComPuter::GetIP2() const {
  QString ip;
  AdapterWithIP(win::Adapters(), &ip);
  return ip;
}

QString VBComPuter::GetMAC2() const {
  const QList<win::Adapter> adapters = win::Adapters();
  // The index is valid only for the list it was computed from, so the same list serves both the
  // search and the lookup.
  const int i = AdapterWithIP(adapters, nullptr);
  return i < 0 ? QString() : adapters[i].mac.trimmed();
}

QString VBComPuter::GetMAC1() const {
  const QList<win::Adapter> adapters = win::Adapters();
  const int i = FirstIPEnabled(adapters);
  return i < 0 ? QString() : adapters[i].mac.trimmed();
}
