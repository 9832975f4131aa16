/*
 * Exports the contracts of one chosen village as Word documents. Command1_Click checks the
 * choices, queries the village's rows and hands RunBatch a function that turns a row into an id, a
 * file name and a deferred call that writes the document. ShowWindow keeps one live window in
 * TheWindow and creates it when there is none.
 */
#include "documents/registers/frmExportHT.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "data/VBDbOper.h"
#include "foundation/VBLog.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/vb/Interaction.h"

using mFunction::ContractDocResult;

namespace {

QPointer<frmExportHT>& TheWindow() {
  static QPointer<frmExportHT> window;
  return window;
}

}  // namespace

frmExportHT::frmExportHT(QWidget* parent)
    : VillageExportWindow(QStringLiteral("frmExportHT"), QStringLiteral("导出承包合同"), QStringLiteral("视图_合同"),
                          parent) {
  Form_Load();
}

frmExportHT* frmExportHT::Instance() { return TheWindow(); }

frmExportHT* frmExportHT::ShowWindow(QWidget* owner) {
  QPointer<frmExportHT>& w = TheWindow();
  // A QPointer turns null when its window is destroyed, so this test covers the first call as well
  // as a call after the window is gone.
  if (!w) w = new frmExportHT(owner);
  Present(w);
  return w;
}

ContractDocResult frmExportHT::WriteContractDoc(const QString& contractId, const QString& form,
                                                const QString& targetPath) {
  // The qualifier is needed: the bare name would find this member first and call itself without
  // end.
  return mFunction::WriteContractDoc(contractId, form, targetPath);
}

void frmExportHT::Command1_Click() {
  if (!ChoicesMade()) return;
  Label2->setText(QStringLiteral("提示:正在导出..."));
  // The village of the chosen township only: another township may have a
  // village of the same name.
  ado::Recordset rs;
  const bool read = myDbProject().Query(QStringLiteral("select distinct * from 视图_合同 where 苏木镇=? and 嘎查村=?"),
                                        QVariantList{Combo1->currentText(), Combo2->currentText()}, rs, true);
  if (!read || rs.Eof()) {
    ProgressDone();
    Label2->setText(read ? QStringLiteral("提示:导出完毕！") : QStringLiteral("提示:读取合同失败！"));
    return;
  }
  const VBNormal& n = myVBNormal();
  RunBatch(rs, QStringLiteral("合同"), [this, &n](ado::Recordset& row) {
    const QString id = n.FieldValue(row.Fields(QStringLiteral("编号")));
    const QString form = n.FieldValue(row.Fields(QStringLiteral("合同形式")));
    const QString name = QStringLiteral("承包合同-") + n.FieldValue(row.Fields(QStringLiteral("单位或个人"))) +
                         QStringLiteral("-") + n.FieldValue(row.Fields(QStringLiteral("身份证编号")));
    // The inner function copies id and form because they are locals of this call and it runs
    // later. A path that is not empty makes the contract writer quit Word instead of handing the
    // document over to the user.
    return Row{id, name, [this, id, form](const QString& path) { return Outcome::Of(WriteContractDoc(id, form, path)); }};
  });
}
