/*
 * Locks a project folder for this process and describes the holder when the lock is refused. Take
 * resolves the folder, composes the text that names this holder and lets Decide ask the file lock;
 * its result sets the state and either the held folder or the holder text. A static table shared
 * by all ProjectLock objects counts the held folders, so HeldHere can answer without touching the
 * lock file. Decide adds to that table and Release takes away, which must stay in balance.
 */
#include "data/ProjectLock.h"

#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include "data/UserContext.h"
#include "platform/win/Network.h"

namespace {

const QString kLockFile = QStringLiteral(".工程锁");

// The canonical form gives one key for a folder reached by different spellings or links, as the
// table of held folders needs. A folder that does not exist has no canonical path, so its absolute
// path is used.
QString FolderOf(const QString& databasePath) {
  const QString folder = QFileInfo(databasePath).absolutePath();
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  return canonical.isEmpty() ? folder : canonical;
}

// The folders held by locks of this process, with their count.
QHash<QString, int>& HeldFolders() {
  static QHash<QString, int> held;
  return held;
}

QString AccountOf(uid_t uid) {
  const struct passwd* pw = ::getpwuid(uid);
  return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

QString Account() { return AccountOf(::geteuid()); }

// Why a lock could not be taken, for a notice.
QString WhyNot(const win::FileLock& lock, win::FileLock::Result result) {
  const QString file = lock.Owner() < 0 ? QString()
                                        : QStringLiteral("锁文件属于账户 ") + AccountOf(uid_t(lock.Owner()));
  switch (result) {
    case win::FileLock::Result::Unreadable:
      return file + QStringLiteral(",无法读取");
    case win::FileLock::Result::NotWritable:
      return file.isEmpty() ? QStringLiteral("工程目录无法写入") : file + QStringLiteral(",无法写入");
    default:
      return QStringLiteral("无法加锁:") + lock.Error();
  }
}

// A value of the file as another installation wrote it: one short line.
QString Clean(QString value) {
  // Take cleans the user name here too: a newline is a control character and becomes a space, so
  // "a\r\nb" ends as "a b" and cannot start a further key=value line.
  value.remove(QLatin1Char('\r'));
  for (QChar& c : value)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = QLatin1Char(' ');
  return value.trimmed().left(64);
}

QString HolderOf(const QByteArray& text) {
  QHash<QString, QString> v;
  for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
    const int eq = line.indexOf(QLatin1Char('='));
    // The first "=" divides the line, so "a=b=c" gives key "a" and value "b=c"; a line without a
    // key is skipped, and a repeated key keeps its last value.
    if (eq > 0) v.insert(line.left(eq).trimmed(), Clean(line.mid(eq + 1)));
  }
  const QString user = v.value(QStringLiteral("用户")), account = v.value(QStringLiteral("账户"));
  QStringList parts;
  if (!user.isEmpty())
    parts << QStringLiteral("用户 ") + user +
                 (account.isEmpty() ? QString() : QStringLiteral("(账户 ") + account + QLatin1Char(')'));
  else if (!account.isEmpty())
    parts << QStringLiteral("账户 ") + account;
  if (const QString host = v.value(QStringLiteral("计算机")); !host.isEmpty())
    parts << QStringLiteral("计算机 ") + host;
  if (const QString when = v.value(QStringLiteral("时间")); !when.isEmpty())
    parts << QStringLiteral("打开于 ") + when;
  return parts.isEmpty() ? QStringLiteral("未知") : parts.join(QStringLiteral(","));
}

}  // namespace

ProjectLock::~ProjectLock() { Release(); }

ProjectLock::State ProjectLock::Take(const QString& databasePath) {
  const QString folder = FolderOf(databasePath);
  // Taking the same folder again changes nothing, so the folder is counted once per object.
  if (Held() && folder == mFolder) return State::Held;
  // The former folder is given up before the new one is tried, and stays given up when that fails.
  Release();
  mHolder.clear();
  const QString text = QStringLiteral("用户=%1\n账户=%2\n计算机=%3\n进程=%4\n时间=%5\n")
                           .arg(Clean(myUserName()), Account(), win::HostName(),
                                QString::number(::getpid()),
                                QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  mState = Decide(folder, text);
  return mState;
}

ProjectLock::State ProjectLock::Decide(const QString& folder, const QString& text) {
  const win::FileLock::Result result = mLock.Take(folder + QLatin1Char('/') + kLockFile, text.toUtf8());
  switch (result) {
    case win::FileLock::Result::Taken:
      mFolder = folder;
      ++HeldFolders()[folder];
      return State::Held;
    case win::FileLock::Result::HeldElsewhere:
      mHolder = HolderOf(mLock.HolderText());
      return State::HeldElsewhere;
    default:
      mHolder = WhyNot(mLock, result);
      return State::Unavailable;
  }
}

QString ProjectLock::Notice() const {
  return (mState == State::HeldElsewhere ? QStringLiteral("工程正由其他用户编辑(") : QStringLiteral("工程锁无法取得(")) +
         mHolder + QLatin1Char(')');
}

void ProjectLock::Release() {
  if (!Held()) return;
  mLock.Release();
  auto it = HeldFolders().find(mFolder);
  // HeldHere looks for the key and not its count, so the entry has to go when the count reaches
  // zero: 2 becomes 1 and stays, 1 becomes 0 and is erased.
  if (it != HeldFolders().end() && --*it <= 0) HeldFolders().erase(it);
  mFolder.clear();
}

bool ProjectLock::HeldHere(const QString& databasePath) {
  return HeldFolders().contains(FolderOf(databasePath));
}

QString ProjectLock::FileOf(const QString& databasePath) {
  return FolderOf(databasePath) + QLatin1Char('/') + kLockFile;
}
