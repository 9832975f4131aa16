#pragma once
// The frame of the register's list windows that read their rows afresh each
// time they become the active window (a household's certificates and
// contracts, the certificates a patch may move to): a fixed dialog frame
// that is kept when closed, a list of checkable, full-row, grid-lined rows,
// and the reload on activation.

#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>

#include "platform/ctl/ListView.h"

class QEvent;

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

class RegisterListWindow : public QWidget {
  Q_OBJECT
 public:
  ctl::ListView* ListView1 = nullptr;

  // Reads the rows afresh.
  void Form_Activate();
  // Shows, raises and activates the window with its rows read afresh (a
  // window it opened and hid it for has closed).
  void ShowAgain();

 protected:
  RegisterListWindow(QWidget* parent, const QString& caption);
  // Adds the columns (header, width in twips); their total width.
  int AddColumns(std::initializer_list<std::pair<const char*, int>> columns);
  // Reads the rows now, for the window about to be shown.
  void ReloadForShowing();
  bool event(QEvent* event) override;
  // Reads the rows into ListView1.
  virtual void Reload() = 0;

 private:
  ReloadOnActivation mActivation{[this] { Reload(); }};
};
