#pragma once
// 导出林地使用权公示表: the public-notice table of one village, or of every
// village of a township, one sheet per village, written into one workbook
// on the frame of RegisterExportWindow. An existing file of that name is
// replaced only by a completely written workbook (the save goes through a
// temporary file).

#include "documents/registers/RegisterExportWindow.h"

class frmExportGS : public RegisterExportWindow {
  Q_OBJECT
 public:
  explicit frmExportGS(QWidget* parent = nullptr);

  // The one window of the run (made on first use, owned by `owner`), shown
  // modeless and brought forward.
  static frmExportGS* ShowWindow(QWidget* owner) { return RegisterExportWindow::ShowWindow<frmExportGS>(owner); }

 protected:
  bool ListTownships(QStringList* out) override;
  bool ListVillages(const QString& township, QStringList* out) override;
  bool Plan(QList<SheetJob>* out) override;
};
