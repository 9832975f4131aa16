#include "platform/vb/App.h"

#include "platform/vb/FileModes.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <sys/stat.h>

namespace vb::App {
namespace {

QString g_path;
// The umask the process was started with; -1 until KeepNewFilesPrivate.
std::atomic<int> g_usersMask{-1};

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

// The installed copy of one of the program folder's shipped folders
// ("/Model"), "" when there is none.
QString InstalledFolder(const QString& folder) {
  const QString exeDir = ExecutableDir();
  for (const QString& installed :
       {exeDir + folder, exeDir + QStringLiteral("/../share/tarvokin") + folder})
    if (QFileInfo(installed).isDir()) return QDir::cleanPath(installed);
  return QString();
}

// A program folder without its shipped folders gets them from the installed
// ones: its configuration and the KML styles' icon sets and model. A folder
// made or seeded here is the user's alone (it holds the databases and the
// settings); so is the per-user folder (`own`), whoever made it.
QString Seeded(const QString& folder, bool own) {
  const QString home = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  bool fresh = !QFileInfo(home).isDir() && QDir().mkpath(home);
  for (const QString& shipped : {QStringLiteral("/Model"), QStringLiteral("/GoogleSymbolPng")}) {
    if (QFileInfo(home + shipped).isDir()) continue;
    const QString installed = InstalledFolder(shipped);
    if (installed.isEmpty() || installed == home + shipped) continue;
    CopyTree(installed, home + shipped);
    fresh = true;
  }
  if (fresh || own) MakePrivate(home);
  return home;
}

QString FindPath() {
  const QString home = qEnvironmentVariable("TARVOKIN_HOME");
  if (!home.isEmpty()) return Seeded(home, false);
  const QString exeDir = ExecutableDir();
  if (QFileInfo(exeDir + QStringLiteral("/Model")).isDir() && QFileInfo(exeDir).isWritable())
    return QDir::cleanPath(exeDir);

  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
  return Seeded(data + QStringLiteral("/tarvokin"), true);
}

}  // namespace

QString Path() {
  if (g_path.isEmpty()) g_path = FindPath();
  return g_path;
}

void ResetPath() { g_path.clear(); }

QString ShippedFolder(const QString& folder) { return InstalledFolder(folder); }

bool MakePrivate(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.exists()) return false;
  const QFile::Permissions mode =
      fi.isDir() ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                       QFile::WriteUser | QFile::ExeUser
                 : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
  return QFile::setPermissions(path, mode);
}

void KeepNewFilesPrivate() {
  const mode_t before = ::umask(077);
  int expected = -1;
  g_usersMask.compare_exchange_strong(expected, int(before));
}

void WithUsersFileMask(const std::function<void()>& start) {
  const int users = g_usersMask.load();
  if (users < 0) {
    start();
    return;
  }
  const mode_t own = ::umask(mode_t(users));
  start();
  ::umask(own);
}

bool CopyPrivate(const QString& from, const QString& to) {
  QFile source(from);
  if (!source.open(QIODevice::ReadOnly)) return false;
  const FileModes::Mode mode = FileModes::For(to);
  // Made with the user's rights only from the start, so that no other user
  // can open it before the copy is complete.
  QFile target(to);
  if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFile::ReadOwner | QFile::WriteOwner))
    return false;
  bool ok = true;
  while (ok && !source.atEnd()) {
    const QByteArray block = source.read(1 << 20);
    ok = !block.isEmpty() && target.write(block) == block.size();
  }
  ok = target.flush() && ok;
  // Complete: now it gets the mode of every file the program writes.
  if (ok) FileModes::Give(target.handle(), mode);
  target.close();
  if (!ok) target.remove();
  return ok;
}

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
