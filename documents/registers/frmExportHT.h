#pragma once
// 导出承包合同: the contracts of one village written as Word documents into a
// chosen folder, one document "承包合同-<holder>-<identity card>.docx" per
// contract row of 视图_合同, each by the contract writer of its form
// (ContractDoc.h). A document that cannot be written is noted in the log
// and the export goes on; the status line counts the documents written and
// failed at the end, and the log is shown when any failed.

#include <QDialog>
#include <QHash>
#include <QString>

#include "documents/word/ContractDoc.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ctl {
class ProgressBar;
}

class frmExportHT : public QDialog {
  Q_OBJECT
 public:
  explicit frmExportHT(QWidget* parent = nullptr);

  // Shows the one window, modeless, owned by `owner`; loaded afresh after
  // it was closed.
  static frmExportHT* ShowWindow(QWidget* owner);
  static frmExportHT* Instance();

  QComboBox* Combo1 = nullptr;  // 苏木乡镇
  QComboBox* Combo2 = nullptr;  // 嘎查村
  QLineEdit* Text1 = nullptr;   // 保存路径, filled by "..."
  QPushButton* Command3 = nullptr;
  ctl::ProgressBar* ProgressBar1 = nullptr;
  QLabel* Label2 = nullptr;  // status line
  QPushButton* Command1 = nullptr;  // 导出(&O)
  QPushButton* Command2 = nullptr;  // 返回(&C)

  void Form_Load();
  void Combo1_Click();
  void Command3_Click();
  void Command1_Click();

 private:
  mFunction::ContractDocResult WriteContractDoc(const QString& contractId, const QString& form,
                                                const QString& targetPath);
  // The document path of a contract row: two contracts of one holder in one
  // export get names of their own (a "(k)" after the first).
  QString TargetPath(const QString& contractId, const QString& holder, const QString& idCard,
                     QHash<QString, QString>& owners) const;
};
