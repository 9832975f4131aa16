#pragma once
// 公益林明细表: the public-welfare forest workbook of the project, written
// from the work table 公益林 after refilling it from the register when
// "重新生成" is ticked. The refill takes the compensation standard, and the
// map-sheet number of each patch from the standard map sheets
// Model/标准图幅.shp of the program folder (replaced by "导入标准图幅文件") by
// the field chosen. The status line says "提示:导出完毕!" only for a workbook
// that was written; a refill that failed keeps the table as it was and
// writes no workbook.

#include <QDialog>
#include <functional>
#include <optional>

#include "platform/mo/MapLayer.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

class frmExportGYL : public QDialog {
  Q_OBJECT
 public:
  explicit frmExportGYL(QWidget* parent = nullptr);
  ~frmExportGYL() override;

  // The open project's polygon and line patch layers (none without a
  // project); set by the main window.
  struct ProjectLayers {
    std::optional<mo::MapLayer> polygon, line;
  };
  static std::function<ProjectLayers()>& Layers();
  // The one window of the run, shown modeless and brought forward.
  static frmExportGYL* ShowWindow(QWidget* owner);

  QGroupBox* Frame1 = nullptr;
  QLabel* Label2 = nullptr;        // 无标准图幅文件: / 有标准图幅文件:
  QPushButton* Command5 = nullptr;  // 导入标准图幅文件
  QComboBox* Combo1 = nullptr;     // the field of the sheet number
  QLineEdit* Text3 = nullptr;      // 补偿标准(元/亩)
  QCheckBox* Check1 = nullptr;     // 重新生成
  QLabel* Label3 = nullptr;        // status line
  QPushButton* Command1 = nullptr;  // 导出
  QPushButton* Command3 = nullptr;  // 返回

  void LoadMapSheetLayer();
  void Command5_Click();
  void Command1_Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Status(const QString& text);

  std::optional<mo::MapLayer> mSheets;  // the map sheets, when there are any
};
