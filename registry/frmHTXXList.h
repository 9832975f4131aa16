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
#include <functional>

#include "registry/RegisterListWindow.h"
#include "registry/frmHTXX.h"

class QPushButton;

class frmHTXXList : public RegisterListWindow {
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

  // ListView1, and the buttons.
  QPushButton* Command1 = nullptr;  // 打印
  QPushButton* Command2 = nullptr;  // 详细(&O)
  QPushButton* Command3 = nullptr;  // 返回(&C)

  void Command1_Click();
  void Command2_Click();

 private:
  // Regroups the household and lists its contracts (also when the contract
  // editor shows the list again as it closes).
  void Reload() override;

  QPointer<mo::Map> mMap1;
  frmHTXX::MainLink mMain;
};
