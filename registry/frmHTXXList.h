#pragma once
// 合同列表: the contracts of one household, one row per contract and
// certificate state as 视图_合同 gives them. Each time the window becomes
// active it first regroups the household (mFunction::GroupHouseholdCertificates),
// so that the list shows the contracts as the grouping leaves them. 详细(&O)
// or a double click opens the contract editor on the chosen row and hides
// the list until the editor closes. The list has no role rule: the head and
// the clerk see the same. 打印 writes the chosen contract's document through
// the contract printer that the program sets (the documents lie above the
// register).

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/ctl/ListView.h"
#include "registry/frmHTXX.h"
#include "registry/frmLQZList.h"

class QPushButton;

class frmHTXXList : public QWidget {
  Q_OBJECT
 public:
  explicit frmHTXXList(QWidget* parent = nullptr);

  // Shows the one window of the run for the household `householdId`, owned
  // by `owner`; `map` and `main` are handed on to the contract editor.
  static frmHTXXList* ShowFor(QWidget* owner, const QString& householdId, mo::Map* map,
                              const frmHTXX::MainLink& main);
  // The window of the run; nullptr before the first ShowFor.
  static frmHTXXList* Instance();

  // Writes and shows the document of a contract (编号, 合同形式).
  using ContractPrinter = std::function<void(const QString& contractId, const QString& form)>;
  static void SetContractPrinter(ContractPrinter printer);

  QString SelectID;  // 林户编号 of the household

  ctl::ListView* ListView1 = nullptr;
  QPushButton* Command1 = nullptr;  // 打印
  QPushButton* Command2 = nullptr;  // 详细(&O)
  QPushButton* Command3 = nullptr;  // 返回(&C)

  // Regroups the household and lists its contracts afresh.
  void Form_Activate();
  // Shown again by the contract editor when it closes.
  void ShowAgain();
  // A click or a check-box change on a row: that row alone is checked.
  void ChooseRow(const ctl::ListItem& item);
  void Command1_Click();
  void Command2_Click();

 protected:
  bool event(QEvent* event) override;

 private:
  void Reload();

  QPointer<mo::Map> mMap1;
  frmHTXX::MainLink mMain;
  // A failing regroup's error box gives the activation back: that is not a
  // new activation, so the list does not reload and fail again without end.
  ReloadOnActivation mActivation{[this] { Reload(); }};
};
