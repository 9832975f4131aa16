#pragma once
// "输出坐标格式": the coordinate system of exported coordinates and their
// number of decimals. Shows the current values (myExportCoordinateSystem,
// myExportSiteDecimal), lets the user pick another library system and
// another number of decimals, and "保存" writes both to their stores
// (Model/ExportSiteCoordinateSystem.prj, the system parameter
// "ExportSiteDecimal") and into the globals, so they hold at once and at
// every later start. Nothing is stored on the way out.
//
// One instance, Instance(), created on first use; each showing loads it
// from the globals, closing it empties GetCoordinateSystem.

#include <QDialog>

#include "coordwin/frmProjectionList.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class frmExportSiteFormat : public QDialog, public CoordinateSystemCaller {
  Q_OBJECT
 public:
  explicit frmExportSiteFormat(QWidget* parent = nullptr);
  ~frmExportSiteFormat() override;

  // The one instance, created on first use.
  static frmExportSiteFormat& Instance();
  // Full path of Model/ExportSiteCoordinateSystem.prj in the program folder.
  static QString ExportSystemFile();

  QGroupBox* Frame1 = nullptr;
  QLabel* Label1 = nullptr;        // library name of GetCoordinateSystem
  QLabel* Label2 = nullptr;        // "点后位数："
  QComboBox* Combo1 = nullptr;     // "最高", "0" … "10"
  QPushButton* Command2 = nullptr; // "新坐标系统"
  QPushButton* Command3 = nullptr; // "保存"
  QPushButton* Command1 = nullptr; // "返回"

  void Command2_Click();
  // "保存": the system (when one is chosen), then the decimals; "设置成功！"
  // only when everything was written.
  void Command3_Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
};
