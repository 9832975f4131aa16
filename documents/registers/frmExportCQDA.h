#pragma once
// 导出产权档案: the window of the property-archive export. The township and
// village narrow the households of the chosen archive year; the labels show
// the archive numbers of the chosen regions and of the county. "生成" opens
// the archive-number window, "设置" the regions window. The export itself
// is ArchiveExport::Export; the window reports on its red status line.

#include <QStringList>

#include "documents/registers/ExportWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ctl {
class ProgressBar;
}  // namespace ctl

class frmExportCQDA : public ExportWindow {
  Q_OBJECT
 public:
  explicit frmExportCQDA(QWidget* parent = nullptr);

  // The one window (made and loaded on first use, owned by `owner`), shown
  // modeless and brought forward.
  static frmExportCQDA* ShowWindow(QWidget* owner);
  // The window; nullptr when none is loaded.
  static frmExportCQDA* Instance();

  QComboBox* Combo1 = nullptr;  // 苏木乡镇
  QLabel* Label3 = nullptr;     // its 档案编号
  QComboBox* Combo2 = nullptr;  // 嘎查村
  QLabel* Label4 = nullptr;     // its 档案编号
  QComboBox* Combo3 = nullptr;  // 档案年度
  QLineEdit* Text1 = nullptr;   // 保存路径
  QPushButton* Command3 = nullptr;  // ...
  ctl::ProgressBar* ProgressBar1 = nullptr;
  QLabel* Label5 = nullptr;  // the county's archive number and 责任者
  QPushButton* Command1 = nullptr;  // 导出
  QPushButton* Command5 = nullptr;  // 生成
  QPushButton* Command4 = nullptr;  // 设置
  QPushButton* Command2 = nullptr;  // 返回
  QLabel* Label6 = nullptr;         // hint

  // The export folder of the last run ("" before one).
  QString LastFolder() const { return mLastFolder; }
  // The log file of the last run's failures ("" when none failed).
  QString LastLog() const { return mLastLog; }

  void Form_Load();
  void Combo1_Click();
  void Combo2_Click();
  void Command1_Click();
  void Command3_Click();

 private:
  QStringList mTownshipCodes, mVillageCodes;
  QString mUpperName, mLastFolder, mLastLog;
};
