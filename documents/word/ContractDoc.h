#pragma once
// The contract documents: a contract (合同) written into a copy of the
// template of its contract form (ContractTemplates.h), with the parties, the
// term, the payments and the table of its patches with their total area.
//
// With a target path the document is written there; an existing document of
// that name is replaced only once the new one is complete. With an empty
// target path it goes to a new working copy TEMP/Temp.docx (Temp(1).docx …)
// of the program folder, which is handed to the user (saved and opened with
// the desktop's application).
//
// A contract with no row in 视图_合同 or no patch with a 调查 row gives no
// document, no message and no file. A failing query shows the provider's
// error box; that and every failure to write come back to the caller, who
// reports them.

#include <QString>

namespace mFunction {

struct ContractDocResult {
  enum Kind { Written, NothingToWrite, Failed };
  Kind kind = NothingToWrite;
  QString path;   // the document written (Written)
  QString error;  // what went wrong (Failed)
};

// Contracts of the form "家庭承包形式".
ContractDocResult WriteHouseholdContractDoc(const QString& contractId, const QString& targetPath);
// Contracts of the form "其它承包形式": besides, the price, the total and
// the way and time of payment.
ContractDocResult WriteOtherContractDoc(const QString& contractId, const QString& targetPath);
// The writer of the contract form `form`; NothingToWrite for a form that is
// neither.
ContractDocResult WriteContractDoc(const QString& contractId, const QString& form, const QString& targetPath);

}  // namespace mFunction
