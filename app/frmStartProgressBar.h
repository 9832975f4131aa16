#pragma once
// The start progress window "正在打开工程...": one row of a label and a bar
// per navigation tree, filled by the tree loaders while a project opens or
// the trees are reloaded together. It has no behaviour of its own.

#include <QDialog>

#include "platform/ctl/ProgressBar.h"

class QLabel;

class frmStartProgressBar : public QDialog {
  Q_OBJECT
 public:
  // Owned by `owner` (the main window), centred on the screen, without a
  // close box and absent from the task bar.
  explicit frmStartProgressBar(QWidget* owner = nullptr);

  // Bars of the household tree and of the pages 申请, 待审批, 待打印, 正常, 注销.
  ctl::ProgressBar* ProgressBar1;
  ctl::ProgressBar* ProgressBar2;
  ctl::ProgressBar* ProgressBar3;
  ctl::ProgressBar* ProgressBar4;
  ctl::ProgressBar* ProgressBar5;
  ctl::ProgressBar* ProgressBar6;
  // The bar of tree 1…6; null outside.
  ctl::ProgressBar* Bar(int tree) const;

 protected:
  void showEvent(QShowEvent* event) override;
};
