/*
 * Empties the registered caller's result before running a new modal picker, so a choice from an
 * earlier showing can't pass for a new one.
 */
#include "coords/windows/frmProjectionList.h"

CoordinateSystemCaller* frmProjectionList::GetCoordinateSystemForm = nullptr;
int frmProjectionList::ShowType = 0;

frmProjectionList::frmProjectionList(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("常用坐标系统"));
}

frmProjectionList::~frmProjectionList() = default;

void frmProjectionList::ShowPicker() {
  if (GetCoordinateSystemForm) GetCoordinateSystemForm->GetCoordinateSystem = mo::CoordSys();
  frmProjectionList picker;
  picker.exec();
}
