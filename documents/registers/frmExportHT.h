#pragma once
// 导出承包合同: the contracts of one village written as Word documents into a
// chosen folder, one document "承包合同-<holder>-<identity card>.docx" per
// contract row of 视图_合同, each by the contract writer of its form
// (ContractDoc.h). A document that cannot be written is noted in the log
// and the export goes on; the status line counts the documents written and
// failed at the end, and the log is shown when any failed.

#include <QString>

#include "documents/registers/VillageExportWindow.h"
#include "documents/word/ContractDoc.h"

class frmExportHT : public VillageExportWindow {
  Q_OBJECT
 public:
  explicit frmExportHT(QWidget* parent = nullptr);

  // Shows the one window, modeless, owned by `owner`; loaded afresh after
  // it was closed.
  static frmExportHT* ShowWindow(QWidget* owner);
  static frmExportHT* Instance();

  void Command1_Click() override;

 private:
  mFunction::ContractDocResult WriteContractDoc(const QString& contractId, const QString& form,
                                                const QString& targetPath);
};
