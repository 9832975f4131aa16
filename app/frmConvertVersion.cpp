#include "app/frmConvertVersion.h"

QString frmConvertVersion::CurrentVersion() { return QStringLiteral("4.1.1"); }

frmConvertVersion& frmConvertVersion::Instance() {
  static frmConvertVersion* one = new frmConvertVersion;
  return *one;
}

void frmConvertVersion::ShowFor(QWidget*, const QString&) {}

frmConvertVersion::frmConvertVersion(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("工程版本转换"));
}

frmConvertVersion::~frmConvertVersion() = default;
