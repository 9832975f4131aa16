/*
 * Keeps the workbench's folder and file settings and supplies the steps its passes are built from.
 * Settings are read from the store at each call, and defaults that depend on the work folder are
 * worked out then, not stored. A Pass reports through the WorkbenchRun it holds by reference, so
 * the run has to outlive it. OpenDatabase comes before ReadRows and ConnectFolder before Layer; a
 * step that fails records its reason through Fail, and the caller only has to return.
 */
#include "import/workbench/Workbench.h"

#include <QDir>
#include <QFileInfo>

#include "data/AppSettings.h"
#include "foundation/VBApi.h"
#include "foundation/VBNormal.h"
#include "platform/vb/Interaction.h"

namespace workbench {

namespace {

// Together with the section name this is the key of the stored settings; with either changed,
// values saved earlier are no longer found.
const QString kApp = QStringLiteral("Tarvokin");
const QString kSection = QStringLiteral("Workbench");

QString Folder(const QString& key) {
  QString f = GetSetting(kApp, kSection, key).trimmed();
  // Separators are unified before the trailing ones are cut, so "D:\data\" and "D:/data/" both
  // give "D:/data". The size test keeps a lone "/" from becoming empty.
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  return f;
}

void SaveFolder(const QString& key, const QString& folder) {
  // The same clean-up as in Folder, so a blank entry is stored as empty and counts as not chosen.
  QString f = folder.trimmed();
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  SaveSetting(kApp, kSection, key, f);
}

// Of a failed statement: the provider's reason, or the statement itself.
QString Reason(VBDbOper& db) {
  const QString why = db.Connection.LastError().Description;
  return why.isEmpty() ? db.LastStatement() : why;
}

}  // namespace

QString WorkFolder() { return Folder(QStringLiteral("WorkFolder")); }
void SetWorkFolder(const QString& folder) { SaveFolder(QStringLiteral("WorkFolder"), folder); }

QString TidiedFolderOf(const QString& workFolder) {
  // Without this test an unset work folder would give the bare name "_整理", a path relative to the
  // current directory.
  if (workFolder.isEmpty()) return QString();
  // The argument need not come from WorkFolder(), so trailing slashes are cut here too: "D:/a/"
  // would otherwise give "D:/a/_整理", a folder inside the work folder instead of beside it.
  QString f = workFolder;
  while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  return f + QStringLiteral("_整理");
}

QString TidiedFolder() {
  const QString set = Folder(QStringLiteral("TidiedFolder"));
  // The default follows a later change of work folder as long as no tidied folder is set. With
  // neither set, the result is empty.
  return set.isEmpty() ? TidiedFolderOf(WorkFolder()) : set;
}
void SetTidiedFolder(const QString& folder) { SaveFolder(QStringLiteral("TidiedFolder"), folder); }

QString ClosingSound() { return GetSetting(kApp, kSection, QStringLiteral("ClosingSound")).trimmed(); }
void SetClosingSound(const QString& path) { SaveSetting(kApp, kSection, QStringLiteral("ClosingSound"), path); }

QString DuplicateListPath() {
  const QString set = GetSetting(kApp, kSection, QStringLiteral("DuplicateList")).trimmed();
  if (!set.isEmpty()) return set;
  const QString work = WorkFolder();
  return work.isEmpty() ? QString() : work + QStringLiteral("/a1.txt");
}
void SetDuplicateListPath(const QString& path) {
  SaveSetting(kApp, kSection, QStringLiteral("DuplicateList"), path);
}

WorkbenchRun RunOfSettings() {
  // The folders are copied into the run, so changing the settings afterwards leaves this run as it
  // is.
  WorkbenchRun run;
  run.workFolder = WorkFolder();
  run.tidiedFolder = TidiedFolder();
  return run;
}

QString DatabasePathOf(const QString& folder) {
  // Only joins the names and checks nothing on disk. An empty folder would give a path relative to
  // the current directory, which OpenDatabase rules out beforehand.
  return QDir(folder).filePath(QString::fromUtf8(kDatabaseName));
}
QString LinkFolderOf(const QString& workFolder) { return QDir(workFolder).filePath(QStringLiteral("关联")); }
QString BackupLinkFolderOf(const QString& workFolder) {
  return QDir(workFolder).filePath(QStringLiteral("备份_关联"));
}

QString Text(const ado::Field& field) { return myVBNormal().FieldValue(field); }

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// ---- Pass --------------------------------------------------------------------

Pass::Pass(WorkbenchRun& run) : mRun(run) { mRun.failure.clear(); }

Pass::~Pass() {
  // The window goes first because it stays on top of all windows and would lie over the message
  // box. Being in the destructor, both steps also run on a pass's early returns.
  CloseProgress();
  ShowNotes();
}

bool Pass::Fail(const QString& why) {
  // A later failure replaces an earlier one, so the run holds the last reason given.
  mRun.failure = why;
  CloseProgress();
  return false;
}

bool Pass::OpenDatabase(const QString& folder) {
  if (folder.trimmed().isEmpty()) return Fail(QStringLiteral("数据库连接失败！\n没有选择工作文件夹。"));
  const QString path = DatabasePathOf(folder);
  // The file test comes first, so a missing database is not passed to the provider. There may then
  // be no provider reason, and the message ends with the path.
  if (!QFileInfo(path).isFile() || !mDb.OpenDataBaseAccess(path, QString(), false)) {
    const QString why = mDb.Connection.LastError().Description;
    return Fail(QStringLiteral("数据库连接失败！\n%1%2").arg(QDir::toNativeSeparators(path),
                                                          why.isEmpty() ? QString() : QStringLiteral("\n") + why));
  }
  return true;
}

bool Pass::ReadRows(const QString& statement, ado::Recordset& rows, const QVariantList& params) {
  const bool ok = params.isEmpty() ? mDb.Query(statement, rows, false) : mDb.Query(statement, params, rows, false);
  // A query that succeeds without delivering a recordset also fails here, so callers can use
  // `rows` after true. A recordset without rows is no failure.
  if (!ok || rows.IsNothing()) return Fail(QStringLiteral("无法读取“%1”：%2").arg(statement, Reason(mDb)));
  return true;
}

bool Pass::ConnectFolder(const QString& folder) {
  if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
    return Fail(QStringLiteral("无法打开文件夹：%1").arg(QDir::toNativeSeparators(folder)));
  // The call gets a copy of its own, and the message still names the folder as the caller gave it.
  QString path = folder;
  if (!mShp.OpenDataBase(path, true))
    return Fail(QStringLiteral("无法打开文件夹：%1").arg(QDir::toNativeSeparators(folder)));
  return true;
}

std::optional<mo::MapLayer> Pass::Layer(const QString& name) {
  std::optional<mo::MapLayer> layer = mShp.GetLayer(name);
  if (!layer || !layer->Valid()) {
    // Fail's false is dropped because this method returns an optional; the caller sees nullopt
    // with the reason already in the run.
    Fail(QStringLiteral("文件夹%1中没有图层“%2”。").arg(QDir::toNativeSeparators(mShp.FolderPath()), name));
    return std::nullopt;
  }
  return layer;
}

std::shared_ptr<mo::Recordset> Pass::WritableRecords(const mo::MapLayer& layer) {
  std::shared_ptr<mo::Recordset> rs = layer.Records();
  if (!rs || !rs->Updatable()) {
    Fail(QStringLiteral("图层“%1”不能写入。").arg(layer.Name()));
    return nullptr;
  }
  return rs;
}

bool Pass::Save(mo::Recordset& records, const QString& layerName) {
  // Until this succeeds the edits are not known to be in the files, so callers add to the run's
  // count only after true.
  if (records.StopEditing()) return true;
  return Fail(QStringLiteral("图层“%1”的修改没能写入文件。").arg(layerName));
}

void Pass::OpenProgress(int max, const QString& caption) {
  mProgress.SetProgressBar(0, false, max, caption, nullptr);
}

// True handles pending events, so other code of the program can run between two rows of a pass.
void Pass::Step() { mProgress.AddProgressBar(true); }

void Pass::CloseProgress() { mProgress.CloseProgressBar(); }

void Pass::ShowNotes() {
  if (mNotes.isEmpty()) return;
  constexpr int kShown = 20;
  QStringList lines = mNotes.mid(0, kShown);
  // The figure is the total, not the remainder: 25 notes show the first 20 and then "……共25条。". It
  // has to be taken before the list is cleared.
  if (mNotes.size() > kShown) lines << QStringLiteral("……共%1条。").arg(mNotes.size());
  // Emptied before the box opens, so the destructor's call does not show the same notes again.
  mNotes.clear();
  vb::MsgBox(QStringLiteral("以下内容没有写入：\n") + lines.join(QLatin1Char('\n')), vb::vbInformation,
             QStringLiteral("提示"));
}

void Pass::PlayClosingSound() {
  const QString sound = ClosingSound();
  if (!sound.isEmpty()) myVBApi().PlaySound(sound);
}

}  // namespace workbench
