#pragma once
// 字段关联: recomputes, in one run over the project database, the register's
// fields that follow from others: households' legal representatives,
// addresses and 组社; contracts' four rights, their holders, the contract
// form, the letting party and the contractor; patches' location text and
// application numbers; the stand values of land without trees cleared; and
// co-owners' shares written as text turned into numbers. The run is one
// transaction: a failed statement is counted, and then nothing is kept.

#include <QDialog>

class QPushButton;
class RegisterRun;
namespace ctl {
class ProgressBar;
}

namespace mFunction {
// The statements that follow the regions (the addresses, the village-side
// right holders, the letting party and contractor, the location texts and
// the application numbers), run in `run`.
void RunRegionDerivedFields(RegisterRun& run);
// The number a share written as text stands for: its first number, with a
// decimal part ("1.5亩" is 1.5); 0 when it has none.
double ShareNumber(const QString& text);
}  // namespace mFunction

class frmFieldLink : public QDialog {
  Q_OBJECT
 public:
  explicit frmFieldLink(QWidget* parent = nullptr);
  static frmFieldLink* ShowWindow(QWidget* owner);

  ctl::ProgressBar* ProgressBar1 = nullptr;  // 0…8
  QPushButton* Command2 = nullptr;  // 确定
  QPushButton* Command1 = nullptr;  // 返回

  void Command2_Click();
};
