// The combo and grid fillers of ClsDbOper.

#include "data/ClsDbOper.h"
#include "data/ListFillers.h"

namespace {

const listfill::Rules kRules{false, true};

// A statement that failed: the control is cleared and given `myText` as the
// filling would have begun, then the failure shows (with `Prompt`).
template <typename Control>
void FailedFill(Control* control, bool clear, const QString& myText) {
  listfill::Fill(control, {}, clear, myText);
}

}  // namespace

void ClsDbOper::ComboAddArr(QComboBox* myCombo, const QVariant& myArr, bool Clear,
                            const QString& myText, bool) {
  listfill::ComboAddArr(myCombo, myArr, Clear, myText);
}

void ClsDbOper::ABComboAddArr(ctl::ComboTool* myCombo, const QVariant& myArr, bool Clear,
                              const QString& myText, bool Prompt) {
  if (!myCombo || !listfill::ABComboAddArr(myCombo, myArr, Clear, myText))
    Fail(Prompt, QStringLiteral("类型不匹配"));
}

void ClsDbOper::ComboAddValues(QComboBox* myCombo, const QString& TableName, const QString& Filed,
                               const QString& whereStr, bool Clear, const QString& myText,
                               bool Prompt) {
  ado::Recordset rs;
  Query(listfill::DistinctSql(TableName, Filed, whereStr), rs, false);
  QStringList items;
  if (!listfill::FirstColumn(rs, false, &items)) {
    FailedFill(myCombo, Clear, myText);
    return Fail(Prompt, Connection.LastError().Description);
  }
  listfill::Fill(myCombo, items, Clear, myText);
}

void ClsDbOper::ABComboAddValues(ctl::ComboTool* myCombo, const QString& TableName,
                                 const QString& Filed, const QString& whereStr, bool Clear,
                                 const QString& myText, bool Prompt) {
  ado::Recordset rs;
  Query(listfill::DistinctSql(TableName, Filed, whereStr), rs, false);
  QStringList items;
  if (!listfill::FirstColumn(rs, true, &items)) {
    FailedFill(myCombo, Clear, myText);
    return Fail(Prompt, Connection.LastError().Description);
  }
  listfill::Fill(myCombo, items, Clear, myText);
}

void ClsDbOper::ComboAddFields(QComboBox* myCombo, const QString& TableName, bool Clear,
                               const QString& myText, bool Prompt) {
  ado::Recordset rs;
  if (!Query(QStringLiteral("select * from ") + TableName, rs, false)) {
    FailedFill(myCombo, Clear, myText);
    return Fail(Prompt, Connection.LastError().Description);
  }
  listfill::Fill(myCombo, listfill::FieldNames(rs), Clear, myText);
}

void ClsDbOper::ABComboAddFields(ctl::ComboTool* myCombo, const QString& TableName, bool Clear,
                                 const QString& myText, bool Prompt) {
  ado::Recordset rs;
  if (!Query(QStringLiteral("select * from ") + TableName, rs, false)) {
    FailedFill(myCombo, Clear, myText);
    return Fail(Prompt, Connection.LastError().Description);
  }
  listfill::Fill(myCombo, listfill::FieldNames(rs), Clear, myText);
}

void ClsDbOper::MSHFlexGridShow(ctl::FlexGrid* myMSHFlexGrid, const QString& SQL,
                                ado::Recordset& myRs, bool Prompt) {
  if (!Query(SQL, myRs, Prompt)) return;
  if (!myMSHFlexGrid) return Fail(Prompt, QStringLiteral("没有表格"));
  listfill::ShowInGrid(myMSHFlexGrid, myRs, kRules);
}

void ClsDbOper::DataGridShow(ctl::DataGrid* myDataGrid, const QString& SQL, ado::Recordset& myRs,
                             bool Prompt) {
  if (!Query(SQL, myRs, Prompt)) return;
  if (!myDataGrid) return Fail(Prompt, QStringLiteral("没有表格"));
  myDataGrid->SetDataSource(myRs);
  myDataGrid->SetCaption(QStringLiteral("共") + QString::number(myRs.RecordCount()) +
                         QStringLiteral("条记录。"));
}
