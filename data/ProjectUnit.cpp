#include "data/ProjectUnit.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <cstdio>
#include <cstdlib>

#include "data/ProjectLock.h"
#include "data/ProjectRecords.h"
#include "data/VBDbOper.h"
#include "platform/vb/FileModes.h"

namespace {

const QString kScratchPrefix = QStringLiteral(".工作单元-");
const QString kIntentFile = QStringLiteral("intent.json");
// The row of 系统参数 that says a unit's database change is committed.
const QString kMarkerKey = QStringLiteral("工作单元");

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

void SyncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool Writable(const QString& path) {
  return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

bool RenameOver(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A path of the unit's files as the intent file keeps it: relative to the
// database's folder, so that a project folder moved whole still recovers.
QString Relative(const QString& folder, const QString& path) {
  return QDir(folder).relativeFilePath(path);
}
QString Absolute(const QString& folder, const QString& stored) {
  return QDir::cleanPath(QDir(folder).absoluteFilePath(stored));
}

// Whether the unit's row is in the database; -1 when that cannot be read
// (nothing may be decided then).
int Committed(VBDbOper& db, const QString& token) {
  ado::Recordset rs;
  if (!db.Query(QStringLiteral("select count(*) from 系统参数 where 参数名称 = ? and 参数值 = ?"),
                {kMarkerKey, token}, rs, false) ||
      rs.Eof())
    return -1;
  return rs.Fields(0).Value().toLongLong() > 0 ? 1 : 0;
}

void ClearMarker(VBDbOper& db, const QString& token) {
  db.Query(QStringLiteral("delete from 系统参数 where 参数名称 = ? and 参数值 = ?"), {kMarkerKey, token},
           false);
}

// The files a unit writes: those of the project's two layers, and the index
// files of other programs that a layer's write removes.
bool LayerFileName(const QString& name) {
  static const QStringList kLayers{QStringLiteral("林区"), QStringLiteral("林带")};
  static const QStringList kSuffixes{QStringLiteral("shp"), QStringLiteral("shx"), QStringLiteral("dbf"),
                                     QStringLiteral("cpg"), QStringLiteral("sbn"), QStringLiteral("sbx"),
                                     QStringLiteral("qix"), QStringLiteral("ind"), QStringLiteral("idm")};
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  return dot > 0 && kLayers.contains(name.left(dot)) && kSuffixes.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

// What a record may name: the files a unit writes and its scratch folders,
// in the database's folder or one the caller names, reached through no
// symbolic link that leads elsewhere. A record is read from the project
// folder, which anyone may have written: it is data, and what it names is
// checked before anything is removed or renamed.
class RecordCheck {
 public:
  explicit RecordCheck(const QStringList& folders) {
    for (const QString& f : folders) {
      const QString c = QFileInfo(f).canonicalFilePath();
      if (!c.isEmpty()) mFolders << c;
    }
  }
  // A path as a record keeps it: relative, without "..".
  static bool Plain(const QString& stored) {
    return !stored.isEmpty() && QDir::isRelativePath(stored) &&
           !stored.split(QLatin1Char('/')).contains(QStringLiteral(".."));
  }
  // The folder of `path` is one of the unit's folders.
  bool InFolders(const QString& path) const {
    return mFolders.contains(QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath());
  }
  // A scratch folder of unit `token`; never a link, which a removal would
  // follow.
  bool Scratch(const QString& path, const QString& token) const {
    const QFileInfo fi(path);
    return fi.fileName() == kScratchPrefix + token && InFolders(path) && !fi.isSymLink();
  }
  // A layer file of a unit's folders; a link only to another such place.
  bool Target(const QString& path) const {
    const QFileInfo fi(path);
    if (!LayerFileName(fi.fileName()) || !InFolders(path)) return false;
    if (!fi.isSymLink()) return true;
    const QString to = fi.canonicalFilePath();
    return !to.isEmpty() && InFolders(to);
  }
  // A new file in a scratch folder of the unit, not a link.
  bool Prepared(const QString& path, const QString& token) const {
    return Scratch(QFileInfo(path).absolutePath(), token) && !QFileInfo(path).isSymLink();
  }

 private:
  QStringList mFolders;
};

// What a unit left: its intent (when it got that far) and its folders.
struct LeftUnit {
  QString token;
  QString scratch;  // in the database's folder
  bool hasIntent = false;
  QStringList targets, prepared, removed, scratchFolders;
  QStringList refused;  // what it names that recovery must not touch
};

void Refuse(LeftUnit* u, const QString& what) {
  u->refused << QDir::toNativeSeparators(u->scratch) + QStringLiteral(": ") + what;
}

// Reads the intent of `u`; false when there is none (or it is not whole).
// A record that this installation did not seal for this project is refused
// whole; entries that are not the unit's own files go to `u->refused`.
bool ReadIntent(const QString& folder, const QString& database, const RecordCheck& check, LeftUnit* u) {
  QJsonObject o;
  QString why;
  switch (ProjectRecords::Open(u->scratch + QLatin1Char('/') + kIntentFile, &o, &why)) {
    case ProjectRecords::Found::None:
      return false;
    case ProjectRecords::Found::Refused:
      Refuse(u, kIntentFile + QStringLiteral(" ") + why);
      return true;
    case ProjectRecords::Found::Sealed:
      break;
  }
  if (o.value(QStringLiteral("unit")).toString() != u->token ||
      o.value(QStringLiteral("database")).toString() != database) {
    Refuse(u, kIntentFile + QStringLiteral(" 不是本工程的记录"));
    return true;
  }
  // Each entry as the record holds it, checked, into `into` or refused.
  auto take = [&](const QJsonValue& v, auto ownFile, QStringList* into) {
    const QString stored = v.toString();
    const QString resolved = Absolute(folder, stored);
    if (RecordCheck::Plain(stored) && ownFile(resolved))
      *into << resolved;
    else
      Refuse(u, v.isString() ? stored
                             : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)));
  };
  const auto target = [&](const QString& p) { return check.Target(p); };
  for (const QJsonValue& v : o.value(QStringLiteral("replace")).toArray()) {
    const QJsonArray pair = v.toArray();
    take(pair.at(0), target, &u->targets);
    take(pair.at(1), [&](const QString& p) { return check.Prepared(p, u->token); }, &u->prepared);
  }
  for (const QJsonValue& v : o.value(QStringLiteral("remove")).toArray()) take(v, target, &u->removed);
  for (const QJsonValue& v : o.value(QStringLiteral("scratch")).toArray())
    take(v, [&](const QString& p) { return check.Scratch(p, u->token); }, &u->scratchFolders);
  return true;
}

const QRegularExpression& ScratchName() {
  static const QRegularExpression re(QStringLiteral("^\\.工作单元-(.+)$"));
  return re;
}

// What stopped units left in the folders of a project: each scratch folder
// is the unit's own only when this installation made it for this project's
// database; an empty one of the user's is a unit stopped as it began. A
// folder with more scratch folders than stopped units leave is told whole
// (`crowded`), not walked.
std::vector<LeftUnit> FindLeft(const QString& databasePath, const QStringList& otherFolders,
                               QStringList* crowded = nullptr) {
  const QString folder = FolderOf(databasePath);
  const QString database = ProjectRecords::Canonical(databasePath);
  std::vector<LeftUnit> out;
  QStringList folders{folder};
  for (const QString& other : otherFolders) {
    const QString f = QDir::cleanPath(QFileInfo(other).absoluteFilePath());
    if (!f.isEmpty() && !folders.contains(f)) folders << f;
  }
  const RecordCheck check(folders);
  for (const QString& f : folders) {
    bool more = false;
    const QStringList dirs = ProjectRecords::Entries(f, ScratchName(), ProjectRecords::kMaxScratch, &more);
    if (more) {
      if (crowded)
        *crowded << QDir::toNativeSeparators(f) +
                        QStringLiteral(": 工作单元临时目录(%1*)多于 %2 个,未逐一处理")
                            .arg(kScratchPrefix)
                            .arg(ProjectRecords::kMaxScratch);
      continue;
    }
    for (const QString& d : dirs) {
      LeftUnit u;
      u.token = d.mid(kScratchPrefix.size());
      u.scratch = f + QLatin1Char('/') + d;
      QString why;
      // A link in place of a scratch folder: its removal would empty the
      // folder it leads to.
      if (QFileInfo(u.scratch).isSymLink())
        Refuse(&u, QStringLiteral("-> ") + QDir::toNativeSeparators(QFileInfo(u.scratch).symLinkTarget()));
      else if (ProjectRecords::OwnFolder(u.scratch, nullptr) && ProjectRecords::EmptyFolder(u.scratch))
        ;  // stopped before its record: nothing in it to decide on
      else if (!ProjectRecords::MadeHere(u.scratch, QStringLiteral("unit"), database, &why))
        Refuse(&u, why);
      else if (f == folder)
        u.hasIntent = ReadIntent(folder, database, check, &u);
      out.push_back(std::move(u));
    }
  }
  return out;
}

// Whether a unit's scratch folder (not a link) belongs to another user.
bool OtherUsers(const QString& scratch) {
  struct stat st {};
  return ::lstat(QFile::encodeName(scratch).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid != ::geteuid();
}

// The account that owns a unit's scratch folder, as a notice names it.
QString OwnerOf(const QString& scratch) {
  struct stat st {};
  if (::lstat(QFile::encodeName(scratch).constData(), &st) != 0) return QStringLiteral("未知");
  const struct passwd* pw = ::getpwuid(st.st_uid);
  return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid);
}

void RemoveFolders(const LeftUnit& u) {
  for (const QString& s : u.scratchFolders) ProjectRecords::RemoveTree(s);
  ProjectRecords::RemoveTree(u.scratch);
}

// Puts the prepared files of a committed unit in place; those already moved
// are gone from the scratch folder.
bool RollForward(const LeftUnit& u) {
  QSet<QString> touched;
  for (int i = 0; i < u.targets.size(); ++i) {
    if (!QFileInfo::exists(u.prepared[i])) continue;
    if (!RenameOver(u.prepared[i], u.targets[i])) return false;
    touched << FolderOf(u.targets[i]);
  }
  for (const QString& r : u.removed) {
    QFile::remove(r);
    touched << FolderOf(r);
  }
  for (const QString& f : touched) SyncFolder(f);
  return true;
}

// Only the installation that holds the project may finish or undo what its
// folder holds: another holder may be in the middle of a unit of its own. Not
// held here, the lock is taken for the recovery; a lock that cannot be taken
// counts as held.
bool MayRecover(const QString& databasePath, ProjectLock* lock) {
  return ProjectLock::HeldHere(databasePath) || lock->Take(databasePath) == ProjectLock::State::Held;
}

}  // namespace

ProjectUnit::ProjectUnit(VBDbOper& db, const QString& databasePath)
    : mDb(db), mDatabasePath(databasePath), mFolder(FolderOf(databasePath)),
      mToken(QString::number(QRandomGenerator::global()->generate64(), 16)) {}

ProjectUnit::~ProjectUnit() {
  if (mActive) Rollback();
}

bool ProjectUnit::Fail(const QString& why) {
  mError = why;
  Rollback();
  return false;
}

bool ProjectUnit::Begin() {
  if (mActive) return true;
  mError.clear();
  if (mDatabasePath.isEmpty()) {
    mError = QStringLiteral("工程数据库未打开");
    return false;
  }
  if (!mDb.Connection.BeginTrans()) {
    mError = mDb.Connection.LastError().Description;
    return false;
  }
  mActive = true;
  Mark("begun");
  return true;
}

QString ProjectUnit::PreparedPathFor(const QString& target) {
  if (!mActive) return QString();
  const QFileInfo fi(target);
  const QString scratch = fi.absolutePath() + QLatin1Char('/') + kScratchPrefix + mToken;
  if (!mScratch.contains(scratch)) {
    // The database's folder holds the intent file: its scratch folder comes
    // first, so that a recovery finds every unit there.
    const QString own = mFolder + QLatin1Char('/') + kScratchPrefix + mToken;
    for (const QString& s : {own, scratch}) {
      if (mScratch.contains(s)) continue;
      if (!MakeScratch(s)) return QString();
      mScratch << s;
    }
  }
  return scratch + QLatin1Char('/') + fi.fileName();
}

void ProjectUnit::Replace(const QString& target, const QString& prepared) {
  const QString t = QFileInfo(target).absoluteFilePath();
  vb::FileModes::GiveModeOf(t, prepared);
  for (Entry& e : mReplaced)
    if (e.target == t) {
      if (e.prepared != prepared) QFile::remove(e.prepared);
      e.prepared = prepared;
      return;
    }
  mReplaced.push_back({t, prepared});
}

void ProjectUnit::Remove(const QString& target) {
  const QString t = QFileInfo(target).absoluteFilePath();
  if (!mRemoved.contains(t)) mRemoved << t;
}

void ProjectUnit::WhenPlaced(std::function<void()> done) { mWhenPlaced.push_back(std::move(done)); }

bool ProjectUnit::WriteIntent() {
  QJsonArray replace, remove, scratch;
  for (const Entry& e : mReplaced)
    replace.append(QJsonArray{Relative(mFolder, e.target), Relative(mFolder, e.prepared)});
  for (const QString& r : mRemoved) remove.append(Relative(mFolder, r));
  for (const QString& s : mScratch) scratch.append(Relative(mFolder, s));
  const QJsonObject o{{QStringLiteral("unit"), mToken},
                      {QStringLiteral("database"), ProjectRecords::Canonical(mDatabasePath)},
                      {QStringLiteral("replace"), replace},
                      {QStringLiteral("remove"), remove},
                      {QStringLiteral("scratch"), scratch}};
  const QString own = mFolder + QLatin1Char('/') + kScratchPrefix + mToken;
  if (!mScratch.contains(own)) {
    if (!MakeScratch(own)) return false;
    mScratch.prepend(own);
  }
  // Sealed, and written whole: a recovery reads all of it or none.
  return ProjectRecords::Seal(own + QLatin1Char('/') + kIntentFile, o);
}

bool ProjectUnit::MakeScratch(const QString& path) const {
  return ProjectRecords::MakeScratch(path, QStringLiteral("unit"), ProjectRecords::Canonical(mDatabasePath));
}

bool ProjectUnit::Commit() {
  if (!mActive) return Fail(QStringLiteral("工作单元未开始"));
  Mark("prepared");
  // A target that cannot be replaced stops the unit here, before the point of
  // no return (access() also sees an immutable file, as root does not by
  // the permission bits).
  for (const Entry& e : mReplaced) {
    const QFileInfo t(e.target);
    if ((t.exists() && !Writable(e.target)) || !Writable(t.absolutePath()))
      return Fail(QStringLiteral("不能改写文件：") + QDir::toNativeSeparators(e.target));
  }
  if ((!mReplaced.empty() || !mRemoved.isEmpty()) && !WriteIntent())
    return Fail(QStringLiteral("不能写入工作记录：") + QDir::toNativeSeparators(mFolder));
  Mark("intent");
  // The unit's row commits with the change: from here on it is done.
  if (!mDb.Query(QStringLiteral("delete from 系统参数 where 参数名称 = ?"), QVariantList{kMarkerKey}, false) ||
      !mDb.Query(QStringLiteral("insert into 系统参数 (参数名称, 参数值) values (?, ?)"),
                 {kMarkerKey, mToken}, false))
    return Fail(mDb.Connection.LastError().Description);
  if (!mDb.Connection.CommitTrans()) return Fail(mDb.Connection.LastError().Description);
  mActive = false;
  Mark("committed");

  QSet<QString> touched;
  bool placed = true;
  for (const Entry& e : mReplaced) {
    if (!RenameOver(e.prepared, e.target)) {
      placed = false;
      mError = QStringLiteral("不能替换文件：") + QDir::toNativeSeparators(e.target);
      break;
    }
    touched << FolderOf(e.target);
    Mark("placing");
  }
  if (!placed) {
    // The intent stays: the next recovery finishes it.
    std::fprintf(stderr, "tarvokin: %s\n", qUtf8Printable(mError));
    return true;
  }
  for (const QString& r : mRemoved) {
    QFile::remove(r);
    touched << FolderOf(r);
  }
  for (const QString& f : touched) SyncFolder(f);
  Mark("placed");
  for (const auto& done : mWhenPlaced) done();
  mWhenPlaced.clear();
  ClearMarker(mDb, mToken);
  Mark("cleared");
  RemoveScratch();
  return true;
}

void ProjectUnit::Rollback() {
  if (mActive) mDb.Connection.RollbackTrans();
  mActive = false;
  mWhenPlaced.clear();
  RemoveScratch();
}

void ProjectUnit::RemoveScratch() {
  // The database's folder last: its intent file is what a recovery looks at.
  for (auto s = mScratch.crbegin(); s != mScratch.crend(); ++s) ProjectRecords::RemoveTree(*s);
  mScratch.clear();
  mReplaced.clear();
  mRemoved.clear();
}

bool ProjectUnit::Recover(VBDbOper& db, const QString& databasePath, const QStringList& otherFolders,
                          QStringList* refused, QStringList* unfinished) {
  ProjectLock lock;
  if (!MayRecover(databasePath, &lock)) return false;
  QStringList crowded;
  const std::vector<LeftUnit> left = FindLeft(databasePath, otherFolders, &crowded);
  bool ok = crowded.isEmpty();
  if (refused) *refused << crowded;
  // A unit's scratch folders beside layers elsewhere go with its intent.
  QSet<QString> withIntent;
  for (const LeftUnit& u : left)
    if (u.hasIntent) withIntent << u.token;
  for (const LeftUnit& u : left) {
    if (!u.hasIntent && withIntent.contains(u.token)) continue;
    // A record that names anything but the unit's own files is left whole,
    // its files and row with it, and told.
    if (!u.refused.isEmpty()) {
      for (const QString& r : u.refused) std::fprintf(stderr, "tarvokin: 工作记录未处理: %s\n", qUtf8Printable(r));
      if (refused) *refused << u.refused;
      // Another user's unit whose change its row says is committed: only its
      // maker may put its files in place. (One of the user's own that is not
      // believed can never be finished: it is told, and the project opens.)
      if (unfinished && OtherUsers(u.scratch) && Committed(db, u.token) != 0) *unfinished << OwnerOf(u.scratch);
      ok = false;
      continue;
    }
    const int committed = u.hasIntent ? Committed(db, u.token) : 0;
    if (committed < 0) {
      ok = false;
      continue;
    }
    if (committed == 1) {
      if (!RollForward(u)) {
        ok = false;
        continue;
      }
      ClearMarker(db, u.token);
    }
    // Not committed (its prepared files are thrown away, the targets were
    // never touched), finished, or a leftover of either.
    RemoveFolders(u);
  }
  return ok;
}

bool ProjectUnit::Recover(const QString& databasePath, const QString& password,
                          const QStringList& otherFolders, QStringList* refused, QStringList* unfinished) {
  ProjectLock lock;
  if (!MayRecover(databasePath, &lock)) return false;
  QStringList crowded;
  if (FindLeft(databasePath, otherFolders, &crowded).empty()) {
    if (refused) *refused << crowded;
    return crowded.isEmpty();
  }
  VBDbOper db;
  if (!db.OpenDataBaseAccess(databasePath, password, false)) return false;
  const bool ok = Recover(db, databasePath, otherFolders, refused, unfinished);
  db.CloseDataBase();
  return ok;
}

QString ProjectUnit::DatabasePathOf(const VBDbOper& db) {
  const QString s = db.myConnectionString;
  const QString key = QStringLiteral("Data Source=");
  const int at = s.indexOf(key, 0, Qt::CaseInsensitive);
  if (at < 0) return QString();
  const int from = at + key.size();
  const int end = s.indexOf(QLatin1Char(';'), from);
  return s.mid(from, end < 0 ? -1 : end - from).trimmed();
}

void ProjectUnit::Mark(const char* point) {
  // Read each time: a test sets it in a child it forks.
  const QByteArray at = qgetenv("TARVOKIN_KILL_AT");
  if (!at.isEmpty() && at == point) ::raise(SIGKILL);
}
