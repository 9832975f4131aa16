#pragma once
// "系统坐标系统": changes the system coordinate system. Saving converts the
// four template layers of Model (旗县界线, 注册旗县, 林区, 林带, always in
// that order) into the new system, so that new projects carry it, then
// writes Model/SysProjection.prj and updates the shared state. Every
// template is first backed up and converted into scratch sets under TEMP;
// the templates are replaced only when all four are converted, and put back
// from the backups when a replacement fails. Existing projects are not
// touched: their opening offers the conversion.
//
// One instance, Instance(), created on first use; each showing loads it
// from the current system coordinate system. Without a registered main
// window (MainWindowLink) there is no main map to detach the templates
// from or to show the county layer on; the save works all the same.

#include <QDialog>
#include <QString>
#include <QStringList>

#include "coordwin/frmProjectionList.h"

class QGroupBox;
class QLabel;
class QPushButton;

class frmSetSysProjection : public QDialog, public CoordinateSystemCaller {
  Q_OBJECT
 public:
  explicit frmSetSysProjection(QWidget* parent = nullptr);
  ~frmSetSysProjection() override;

  // The one instance, created on first use.
  static frmSetSysProjection& Instance();

  // The template names in their order, without extension.
  static const QStringList& Templates();
  // Full path of a template's .shp in Model of the program folder.
  static QString TemplatePath(const QString& name);

  // "保存". Shows what it did: "保存成功" or why nothing changed.
  void SaveSysProjection();

  QGroupBox* Frame1 = nullptr;
  QLabel* Label1 = nullptr;        // library name of GetCoordinateSystem
  QPushButton* Command2 = nullptr; // "新坐标系统"
  QPushButton* Command3 = nullptr; // "保存"
  QPushButton* Command1 = nullptr; // "返回"

  void Command2_Click();
  void Command3_Click() { SaveSysProjection(); }
  void Command1_Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  // Takes every copy of the templates off the main map.
  void DetachTemplates();
  // The county boundary layer back on the main map at full extent, and the
  // layer list reloaded.
  void ShowCountyLayer();
};
