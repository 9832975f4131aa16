#pragma once
// The contract documents: a contract (合同) written into a copy of the
// template of its contract form (ContractTemplates.h), with the parties, the
// term, the payments and the table of its patches with their total area.
//
// With a target path the document is written there; an existing document of
// that name is replaced only once the new one is complete. With an empty
// target path it goes to the documents folder of the program folder
// (UserDocuments.h) under a name of its own,
// "<household>_<contract number>_<form>.docx" (家庭承包合同 or 其它承包合同;
// numbered "(k)" when the name is taken), and is handed to the user: opened
// with the desktop's application.
//
// The two signing dates of the parties' table are the contract's 使用起期,
// the day the contract took effect, so that a contract printed again reads
// as it was signed; a contract without one gets the day of writing.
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
  // Handed to the user: whether an application opened it.
  bool opened = true;
};

// Contracts of the form "家庭承包形式".
ContractDocResult WriteHouseholdContractDoc(const QString& contractId, const QString& targetPath);
// Contracts of the form "其它承包形式": besides, the price, the total and
// the way and time of payment.
ContractDocResult WriteOtherContractDoc(const QString& contractId, const QString& targetPath);
// The writer of the contract form `form`; NothingToWrite for a form that is
// neither.
ContractDocResult WriteContractDoc(const QString& contractId, const QString& form, const QString& targetPath);
// The contract list's 打印: the contract written and handed to the user; a
// failure is shown in "错误信息", and when no application opens the
// document the user is told where it is.
void ShowContractDoc(const QString& contractId, const QString& form);

}  // namespace mFunction
