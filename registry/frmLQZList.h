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
#include <QWidget>
#include <functional>
#include <utility>

#include "platform/ctl/ListView.h"
#include "registry/frmLQZ.h"

class QEvent;
class QPushButton;

// The reload of a window that shows its data afresh each time it becomes the
// active window. A box that the reload itself shows (a provider's error)
// takes the activation away and gives it back; that return is not a new
// activation, so a failing reload does not repeat without end.
class ReloadOnActivation {
 public:
  explicit ReloadOnActivation(std::function<void()> reload) : mReload(std::move(reload)) {}
  // Reloads now, for a window about to be shown; when it is not the active
  // window yet (`active` false), the activation that the showing brings does
  // not reload a second time.
  void ReloadForShowing(bool active);
  // Reloads unless a reload is running already.
  void Reload();
  // To be called from the window's event(): reloads on its activation.
  void Event(const QEvent* event);

 private:
  std::function<void()> mReload;
  bool mReloading = false;
  bool mSkipActivation = false;
};

class frmLQZList : public QWidget {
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

  // The controls, for driving the window.
  ctl::ListView* ListView1 = nullptr;
  QPushButton* Command1 = nullptr;  // 详细
  QPushButton* Command2 = nullptr;  // 返回

  // Regroups the household and lists its certificates afresh.
  void Form_Activate();
  // Shows the hidden list again (the certificate window opened from it has
  // closed), regrouped and reloaded.
  void ShowAgain();
  // A click or a check-box change on a row: it alone is checked and selected.
  void ChooseRow(const ctl::ListItem& item);
  // Opens the selected row's certificate and hides the list; nothing
  // without a selected row.
  void Command1_Click();

 protected:
  bool event(QEvent* event) override;

 private:
  // Reloads at once and shows the window.
  void ShowLoaded();
  void Reload();

  QPointer<mo::Map> mMap;
  frmLQZ::MainLink mMain;
  ReloadOnActivation mActivation{[this] { Reload(); }};
};
