#include "registry/frmGYQLR.h"

namespace {

QPointer<frmGYQLR>& TheWindow() {
  static QPointer<frmGYQLR> window;
  return window;
}

}  // namespace

frmGYQLR::frmGYQLR(QWidget* parent) : QWidget(parent, Qt::Dialog) {
  setWindowTitle(QStringLiteral("共有权利人"));
}

frmGYQLR* frmGYQLR::Instance() { return TheWindow(); }

frmGYQLR* frmGYQLR::ShowFor(QWidget* mainWindow, const QString& patchId, QWidget* ownerForm) {
  QPointer<frmGYQLR>& w = TheWindow();
  if (!w) w = new frmGYQLR(mainWindow);
  w->SelectID = patchId;
  w->OwnerForm = ownerForm;
  w->show();
  return w;
}
