/*
 * Rereads a list window's rows when the window becomes active, without reading twice for one
 * showing. Showing, Form_Activate and the window's events all end in ReloadOnActivation::Reload,
 * and its two flags hold back nested and repeated reads.
 */
#include "registry/RegisterListWindow.h"

#include <QEvent>

void ReloadOnActivation::ReloadForShowing(bool active) {
  Reload();
  // Set after the reload, so it replaces whatever a box shown by the reload left in the flag.
  mSkipActivation = !active;
}

void ReloadOnActivation::Reload() {
  // A box shown by mReload can run events that lead back here; the flag prevents a read inside a
  // read.
  if (mReloading) return;
  mReloading = true;
  mReload();
  mReloading = false;
}

void ReloadOnActivation::Event(const QEvent* event) {
  if (event->type() == QEvent::WindowDeactivate && mReloading) {
    mSkipActivation = true;  // a box of the reload took the activation
  } else if (event->type() == QEvent::WindowActivate) {
    // The skip is good for one activation; the next one reloads again.
    if (mSkipActivation)
      mSkipActivation = false;
    else
      Reload();
  }
}

RegisterListWindow::RegisterListWindow(QWidget* parent, const QString& caption)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(caption);
  setAttribute(Qt::WA_DeleteOnClose, false);
  ListView1 = new ctl::ListView(this);
  ListView1->SetCheckboxes(true);
  ListView1->SetFullRowSelect(true);
  ListView1->SetGridLines(true);
}

int RegisterListWindow::AddColumns(std::initializer_list<std::pair<const char*, int>> columns) {
  int width = 0;
  for (const auto& [header, twips] : columns) {
    ListView1->ColumnHeaders().Add(QString::fromUtf8(header), twips);
    width += twips;
  }
  return width;
}

void RegisterListWindow::Form_Activate() { mActivation.Reload(); }

void RegisterListWindow::ReloadForShowing() { mActivation.ReloadForShowing(isActiveWindow()); }

void RegisterListWindow::ShowAgain() {
  ReloadForShowing();
  show();
  raise();
  activateWindow();
}

bool RegisterListWindow::event(QEvent* e) {
  // Back from another window: the register may have changed meanwhile.
  mActivation.Event(e);
  return QWidget::event(e);
}
