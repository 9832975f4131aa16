#pragma once
// The shared course of a workbench pass, and the workbench's settings.
//
// A pass opens the workbench database of its folder on a connection of its
// own (the open project's connection is never touched), connects the
// folder's shapefiles, reads its source rows, walks them under a progress
// window and writes its records, each one on disk adding 1 to the window's
// counter (a feature counts once its layer's files are written). Whatever stops it (no database, no folder, a layer missing or
// not writable, a source table that cannot be read) is said in the run's
// `failure`, and the pass returns false; the program and the other passes
// go on. Rows that a pass cannot take (a document refused, a record the
// layer does not take) are noted and listed to the user at the end of the
// pass, after which it goes on with the next row.
//
// Settings (per user, application "Tarvokin", section "Workbench"):
// WorkFolder, TidiedFolder (empty: beside the work folder, its name followed
// by "_整理"), ClosingSound (a wave file; empty: none), DuplicateList (the
// duplicate list file; empty: "a1.txt" in the work folder).

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "data/VBDbOper.h"
#include "foundation/VBProgressBar.h"
#include "import/workbench/WorkbenchRun.h"
#include "map/core/MoOpenShp.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"

namespace workbench {

// ---- settings ---------------------------------------------------------------
// Folders end without a separator; empty when not chosen yet.
QString WorkFolder();
void SetWorkFolder(const QString& folder);
// The setting when one is made, else the work folder's sibling "<name>_整理".
QString TidiedFolder();
QString TidiedFolderOf(const QString& workFolder);
void SetTidiedFolder(const QString& folder);
QString ClosingSound();
void SetClosingSound(const QString& path);
QString DuplicateListPath();
void SetDuplicateListPath(const QString& path);
// The run of the current settings (folders only; count and failure empty).
WorkbenchRun RunOfSettings();

// The workbench database of a folder.
QString DatabasePathOf(const QString& folder);
inline constexpr char kDatabaseName[] = "Database1.mdb";
// The link folder and the backup link folder of a work folder.
QString LinkFolderOf(const QString& workFolder);
QString BackupLinkFolderOf(const QString& workFolder);

// ---- the course of a pass ---------------------------------------------------
class Pass {
 public:
  explicit Pass(WorkbenchRun& run);
  // Closes the progress window; shows the notes not shown yet.
  ~Pass();
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  WorkbenchRun& Run() { return mRun; }

  // Sets the run's failure and returns false, for `return pass.Fail(...)`.
  bool Fail(const QString& why);

  // Opens <folder>/Database1.mdb (no database password) on the pass's own
  // connection; fails with "数据库连接失败！" and the file.
  bool OpenDatabase(const QString& folder);
  VBDbOper& Db() { return mDb; }
  // Reads the rows of `statement` (a bare table name reads the table) with
  // the values bound to its "?" marks; fails with the provider's reason.
  bool ReadRows(const QString& statement, ado::Recordset& rows, const QVariantList& params = {});

  // Connects the folder's shapefiles afresh; fails when it is no folder.
  bool ConnectFolder(const QString& folder);
  // The layer `name` of the folder connected; fails when it is missing.
  std::optional<mo::MapLayer> Layer(const QString& name);
  // Its records, which must be writable; null (failed) otherwise.
  std::shared_ptr<mo::Recordset> WritableRecords(const mo::MapLayer& layer);
  // Writes the edits of the records to the layer's files; fails when that
  // fails.
  bool Save(mo::Recordset& records, const QString& layerName);

  // Progress window over `max` steps (0 counts as 1), on top of all
  // windows; one step lets pending events run.
  void OpenProgress(int max, const QString& caption = QStringLiteral("进度条"));
  void Step();
  void CloseProgress();
  VBProgressBar& Progress() { return mProgress; }

  // One record written: the counter goes up.
  void Count(int n = 1) { mRun.Count(n); }
  // A record put into a layer's edit buffer: it counts only once Written()
  // says the buffers reached the files, so a failed write counts nothing.
  void Buffered(int n = 1) { mBuffered += n; }
  void Written() {
    mRun.Count(mBuffered);
    mBuffered = 0;
  }
  // A row that could not be taken, listed to the user at the end.
  void Note(const QString& line) { mNotes << line; }
  const QStringList& Notes() const { return mNotes; }
  // Shows the notes in one box (when there are any) and forgets them.
  void ShowNotes();
  // The closing sound of the settings, when one is set.
  void PlayClosingSound();

 private:
  WorkbenchRun& mRun;
  VBDbOper mDb;
  MoOpenShp mShp;
  VBProgressBar mProgress;
  QStringList mNotes;
  int mBuffered = 0;
};

// A field of a record as the passes read it: the trimmed text, "" for NULL.
QString Text(const ado::Field& field);
// True when both names are the same, without regard to case.
bool SameName(const QString& a, const QString& b);

}  // namespace workbench
