// The combo and grid fillers of ClsDbOper.

#include "data/ClsDbOper.h"
#include "data/ListFillers.h"

namespace {

// Used by the flex grid only. The constant of the same name in ClsDbOper.cpp has another type;
// both sit in unnamed namespaces, so they do not clash.
const listfill::Rules kRules{false, true};

// The statements of the fillers show nothing of their own: the filler shows
// the failure, with its prompt flag.
listfill::QueryFn Quiet(ClsDbOper* db) {
  // The function holds a bare pointer, so it must not outlive `db`. Going through Query means a
  // filler opens the connection when needed.
  return [db](const QString& sql, ado::Recordset& rs) { return db->Query(sql, rs, false); };
}

}  // namespace

// The prompt flag has no name because this filler reports no failure.
void ClsDbOper::ComboAddArr(QComboBox* myCombo, const QVariant& myArr, bool Clear,
                            const QString& myText, bool) {
  listfill::ComboAddArr(myCombo, myArr, Clear, myText);
}

void ClsDbOper::ABComboAddArr(ctl::ComboTool* myCombo, const QVariant& myArr, bool Clear,
                              const QString& myText, bool Prompt) {
  // A null control gets the same message as unsuitable data, and the test order keeps it from
  // reaching the filler.
  if (!myCombo || !listfill::ABComboAddArr(myCombo, myArr, Clear, myText))
    Fail(Prompt, QStringLiteral("类型不匹配"));
}

void ClsDbOper::ComboAddValues(QComboBox* myCombo, const QString& TableName, const QString& Filed,
                               const QString& whereStr, bool Clear, const QString& myText,
                               bool Prompt) {
  // The error text is read straight after the fill, before another statement on this connection
  // can replace it.
  if (!listfill::FillValues(myCombo, Quiet(this), listfill::DistinctSql(TableName, Filed, whereStr),
                            false, Clear, myText))
    Fail(Prompt, Connection.LastError().Description);
}

void ClsDbOper::ABComboAddValues(ctl::ComboTool* myCombo, const QString& TableName,
                                 const QString& Filed, const QString& whereStr, bool Clear,
                                 const QString& myText, bool Prompt) {
  if (!listfill::FillValues(myCombo, Quiet(this), listfill::DistinctSql(TableName, Filed, whereStr),
                            true, Clear, myText))
    Fail(Prompt, Connection.LastError().Description);
}

void ClsDbOper::ComboAddFields(QComboBox* myCombo, const QString& TableName, bool Clear,
                               const QString& myText, bool Prompt) {
  if (!listfill::FillFields(myCombo, Quiet(this), QStringLiteral("select * from ") + TableName,
                            Clear, myText))
    Fail(Prompt, Connection.LastError().Description);
}

void ClsDbOper::ABComboAddFields(ctl::ComboTool* myCombo, const QString& TableName, bool Clear,
                                 const QString& myText, bool Prompt) {
  if (!listfill::FillFields(myCombo, Quiet(this), QStringLiteral("select * from ") + TableName,
                            Clear, myText))
    Fail(Prompt, Connection.LastError().Description);
}

void ClsDbOper::MSHFlexGridShow(ctl::FlexGrid* myMSHFlexGrid, const QString& SQL,
                                ado::Recordset& myRs, bool Prompt) {
  // Here Query gets Prompt itself, unlike in the combo fillers, so a failure has already been
  // shown and a second message would repeat it. It also runs before the grid is checked: myRs
  // receives its rows even when there is no grid.
  if (!Query(SQL, myRs, Prompt)) return;
  if (!myMSHFlexGrid) return Fail(Prompt, QStringLiteral("没有表格"));
  listfill::ShowInGrid(myMSHFlexGrid, myRs, kRules);
}

void ClsDbOper::DataGridShow(ctl::DataGrid* myDataGrid, const QString& SQL, ado::Recordset& myRs,
                             bool Prompt) {
  if (!Query(SQL, myRs, Prompt)) return;
  if (!myDataGrid) return Fail(Prompt, QStringLiteral("没有表格"));
  myDataGrid->SetDataSource(myRs);
  // The caption gives the row count: 25 rows read "共25条记录。".
  myDataGrid->SetCaption(QStringLiteral("共") + QString::number(myRs.RecordCount()) +
                         QStringLiteral("条记录。"));
}
