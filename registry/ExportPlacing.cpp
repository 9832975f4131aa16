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
#include "data/ProjectRecords.h"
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

// The record of a placing: the target it was made for (its path and its
// identity), the new files with what proves them in place (a file put in
// place keeps its inode; its size and digest are its own), the old files
// moved aside.
struct Record {
  QStringList names;
  QList<ProjectRecords::FileProof> proofs;
  QStringList aside;
};

const QString kKind = QStringLiteral("export");

bool WriteRecord(const QString& scratch, const QString& target, const Record& r) {
  QJsonArray names, aside;
  for (int i = 0; i < r.names.size(); ++i)
    names.append(QJsonArray{r.names[i], QString::number(r.proofs[i].inode), QString::number(r.proofs[i].size),
                            QString::fromLatin1(r.proofs[i].sha256)});
  for (const QString& a : r.aside) aside.append(a);
  return ProjectRecords::Seal(scratch + QLatin1Char('/') + kRecord,
                              QJsonObject{{QStringLiteral("target"), ProjectRecords::Canonical(target)},
                                          {QStringLiteral("targetId"), ProjectRecords::Identity(target)},
                                          {QStringLiteral("new"), names},
                                          {QStringLiteral("aside"), aside}});
}

// Reads the record of a placing into `target`: None when there is none;
// Refused (why says what) when this installation did not seal it for this
// very target, or it names anything but an export's own files.
ProjectRecords::Found ReadRecord(const QString& scratch, const QString& target, Record* r, QString* why) {
  QJsonObject o;
  const ProjectRecords::Found found = ProjectRecords::Open(scratch + QLatin1Char('/') + kRecord, &o, why);
  if (found != ProjectRecords::Found::Sealed) return found;
  auto refuse = [why](const QString& what) {
    *why = what;
    return ProjectRecords::Found::Refused;
  };
  if (o.value(QStringLiteral("target")).toString() != ProjectRecords::Canonical(target) ||
      o.value(QStringLiteral("targetId")).toString() != ProjectRecords::Identity(target))
    return refuse(kRecord + QStringLiteral(" 不是为此目录所写"));
  for (const QJsonValue& v : o.value(QStringLiteral("new")).toArray()) {
    const QJsonArray entry = v.toArray();
    const QString name = entry.at(0).toString();
    bool inode = false, size = false;
    ProjectRecords::FileProof proof;
    proof.inode = entry.at(1).toString().toULongLong(&inode);
    proof.size = entry.at(2).toString().toLongLong(&size);
    proof.sha256 = entry.at(3).toString().toLatin1();
    if (!Own(name) || !inode || !size || proof.sha256.size() != 64)
      return refuse(kRecord + QStringLiteral(" 所记文件不属于工程: ") + name);
    r->names << name;
    r->proofs << proof;
  }
  for (const QJsonValue& v : o.value(QStringLiteral("aside")).toArray()) {
    if (!Own(v.toString()) && !Companion(v.toString()))
      return refuse(kRecord + QStringLiteral(" 所记文件不属于工程: ") + v.toString());
    r->aside << v.toString();
  }
  return found;
}

// Whether a plain file (not a link) is at `path`.
bool PlainFile(const QString& path) {
  struct stat st;
  return ::lstat(Native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Puts the old files back and takes the new ones out: a new file in the
// target is known by its inode, its size and its digest together, so that
// nothing else there is touched. False when a file could not be put back
// (the record then stays).
bool Undo(const QString& scratch, const QString& target, const Record& r) {
  bool ok = true;
  auto isNew = [&](const QString& name) {
    const int i = int(r.names.indexOf(name));
    ProjectRecords::FileProof now;
    return i >= 0 && !Exists(scratch + QLatin1Char('/') + name) &&
           ProjectRecords::Prove(target + QLatin1Char('/') + name, &now) && now.inode == r.proofs[i].inode &&
           now.size == r.proofs[i].size && now.sha256 == r.proofs[i].sha256;
  };
  for (const QString& name : r.aside) {
    const QString old = scratch + QLatin1Char('/') + kAside + QLatin1Char('/') + name;
    const QString t = target + QLatin1Char('/') + name;
    if (!Exists(old)) continue;  // never moved aside
    // Only a plain file goes back, and never over one the export did not put.
    if (!PlainFile(old) || (Exists(t) && !isNew(name)) || !RenameOver(old, t)) ok = false;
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
    if (!ProjectRecords::MakeScratch(path, kKind, ProjectRecords::Canonical(mTarget))) continue;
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
  if (!mKeep) ProjectRecords::RemoveTree(mPath);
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
    // The scratch folder's origin has no meaning in the project it became.
    QFile::remove(mTarget + QLatin1Char('/') + ProjectRecords::Origin());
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
    ProjectRecords::FileProof proof;
    if (!ProjectRecords::Prove(mPath + QLatin1Char('/') + name, &proof)) continue;
    r.names << name;
    r.proofs << proof;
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
  if (!QDir().mkdir(aside) || !WriteRecord(mPath, mTarget, r)) return fail(QStringLiteral("无法写入目录:") + mPath);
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

int Sweep(const QString& target, QStringList* left) {
  const QString cleaned = QDir::cleanPath(QFileInfo(target).absoluteFilePath());
  const QString folder = QFileInfo(cleaned).absolutePath();
  const QString name = QFileInfo(cleaned).fileName();
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return 0;
  auto tell = [&](const QString& path, const QString& why) {
    if (left) *left << QDir::toNativeSeparators(path) + QStringLiteral(": ") + why;
  };
  // Only this target's own scratch folders: those of other folders beside
  // it are theirs.
  const QRegularExpression mine(QStringLiteral("^\\.") + QRegularExpression::escape(name) +
                                QStringLiteral("\\.导出-[0-9a-f]{8}$"));
  bool more = false;
  const QStringList entries = ProjectRecords::Entries(folder, mine, ProjectRecords::kMaxScratch, &more);
  if (more) {
    tell(folder, QStringLiteral("导出临时目录(.%1.导出-*)多于 %2 个,未逐一处理").arg(name).arg(ProjectRecords::kMaxScratch));
    return 0;
  }
  const QString canonicalTarget = ProjectRecords::Canonical(cleaned);
  int removed = 0;
  for (const QString& entry : entries) {
    const QString path = folder + QLatin1Char('/') + entry;
    QString why;
    if (!ProjectRecords::OwnFolder(path, &why)) {
      tell(path, why);
      continue;
    }
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    // Held: its export runs.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !Same(fd, path)) {
      ::close(fd);
      continue;
    }
    bool done = false;
    if (ProjectRecords::EmptyFolder(path)) {
      done = true;  // an export stopped as it began
    } else if (!ProjectRecords::MadeHere(path, kKind, canonicalTarget, &why)) {
      tell(path, why);
    } else {
      Record r;
      const QFileInfo ti(cleaned);
      switch (ReadRecord(path, cleaned, &r, &why)) {
        case ProjectRecords::Found::None:
          done = true;  // placed, or never begun placing
          break;
        case ProjectRecords::Found::Refused:
          tell(path, why);
          break;
        case ProjectRecords::Found::Sealed:
          // A target that is no plain folder any more is left to the user.
          done = ti.isDir() && !ti.isSymLink() && Undo(path, cleaned, r);
          if (!done) tell(path, QStringLiteral("导出中断,原有文件未能全部放回,保存在其中的") + kAside);
          break;
      }
    }
    if (done && ProjectRecords::RemoveTree(path)) ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace ExportPlacing
