#pragma once
// Filling combo boxes, bar combo tools and grids from a database: the
// fillers of both data-access classes, which differ only in how their
// statements report failures and in the header of an empty grid.

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ado/Recordset.h"
#include "platform/ctl/ComboTool.h"
#include "platform/ctl/DataGrid.h"
#include "platform/ctl/FlexGrid.h"

namespace listfill {

// Runs a query into `rs`; true when it ran.
using QueryFn = std::function<bool(const QString& sql, ado::Recordset& rs)>;

struct Rules {
  // The statement shows its own failure (VBDbOper); otherwise the filler
  // shows it, with its prompt flag (ClsDbOper).
  bool statementReports = true;
  // The header row of an empty grid lists long-binary fields too.
  bool emptyHeaderHasBinary = false;
};

// The common pattern: clear (when `clear`), `myText` first, the items in
// order except one equal to `myText`, then the text set to `myText`.
void Fill(QComboBox* combo, const QStringList& items, bool clear, const QString& myText);
void Fill(ctl::ComboTool* tool, const QStringList& items, bool clear, const QString& myText);

void ComboAddArr(QComboBox* combo, const QVariant& myArr, bool clear, const QString& myText);
// False when `myArr` holds no list (a failure of the caller).
bool ABComboAddArr(ctl::ComboTool* tool, const QVariant& myArr, bool clear, const QString& myText);

// The statement of the value fillers.
QString DistinctSql(const QString& TableName, const QString& Filed, const QString& whereStr);
// The first column of each row; NULLs left out unless `keepNull`. False when
// the recordset cannot be read.
bool FirstColumn(const ado::Recordset& rs, bool keepNull, QStringList* out);
// The field names of a recordset in field order.
QStringList FieldNames(const ado::Recordset& rs);

// The value and field fillers of both classes: run `sql` through `query`,
// then fill as Fill does with the distinct values of the first column (NULLs
// left out unless `keepNull`) or with the field names. The filling does not
// wait for the result: after a failed statement the control is still cleared
// (when `clear`) and given `myText`. False when the statement failed.
bool FillValues(QComboBox* combo, const QueryFn& query, const QString& sql, bool keepNull,
                bool clear, const QString& myText);
bool FillValues(ctl::ComboTool* tool, const QueryFn& query, const QString& sql, bool keepNull,
                bool clear, const QString& myText);
bool FillFields(QComboBox* combo, const QueryFn& query, const QString& sql, bool clear,
                const QString& myText);
bool FillFields(ctl::ComboTool* tool, const QueryFn& query, const QString& sql, bool clear,
                const QString& myText);

// Shows the rows of `rs` in the grid (Tag 1), or, when it has none, a header
// row of its field names and one empty row (Tag 0).
void ShowInGrid(ctl::FlexGrid* grid, const ado::Recordset& rs, const Rules& rules);

}  // namespace listfill
