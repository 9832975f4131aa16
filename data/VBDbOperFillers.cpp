// The combo and grid fillers of VBDbOper.

#include "data/ListFillers.h"
#include "data/VBDbOper.h"
#include "platform/vb/Conversion.h"

namespace {
const listfill::Rules kRules{true, false};
}  // namespace

// The last parameter is unnamed and has no effect. The helper's result is not looked at either, so
// a rejected array goes unreported here, unlike in ABComboAddArr.
void VBDbOper::ComboAddArr(QComboBox* myCombo, const QVariant& myArr, bool Clear,
                           const QString& myText, bool) {
  listfill::ComboAddArr(myCombo, myArr, Clear, myText);
}

void VBDbOper::ABComboAddArr(ctl::ComboTool* myCombo, const QVariant& myArr, bool Clear,
                             const QString& myText, bool Prompt) {
  // The null test comes first, so the helper gets only a real combo. A missing combo and an array
  // the helper rejects end in the same message.
  if (!myCombo || !listfill::ABComboAddArr(myCombo, myArr, Clear, myText))
    Fail(Prompt, QStringLiteral("类型不匹配"));
}

namespace {

// The statements of the fillers show their own failures.
listfill::QueryFn Reporting(VBDbOper* db) {
  // The lambda keeps the bare pointer, so it must not outlive `db`; here each one is made for a
  // single fill call. The fixed `true` means a failing statement is shown even when the filler's
  // caller passed Prompt as false.
  return [db](const QString& sql, ado::Recordset& rs) { return db->Query(sql, rs, true); };
}

}  // namespace

void VBDbOper::ComboAddValues(QComboBox* myCombo, const QString& TableName, const QString& Filed,
                              const QString& whereStr, bool Clear, const QString& myText,
                              bool Prompt) {
  const bool ran = listfill::FillValues(myCombo, Reporting(this),
                                        listfill::DistinctSql(TableName, Filed, whereStr), false,
                                        Clear, myText);
  // The statement runs even without a combo. The missing combo is reported only when it succeeded,
  // so one call never shows two messages, and Prompt governs this message alone.
  if (ran && !myCombo) Fail(Prompt, QStringLiteral("没有组合框"));
}

void VBDbOper::ABComboAddValues(ctl::ComboTool* myCombo, const QString& TableName,
                                const QString& Filed, const QString& whereStr, bool Clear,
                                const QString& myText, bool Prompt) {
  const bool ran = listfill::FillValues(myCombo, Reporting(this),
                                        listfill::DistinctSql(TableName, Filed, whereStr), true,
                                        Clear, myText);
  if (ran && !myCombo) Fail(Prompt, QStringLiteral("没有组合框"));
}

void VBDbOper::ComboAddFields(QComboBox* myCombo, const QString& TableName, bool Clear,
                              const QString& myText, bool Prompt) {
  // The table name goes into the statement as it is, and no condition limits the rows read.
  const bool ran = listfill::FillFields(myCombo, Reporting(this),
                                        QStringLiteral("select * from ") + TableName, Clear, myText);
  if (ran && !myCombo) Fail(Prompt, QStringLiteral("没有组合框"));
}

void VBDbOper::ABComboAddFields(ctl::ComboTool* myCombo, const QString& TableName, bool Clear,
                                const QString& myText, bool Prompt) {
  const bool ran = listfill::FillFields(myCombo, Reporting(this),
                                        QStringLiteral("select * from ") + TableName, Clear, myText);
  if (ran && !myCombo) Fail(Prompt, QStringLiteral("没有组合框"));
}

// Fills the combo with the first column and returns the texts of the second, so a caller can look
// up the partner of a chosen item. The list stays empty when `RetrunFiled` is empty, and the query
// runs even without a combo.
QStringList VBDbOper::ComboAddValues2(QComboBox* myCombo, const QString& TableName,
                                      const QString& Filed, const QString& whereStr, bool Clear,
                                      const QString& RetrunFiled, bool AddCombo) {
  QString sql = QStringLiteral("select distinct ") + Filed;
  // With the fields A and B the statement starts "select distinct A,B". Distinct then applies to
  // the pair, so a value of A appears once for each different B beside it.
  if (!RetrunFiled.isEmpty()) sql += QLatin1Char(',') + RetrunFiled;
  sql += QStringLiteral(" from ") + TableName;
  // A blank condition and the exact word 无 both mean "no condition".
  if (!whereStr.trimmed().isEmpty() && whereStr != QStringLiteral("无"))
    sql += QStringLiteral(" where ") + whereStr;
  ado::Recordset rs;
  const bool ran = Query(sql, rs, false);
  // Clearing comes before the test of `ran`, so a failed statement leaves an emptied combo and an
  // empty list. The failure shows no message, because Query is called with false.
  if (myCombo && Clear) myCombo->clear();
  QStringList second;
  if (!ran) return second;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QVariant first = rs.Fields(0).Value();
    // A null first value skips the whole row, for the combo and the list alike. That keeps them in
    // step: in a cleared combo with `AddCombo` set, item 3 belongs to entry 3 of the result.
    // Without clearing, the result is offset by the number of older items.
    if (vb::IsNull(first)) continue;
    if (myCombo && AddCombo) myCombo->addItem(vb::CStr(first));
    // Column 1 is in the statement only when `RetrunFiled` was given, hence the test before
    // reading it.
    if (!RetrunFiled.isEmpty()) second << vb::CStr(rs.Fields(1).Value());
  }
  return second;
}

void VBDbOper::MSHFlexGridShow(ctl::FlexGrid* myMSHFlexGrid, const QString& SQL,
                               ado::Recordset& myRs, bool Prompt) {
  MSHFlexGridShow(myMSHFlexGrid, SQL, QVariantList(), myRs, Prompt);
}

void VBDbOper::MSHFlexGridShow(ctl::FlexGrid* myMSHFlexGrid, const QString& SQL,
                               const QVariantList& params, ado::Recordset& myRs, bool Prompt) {
  // Query needs a recordset object to fill. Since `myRs` is a reference, the caller holds the new
  // one afterwards and can go on using the records.
  if (myRs.IsNothing()) myRs = ado::Recordset::New();
  // After a failed statement the grid keeps what it showed before.
  if (!Query(SQL, params, myRs, Prompt)) return;
  // The grid is tested after the query, so the caller gets the records even when there is no grid
  // to show them in.
  if (!myMSHFlexGrid) return Fail(Prompt, QStringLiteral("没有表格"));
  listfill::ShowInGrid(myMSHFlexGrid, myRs, kRules);
}

// For callers that only want the display: the recordset is local and the variable ends with the
// call.
void VBDbOper::MSHFlexGridShow(ctl::FlexGrid* myMSHFlexGrid, const QString& SQL, bool Prompt) {
  ado::Recordset rs;
  MSHFlexGridShow(myMSHFlexGrid, SQL, rs, Prompt);
}

void VBDbOper::DataGridShow(ctl::DataGrid* myDataGrid, const QString& SQL, ado::Recordset& myRs,
                            bool Prompt) {
  if (myRs.IsNothing()) myRs = ado::Recordset::New();
  if (!Query(SQL, myRs, Prompt)) return;
  if (!myDataGrid) return Fail(Prompt, QStringLiteral("没有表格"));
  myDataGrid->SetDataSource(myRs);
  // With 12 records the caption reads 共12条记录。
  myDataGrid->SetCaption(QStringLiteral("共") + QString::number(myRs.RecordCount()) +
                         QStringLiteral("条记录。"));
}
