#pragma once
// The certificate list of one household ("林权证列表"): one row per
// certificate, read from 视图_林权证 after the household has been regrouped
// into certificates and contracts. The regroup and the reload run every time
// the window becomes the active window, so patches added or changed
// elsewhere show at once. "详细" opens the certificate window (frmLQZ) for
// the chosen row and hides the list until that window closes. The list
// changes nothing itself but through the regroup; it has no role rule.

#include <QPointer>
#include <QString>

#include "registry/RegisterListWindow.h"
#include "registry/frmLQZ.h"

class QPushButton;

class frmLQZList : public RegisterListWindow {
  Q_OBJECT
 public:
  explicit frmLQZList(QWidget* parent = nullptr);

  // Shows the one window of the run for the household `householdId`, owned
  // by `owner`; `map` and `main` are handed to the certificate window it
  // opens.
  static frmLQZList* ShowFor(QWidget* owner, const QString& householdId, mo::Map* map,
                             const frmLQZ::MainLink& main);
  // The window of the run; nullptr before the first ShowFor.
  static frmLQZList* Instance();

  QString SelectID;  // 编号 of the household

  // The controls, for driving the window (and ListView1).
  QPushButton* Command1 = nullptr;  // 详细
  QPushButton* Command2 = nullptr;  // 返回

  // Opens the selected row's certificate and hides the list; nothing
  // without a selected row.
  void Command1_Click();

 private:
  // Regroups the household and lists its certificates.
  void Reload() override;

  QPointer<mo::Map> mMap;
  frmLQZ::MainLink mMain;
};
