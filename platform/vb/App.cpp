#include "platform/vb/App.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace vb::App {
namespace {

QString g_path;

QString ExecutableDir() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString ExecutablePath() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

bool CopyTree(const QString& from, const QString& to) {
  QDir src(from);
  if (!src.exists() || !QDir().mkpath(to)) return false;
  bool ok = true;
  QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString f = it.next();
    QString target = to + QLatin1Char('/') + src.relativeFilePath(f);
    if (it.fileInfo().isDir()) {
      ok = QDir().mkpath(target) && ok;
    } else if (!QFileInfo::exists(target)) {
      ok = QFile::copy(f, target) && ok;
    }
  }
  return ok;
}

QString FindPath() {
  QString home = qEnvironmentVariable("TARVOKIN_HOME");
  if (!home.isEmpty()) {
    QDir().mkpath(home);
    return QDir::cleanPath(QFileInfo(home).absoluteFilePath());
  }
  const QString exeDir = ExecutableDir();
  if (QFileInfo(exeDir + QStringLiteral("/Model")).isDir() && QFileInfo(exeDir).isWritable())
    return QDir::cleanPath(exeDir);

  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
  const QString user = QDir::cleanPath(data + QStringLiteral("/tarvokin"));
  // The shipped folders of the program folder: its configuration and the
  // KML styles' icon sets and model.
  for (const QString& folder : {QStringLiteral("/Model"), QStringLiteral("/GoogleSymbolPng")}) {
    if (QFileInfo(user + folder).isDir()) continue;
    for (const QString& installed : {exeDir + folder, exeDir + QStringLiteral("/../share/tarvokin") + folder}) {
      if (QFileInfo(installed).isDir()) {
        CopyTree(installed, user + folder);
        break;
      }
    }
  }
  QDir().mkpath(user);
  return user;
}

}  // namespace

QString Path() {
  if (g_path.isEmpty()) g_path = FindPath();
  return g_path;
}

void ResetPath() { g_path.clear(); }

QString EXEName() {
  QString name = QFileInfo(ExecutablePath()).completeBaseName();
  return name.isEmpty() ? QStringLiteral("tarvokin") : name;
}

QString Title() { return QStringLiteral("Tarvokin"); }

QString Version() { return QStringLiteral(TARVOKIN_VERSION); }

static int VersionPart(int i) { return Version().section(QLatin1Char('.'), i, i).toInt(); }
int Major() { return VersionPart(0); }
int Minor() { return VersionPart(1); }
int Revision() { return VersionPart(2); }

}  // namespace vb::App
