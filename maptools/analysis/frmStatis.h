#pragma once
// "统计": one figure over one column of a caller's flex grid (total,
// average, largest, smallest value or the number of data rows). The caller
// sets MSHFlexGrid1 and shows the window; the grid is only read.

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
namespace ctl {
class FlexGrid;
}

class frmStatis : public QDialog {
  Q_OBJECT
 public:
  explicit frmStatis(QWidget* parent = nullptr);
  ~frmStatis() override;

  // The caller's grid; the column list is filled from it when the window is
  // shown.
  QPointer<ctl::FlexGrid> MSHFlexGrid1;

  QComboBox* Combo1 = nullptr;      // the column
  QComboBox* Combo2 = nullptr;      // the computation
  QLabel* Label1 = nullptr;         // "结果：…"
  QPushButton* Command1 = nullptr;  // 计算
  QPushButton* Command2 = nullptr;  // 返回

  // Fills the column list from MSHFlexGrid1 and chooses its first entry.
  void Form_Load();
  void Command1_Click();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool mLoaded = false;
};
