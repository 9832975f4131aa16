#pragma once
// One unit of work on a project: a change that writes layer files and the
// project database together, so that after a stop at any moment (a kill, a
// power cut) both show the change or neither does.
//
//   ProjectUnit unit(db, databasePath);
//   unit.Begin();                      // the database transaction
//   ... statements on db ...
//   { mo::shp::StagedWrites staged(&unit); store->Commit(); }  // new files prepared
//   unit.Commit();                     // or Rollback(), or let it go
//
// New files are written into a scratch folder ".工作单元-<token>" beside
// their targets; nothing in place is touched before the commit. Commit
// writes the intent file (what replaces what) into the scratch folder of the
// database's folder, then commits the transaction together with a row of
// 系统参数 that names the unit, then renames the prepared files over their
// targets, and clears the row, the intent file and the scratch folders.
// The committed transaction is the point of no return: Recover, run before a
// project is opened, finishes the renames of a unit whose row is in the
// database and throws away the files of one whose row is not.
//
// The unit's transaction must be the outermost one of its connection (a
// nested BeginTrans only makes a savepoint). One unit at a time per project.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/mo/FileStager.h"

class VBDbOper;

class ProjectUnit : public mo::shp::FileStager {
 public:
  // A unit on the project database `db`, open on the file `databasePath`.
  ProjectUnit(VBDbOper& db, const QString& databasePath);
  ~ProjectUnit() override;  // not committed: rolled back
  ProjectUnit(const ProjectUnit&) = delete;
  ProjectUnit& operator=(const ProjectUnit&) = delete;

  // Begins the database transaction; false (Error() says why) when it
  // cannot begin.
  bool Begin();
  bool Active() const { return mActive; }

  QString PreparedPathFor(const QString& target) override;
  void Replace(const QString& target, const QString& prepared) override;
  void Remove(const QString& target) override;
  void WhenPlaced(std::function<void()> done) override;

  // Puts the unit in place. False, with everything rolled back, when the
  // intent file or the database commit fails or a target cannot be
  // written. Once the database has committed it is true: a rename that fails
  // then is finished by the next Recover.
  bool Commit();
  // Undoes the database change and removes the prepared files.
  void Rollback();
  QString Error() const { return mError; }

  // Finishes or undoes the units that a stopped process left in the folder
  // of `databasePath` (and in `otherFolders`, where layers may lie apart
  // within it), and removes scratch folders of finished units. `db` is open
  // on that database. False when a unit could not be finished (it stays for
  // the next time), and when another installation holds the project
  // (ProjectLock): nothing is touched then, as its units may be under way.
  // A scratch folder is the unit's only when this installation made it for
  // this very database and its records are sealed (ProjectRecords); a unit
  // whose record names anything but a layer file (林区.*, 林带.*) or a
  // scratch folder of its own in those folders, by a relative path without
  // ".." that no link leads out of them, is not touched either: its record,
  // files and row stay, and `refused` gets one line for each such entry. A
  // folder with more scratch folders than stopped units leave is not walked
  // and gets one line. `unfinished` gets the account of each unit of
  // another user whose change the database holds: only its maker may finish
  // it, and until then the layers lag behind the register, so the project
  // must not be written until its maker opens it again.
  static bool Recover(VBDbOper& db, const QString& databasePath,
                      const QStringList& otherFolders = {}, QStringList* refused = nullptr,
                      QStringList* unfinished = nullptr);
  // The same, opening the database with `password` only when a unit is
  // found; false also when it cannot be opened then.
  static bool Recover(const QString& databasePath, const QString& password,
                      const QStringList& otherFolders = {}, QStringList* refused = nullptr,
                      QStringList* unfinished = nullptr);

  // The file an open Jet connection string names ("" when none).
  static QString DatabasePathOf(const VBDbOper& db);

  // Crash tests: the process kills itself (SIGKILL) at the point named by
  // the environment variable TARVOKIN_KILL_AT.
  static void Mark(const char* point);

 private:
  struct Entry {
    QString target, prepared;
  };
  bool Fail(const QString& why);
  bool MakeScratch(const QString& path) const;
  bool WriteIntent();
  void RemoveScratch();

  VBDbOper& mDb;
  QString mDatabasePath;
  QString mFolder;  // of the database
  QString mToken;
  bool mActive = false;
  std::vector<Entry> mReplaced;
  QStringList mRemoved;
  QStringList mScratch;  // the scratch folders made, the database's first
  std::vector<std::function<void()>> mWhenPlaced;
  QString mError;
};
