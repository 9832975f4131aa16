#pragma once
// The register windows of the export menu, each on the frame of
// RegisterExportWindow:
// - frmExportFF 导出林权证发放登记表, frmExportSL 导出受理林权登记申请登记表 and
//   frmExportTZ 导出林权登记台帐表: a township (required) and one of its
//   villages (none: every village), one sheet per village;
// - frmExportTJSMZ 导出苏木镇林权数据统计表: one sheet per township (the
//   chosen one, or every township), one row per village;
// - frmExportTJQX 导出旗县林权数据统计表: one sheet for the county, named after
//   it, one row per township.

#include "documents/registers/RegisterExportWindow.h"
#include "documents/registers/RegisterSheets.h"

// The three village registers.
class frmExportVillageRegister : public RegisterExportWindow {
  Q_OBJECT
 public:
  frmExportVillageRegister(RegisterSheets::Register r, const QString& objectName, QWidget* parent);

 protected:
  bool ListTownships(QStringList* out) override;
  bool ListVillages(const QString& township, QStringList* out) override;
  bool Plan(QList<SheetJob>* out) override;

 private:
  const RegisterSheets::Register mRegister;
};

class frmExportFF : public frmExportVillageRegister {
  Q_OBJECT
 public:
  explicit frmExportFF(QWidget* parent = nullptr);
};

class frmExportSL : public frmExportVillageRegister {
  Q_OBJECT
 public:
  explicit frmExportSL(QWidget* parent = nullptr);
};

class frmExportTZ : public frmExportVillageRegister {
  Q_OBJECT
 public:
  explicit frmExportTZ(QWidget* parent = nullptr);
};

class frmExportTJSMZ : public RegisterExportWindow {
  Q_OBJECT
 public:
  explicit frmExportTJSMZ(QWidget* parent = nullptr);

 protected:
  bool ListTownships(QStringList* out) override;
  bool Plan(QList<SheetJob>* out) override;
};

class frmExportTJQX : public RegisterExportWindow {
  Q_OBJECT
 public:
  explicit frmExportTJQX(QWidget* parent = nullptr);

 protected:
  bool ListTownships(QStringList* out) override;
  bool Plan(QList<SheetJob>* out) override;
};
