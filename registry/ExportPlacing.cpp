#include "registry/ExportPlacing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cstdio>

#include "data/ProjectLock.h"
#include "data/ProjectUnit.h"
#include "platform/vb/FileModes.h"

namespace ExportPlacing {

namespace {

const QString kMark = QStringLiteral(".导出-");
const QString kRecord = QStringLiteral(".放置记录");
const QString kAside = QStringLiteral(".原有");

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// The scratch folders of exports: ".<target>.导出-" and 8 hex digits.
const QRegularExpression& ScratchName() {
  static const QRegularExpression re(QStringLiteral("^\\.(.+)\\.导出-[0-9a-f]{8}$"));
  return re;
}

// The files an export writes into a project folder, and beside its database
// those that go with it: nothing else is placed, moved aside or put back.
bool Own(const QString& name) {
  static const QRegularExpression re(QStringLiteral("^(林区|林带)\\.[A-Za-z0-9]{1,8}$"));
  return re.match(name).hasMatch() || name == QStringLiteral("林权.fpd");
}
bool Companion(const QString& name) {
  return name == QStringLiteral("林权.fpd-journal") || name == QStringLiteral("林权.fpd-wal") ||
         name == QStringLiteral("林权.fpd-shm");
}

bool Exists(const QString& path, struct stat* st = nullptr) {
  struct stat s;
  return ::lstat(Native(path).constData(), st ? st : &s) == 0;
}

bool RenameOver(const QString& from, const QString& to) {
  return std::rename(Native(from).constData(), Native(to).constData()) == 0;
}

void SyncFolder(const QString& folder) {
  const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Whether the open descriptor and the path name one file.
bool Same(int fd, const QString& path) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && ::lstat(Native(path).constData(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Tests: a step named by TARVOKIN_FAIL_AT fails as a refused rename would.
bool Injected(const QByteArray& point) {
  const QByteArray at = qgetenv("TARVOKIN_FAIL_AT");
  return !at.isEmpty() && at == point;
}

void Step(const char* what, int i) {
  ProjectUnit::Mark((QByteArray(what) + '-' + QByteArray::number(i)).constData());
}

// The record of a placing: the new files with their inode (a file put in
// place keeps it), the old files moved aside.
struct Record {
  QStringList names;
  QList<qulonglong> inodes;
  QStringList aside;
};

bool WriteRecord(const QString& scratch, const Record& r) {
  QJsonArray names, aside;
  for (int i = 0; i < r.names.size(); ++i) names.append(QJsonArray{r.names[i], QString::number(r.inodes[i])});
  for (const QString& a : r.aside) aside.append(a);
  const QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("new"), names}, {QStringLiteral("aside"), aside}})
                              .toJson(QJsonDocument::Compact);
  const QString path = scratch + QLatin1Char('/') + kRecord;
  QFile f(path + QStringLiteral(".part"));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush() ||
      ::fsync(f.handle()) != 0)
    return false;
  f.close();
  if (!RenameOver(path + QStringLiteral(".part"), path)) return false;
  SyncFolder(scratch);
  return true;
}

// False when there is no record that can be read; names not of an export's
// own files are dropped.
bool ReadRecord(const QString& scratch, Record* r) {
  QFile f(scratch + QLatin1Char('/') + kRecord);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
  for (const QJsonValue& v : o.value(QStringLiteral("new")).toArray()) {
    const QJsonArray pair = v.toArray();
    const QString name = pair.at(0).toString();
    bool ok = false;
    const qulonglong inode = pair.at(1).toString().toULongLong(&ok);
    if (!Own(name) || !ok) continue;
    r->names << name;
    r->inodes << inode;
  }
  for (const QJsonValue& v : o.value(QStringLiteral("aside")).toArray())
    if (Own(v.toString()) || Companion(v.toString())) r->aside << v.toString();
  return true;
}

// Puts the old files back and takes the new ones out: a new file in the
// target is known by its inode, so that nothing else there is touched.
// False when a file could not be put back (the record then stays).
bool Undo(const QString& scratch, const QString& target, const Record& r) {
  bool ok = true;
  auto isNew = [&](const QString& name) {
    struct stat st;
    const int i = int(r.names.indexOf(name));
    return i >= 0 && Exists(target + QLatin1Char('/') + name, &st) && qulonglong(st.st_ino) == r.inodes[i] &&
           !Exists(scratch + QLatin1Char('/') + name);
  };
  for (const QString& name : r.aside) {
    const QString old = scratch + QLatin1Char('/') + kAside + QLatin1Char('/') + name;
    const QString t = target + QLatin1Char('/') + name;
    if (!Exists(old)) continue;  // never moved aside
    if (Exists(t) && !isNew(name)) continue;
    if (!RenameOver(old, t)) ok = false;
  }
  for (const QString& name : r.names)
    if (!r.aside.contains(name) && isNew(name) && !QFile::remove(target + QLatin1Char('/') + name)) ok = false;
  SyncFolder(target);
  if (!ok) return false;
  QFile::remove(scratch + QLatin1Char('/') + kRecord);
  SyncFolder(scratch);
  return true;
}

}  // namespace

Scratch::Scratch(const QString& target) : mTarget(QDir::cleanPath(QFileInfo(target).absoluteFilePath())) {
  const QFileInfo where(mTarget);
  if (!QDir().mkpath(where.absolutePath())) return;
  // Made, then held: a sweep that removed it in between leaves the lock on
  // a folder no longer there, and another name is taken.
  for (int attempt = 0; attempt < 8 && mFd < 0; ++attempt) {
    const QString path = where.absolutePath() + QStringLiteral("/.") + where.fileName() + kMark +
                         QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    if (!QDir().mkdir(path)) continue;
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && Same(fd, path)) {
      mFd = fd;
      mPath = path;
    } else {
      ::close(fd);
    }
  }
}

