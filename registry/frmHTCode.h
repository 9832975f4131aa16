#pragma once
// 设置合同字号: gives contract numbers (合同.合同字号) in one run to the
// contracts of the patches still being applied for (linked through 林户图斑
// to a "申请" certificate). Numbers count per village (图斑.嘎查村编号) and
// contract form from 1. The run either fills only the contracts without a
// number, keeping every number that exists, or renumbers the whole
// selection from 1; either way a number that another contract of the
// village and form holds is never given again, so numbers stay unique, and
// numbering the same contracts twice gives the same numbers.
//
// The clerk and the head both number; the window opens read-only for a role
// the program does not know, and the run checks the role again.

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QShowEvent;
class VBDbOper;
namespace ctl {
class ProgressBar;
}  // namespace ctl

namespace mFunction {

// Called with (0, max) before the first contract and (n, max) after the
// n-th; max is the number of contracts to number.
using NumberingProgress = std::function<void(int value, int max)>;

// Numbers the contracts of the "申请" selection on `db` in one transaction.
// `keepNumbers`: only contracts whose 合同字号 is null or 0 are numbered,
// each with the lowest number not taken in its village and form; otherwise
// every selected contract is renumbered 1, 2, … in the order of its old
// number (none first), then of its id, numbers held by contracts outside the
// selection left out. Each write checks in its statement that no other
// contract of the village and form holds the number, and the run takes the
// database's write lock before it reads, so that two runs at once (two
// windows, two installations on one project) wait for each other instead of
// giving one number twice. True when every number was written and
// committed; False when the role is refused or a statement failed (error
// box shown, everything rolled back).
bool NumberContracts(VBDbOper& db, bool keepNumbers, const NumberingProgress& progress = {});
// How many contracts of the selection hold a 合同字号 (not null, not 0): those
// a run that does not keep the numbers writes over. -1 when it cannot be read.
qsizetype NumberedContracts(VBDbOper& db);

}  // namespace mFunction

class frmHTCode : public QDialog {
  Q_OBJECT
 public:
  explicit frmHTCode(QWidget* parent = nullptr);

  // The one window of the run (made on first use, owned by `owner`), shown
  // modeless and brought forward.
  static frmHTCode* ShowWindow(QWidget* owner);
  // The window of the run; nullptr before the first ShowWindow.
  static frmHTCode* Instance();

  QCheckBox* Check1 = nullptr;  // 保留原有设置的合同字号
  QLabel* Label1 = nullptr;     // 进度
  ctl::ProgressBar* ProgressBar1 = nullptr;
  QPushButton* Command1 = nullptr;  // 确定
  QPushButton* Command2 = nullptr;  // 返回

  // "确定": numbers the contracts on the project database, then "设置完毕！";
  // with the keep box unticked it first asks how many set numbers go.
  void Command1_Click();

 protected:
  void showEvent(QShowEvent* event) override;
};
