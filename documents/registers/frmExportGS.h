#pragma once
// 导出林地使用权公示表: the public-notice table of one village, or of every
// village of a township, one sheet per village, written into one workbook.
// The status line inside the window tells what happened: "提示:导出完毕！"
// only when the workbook was written; an existing file of that name is
// replaced only by a completely written workbook (the save goes through a
// temporary file), and a failure is shown and leaves "提示:导出失败！".

#include <QDialog>

#include "documents/excel/VBExcelOper.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;
namespace ctl {
class ProgressBar;
}

class frmExportGS : public QDialog {
  Q_OBJECT
 public:
  explicit frmExportGS(QWidget* parent = nullptr);

  // The one window of the run (made on first use, owned by `owner`), shown
  // modeless and brought forward.
  static frmExportGS* ShowWindow(QWidget* owner);
  // The window of the run; nullptr before the first ShowWindow.
  static frmExportGS* Instance();

  QGroupBox* Frame2 = nullptr;
  QLabel* Label1_5 = nullptr;  // 苏木乡镇：
  QComboBox* Combo1 = nullptr;  // townships
  QLabel* Label1_6 = nullptr;  // 嘎查村：
  QComboBox* Combo2 = nullptr;  // villages of the chosen township; none chosen: all
  QLabel* Label1_0 = nullptr;  // 保存路径：
  QLineEdit* Text1 = nullptr;  // the target workbook, filled by Command3 alone
  QPushButton* Command3 = nullptr;  // ...
  QLabel* Label1_1 = nullptr;  // 总进度
  ctl::ProgressBar* ProgressBar1 = nullptr;  // sheets done
  QLabel* Label3 = nullptr;  // 分进度
  ctl::ProgressBar* ProgressBar2 = nullptr;  // rows of the current sheet
  QRadioButton* Option1 = nullptr;  // 只导出申请记录
  QRadioButton* Option2 = nullptr;  // 全部导出
  QPushButton* Command1 = nullptr;  // 导出(&O)
  QPushButton* Command2 = nullptr;  // 返回(&C)
  QLabel* Label2 = nullptr;  // status line

  // The villages of the chosen township; no village chosen afterwards.
  void Combo1_Click();
  // Asks for the target workbook.
  void Command3_Click();
  // Checks the entries and writes the workbook.
  void Command1_Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Load();
  void Status(const QString& text);
  // Ends a failed export: the workbook is not written.
  void Failed(const QString& reason = QString());
  bool WriteVillageSheet(const QString& township, const QString& village, const QString& sheetName);
  void Step(ctl::ProgressBar* bar, int value, int max = -1);

  VBExcelOper mExcel;  // the window's workbook writer, kept from export to export
};