Scratch::~Scratch() {
  if (mFd < 0) return;
  if (!mKeep) QDir(mPath).removeRecursively();
  ::close(mFd);
}

bool Scratch::Place(QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!Ready()) return fail(QStringLiteral("无法创建目录:") + mPath);
  if (!Exists(mTarget)) {
    // The new project folder and its files get the modes of new ones there.
    const vb::FileModes::Mode folder = vb::FileModes::For(mTarget, true);
    vb::FileModes::Give(mPath, folder);
    struct stat made;
    const gid_t group = folder.group != gid_t(-1) ? folder.group
                        : ::stat(Native(mPath).constData(), &made) == 0 ? made.st_gid : gid_t(-1);
    for (const QString& name : QDir(mPath).entryList(QDir::Files | QDir::Hidden))
      vb::FileModes::Give(mPath + QLatin1Char('/') + name, vb::FileModes::NewIn(folder.bits, group));
    if (!RenameOver(mPath, mTarget)) return fail(QStringLiteral("无法创建目录:") + mTarget);
    mKeep = true;
    SyncFolder(QFileInfo(mTarget).absolutePath());
    return true;
  }
  if (!QFileInfo(mTarget).isDir() || ::access(Native(mTarget).constData(), W_OK) != 0)
    return fail(QStringLiteral("无法写入目录:") + mTarget);
  // A project that another installation has open is not replaced under it;
  // the lock is held while the files change, so that none opens it meanwhile.
  const QString targetDatabase = mTarget + QStringLiteral("/林权.fpd");
  ProjectLock lock;
  if (!ProjectLock::HeldHere(targetDatabase) && lock.Take(targetDatabase) != ProjectLock::State::Held)
    return fail(lock.Notice() + QStringLiteral(",不能导出到该目录！"));

  // Every target first: a file of the set that cannot be replaced stops the
  // placing before anything moves (access() sees an immutable file also for
  // root).
  Record r;
  for (const QString& name : QDir(mPath).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
    if (!Own(name)) continue;
    struct stat st;
    if (!Exists(mPath + QLatin1Char('/') + name, &st)) continue;
    r.names << name;
    r.inodes << qulonglong(st.st_ino);
  }
  for (const QString& name : r.names + QStringList{QStringLiteral("林权.fpd-journal"), QStringLiteral("林权.fpd-wal"),
                                                    QStringLiteral("林权.fpd-shm")}) {
    const QString t = mTarget + QLatin1Char('/') + name;
    struct stat st;
    if (!Exists(t, &st)) continue;
    if (Companion(name) && !r.names.contains(QStringLiteral("林权.fpd"))) continue;
    if (S_ISDIR(st.st_mode) || ::access(Native(t).constData(), W_OK) != 0)
      return fail(QStringLiteral("无法替换文件:") + t);
    r.aside << name;
  }
  // The new files get the modes of those they replace (or of new ones there).
  for (const QString& name : r.names)
    vb::FileModes::GiveModeOf(mTarget + QLatin1Char('/') + name, mPath + QLatin1Char('/') + name);
  const QString aside = mPath + QLatin1Char('/') + kAside;
  if (!QDir().mkdir(aside) || !WriteRecord(mPath, r)) return fail(QStringLiteral("无法写入目录:") + mPath);
  ProjectUnit::Mark("export-recorded");

  QString why;
  for (int i = 0; i < r.aside.size() && why.isEmpty(); ++i) {
    const QString t = mTarget + QLatin1Char('/') + r.aside[i];
    if (Injected("export-aside-" + QByteArray::number(i + 1)) || !RenameOver(t, aside + QLatin1Char('/') + r.aside[i]))
      why = QStringLiteral("无法替换文件:") + t;
    else
      Step("export-aside", i + 1);
  }
  for (int i = 0; i < r.names.size() && why.isEmpty(); ++i) {
    const QString t = mTarget + QLatin1Char('/') + r.names[i];
    if (Injected("export-in-" + QByteArray::number(i + 1)) || !RenameOver(mPath + QLatin1Char('/') + r.names[i], t))
      why = QStringLiteral("无法写入文件:") + t;
    else
      Step("export-in", i + 1);
  }
  if (!why.isEmpty()) {
    // What could not be put back stays with its record for the next sweep.
    if (!Undo(mPath, mTarget, r)) mKeep = true;
    return fail(why);
  }
  SyncFolder(mTarget);
  SyncFolder(aside);
  QFile::remove(mPath + QLatin1Char('/') + kRecord);
  SyncFolder(mPath);
  ProjectUnit::Mark("export-placed");
  return true;
}

int Sweep(const QString& parent, const QString& name) {
  int removed = 0;
  const QString folder = QDir::cleanPath(QFileInfo(parent).absoluteFilePath());
  for (const QString& entry : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
    const QRegularExpressionMatch m = ScratchName().match(entry);
    if (!m.hasMatch()) continue;
    const QString target = m.captured(1);
    if ((!name.isEmpty() && target != name) || target == QStringLiteral(".") || target == QStringLiteral(".."))
      continue;
    const QString path = folder + QLatin1Char('/') + entry;
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // Held: its export runs.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !Same(fd, path)) {
      ::close(fd);
      continue;
    }
    Record r;
    bool done = true;
    if (ReadRecord(path, &r)) {
      const QString t = folder + QLatin1Char('/') + target;
      const QFileInfo ti(t);
      // A target that is no plain folder any more is left to the user.
      done = ti.isDir() && !ti.isSymLink() && Undo(path, t, r);
    }
    if (done && QDir(path).removeRecursively()) ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace ExportPlacing
