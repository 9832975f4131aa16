#pragma once
// "导入档案": brings the archive workbook into the register (ArchiveImport),
// exports its empty template with the county's townships and villages, and
// keeps the coordinate system of the workbook's coordinates in
// Model/ImportProjCoordSys.prj. Modeless, owned by the main window, one at a
// time; "返回" closes and deletes it.

#include <QDialog>
#include <QPointer>
#include <functional>

#include "coordwin/frmProjectionList.h"
#include "documents/excel/VBExcelOper.h"
#include "foundation/VBLog.h"
#include "import/ArchiveImport.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace mo {
class MapLayer;
}

// What the window asks of the main window, when it needs it.
struct ArchiveImportLink {
  // The project's polygon layer 林区; null while no project is open.
  std::function<mo::MapLayer*()> PolygonLayer;
  // After an import: the household tree and the role's certificate trees
  // reloaded, the main map refreshed.
  std::function<void()> Imported;
};

class frmImportFileBJ : public QDialog, public CoordinateSystemCaller {
  Q_OBJECT
 public:
  explicit frmImportFileBJ(ArchiveImportLink link, QWidget* parent = nullptr);
  ~frmImportFileBJ() override;

  // The window of the run, made on first use owned by `owner`, shown
  // modeless and brought forward.
  static frmImportFileBJ* ShowFor(QWidget* owner, ArchiveImportLink link);
  static frmImportFileBJ* Instance();

  // Row 1 of the current sheet of the recognising workbook holds the
  // headings of the patch sheet / the co-owner sheet.
  bool IsPatchSheet() const;
  bool IsCoOwnerSheet() const;
  // Recognises the workbook at `path` (what "..." does after its dialog).
  void Recognise(const QString& path);
  // The import of the recognised workbook (run by "导入").
  void ImportArchive();
  // Reads Model/ImportProjCoordSys.prj (made from the system coordinate
  // system when it gives none) and shows its name as the tooltip of 坐标系统.
  void LoadImportCoordSys();
  static QString ImportCoordSysPath();

  void Command1_Click();  // ...
  void Command2_Click();  // 导入
  void Command3_Click();  // 返回
  void Command4_Click();  // 导出模板
  void Command5_Click();  // 坐标系统

  QString PatchSheet, CoOwnerSheet;
  // The counts of the last import, how it ended and, when it failed, why.
  ArchiveImport::Counts LastCounts;
  enum class Outcome { Done, Cancelled, Failed };
  Outcome LastOutcome = Outcome::Done;
  QString LastError;
  const VBLog& Log() const { return mLog; }

  QGroupBox* Frame1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QPushButton* Command1 = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Command5 = nullptr;
  QPushButton* Command2 = nullptr;
  QPushButton* Command4 = nullptr;
  QPushButton* Command3 = nullptr;

 private:
  void SaveImportCoordSys();
  void SetBusy(bool busy);

  ArchiveImportLink mLink;
  VBExcelOper mExcel;
  VBLog mLog;
};
