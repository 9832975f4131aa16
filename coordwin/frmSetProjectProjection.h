#pragma once
// "工程坐标系统": converts a project into another coordinate system. The
// project it reads is never changed: a converted copy (林区 and 林带 carried
// into the target system with their symbol files, 林权.fpd copied as it is)
// is written into a folder the user chooses, and the window offers to open
// it at once. The copy is written under temporary names and put in place
// only when every file is written, so a failed conversion leaves the target
// folder as it was.
//
// One instance, Instance(), created on first use. Showing it (or
// LoadProject on a window not loaded yet) loads it from the system
// coordinate system; closing it unloads it, forgetting the target and the
// project. The main window reaches it by its command 工程坐标系统 and from
// the project opening, which asks ProjectNeedsConversion first. Without a
// registered main window (MainWindowLink) there is no open project to
// close and nothing to open after the conversion.

#include <QDialog>
#include <QString>

#include "coordwin/frmProjectionList.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSetProjectProjection : public QDialog, public CoordinateSystemCaller {
  Q_OBJECT
 public:
  explicit frmSetProjectProjection(QWidget* parent = nullptr);
  ~frmSetProjectProjection() override;

  // The one instance, created on first use.
  static frmSetProjectProjection& Instance();

  // Whether opening the project of `path` (its 林权.fpd) needs the
  // conversion question: true when the system of its 林区.prj is not the
  // system coordinate system (PROJ equivalence, not names). *question then
  // holds the question with both library names.
  static bool ProjectNeedsConversion(const QString& path, QString* question = nullptr);

  // Writes the project of `sourceFolder` into `targetFolder` carried into
  // `cs`: 林区 and 林带 (with their .xml when there is one) and 林权.fpd.
  // Everything goes first to a scratch folder inside the target; the files
  // of those names already in the target are replaced only when all are
  // written. False, with the target as it was and *error saying why, on any
  // failure, and when the target is the source folder. The source folder is
  // only read.
  static bool WriteConvertedProject(const QString& sourceFolder, const QString& targetFolder,
                                    const mo::CoordSys& cs, QString* error = nullptr);

  // Takes the project of `path` (its 林权.fpd): Text1 shows it, the source
  // system is that of its 林区.prj. The path is not tested.
  void LoadProject(const QString& path);
  // "保存": checks, asks for the target folder, writes the copy and offers
  // to open it.
  void ConvertProject();

  // The source system's library name ("" with no project) and the target's.
  QString SourceName() const { return mSourceName; }
  QString TargetName() const { return mTargetName; }

  QGroupBox* Frame1 = nullptr;
  QLabel* Label2 = nullptr;        // "工程目录:"
  QLineEdit* Text1 = nullptr;      // the project's 林权.fpd, read-only
  QPushButton* Command4 = nullptr; // "..."
  QLabel* Label1 = nullptr;        // source " => " target, in red
  QPushButton* Command2 = nullptr; // "新坐标系统"
  QPushButton* Command3 = nullptr; // "保存"
  QPushButton* Command1 = nullptr; // "返回"

  void Command4_Click();
  void Command2_Click();
  void Command3_Click() { ConvertProject(); }
  void Command1_Click();

  void done(int r) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void Form_Unload();
  void RewriteLabel();

  bool mLoaded = false;
  mo::CoordSys mSourceSystem;
  QString mSourceName;
  QString mTargetName;
};
