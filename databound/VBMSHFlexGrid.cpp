/*
 * Sorts a flex grid when its header row is clicked, and saves and restores its column widths in a
 * database table. The grid has to be set first, since the layout methods and the click handler
 * return at once without one. The layout methods link with an empty connection string, so they
 * rely on a database opened by an earlier DataBaseLink. Saving replaces all rows of a layout name,
 * and loading reads them back by column number. The sort direction of each column is remembered
 * between clicks, apart from the database.
 */
#include "databound/VBMSHFlexGrid.h"

#include <QDateTime>
#include <QHash>
#include <limits>

#include "data/VBDbOper.h"
#include "platform/ctl/FlexGrid.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Interaction.h"

namespace {

// Used for the check in DataBaseLink. The statements below spell the same name out, so a rename
// has to change both.
const QString kLayouts = QStringLiteral("表格布局");

// Begins with a space, so it can be appended directly to a statement.
QString Where(const QString& TableName) {
  return QStringLiteral(" where 表名=") + VBDbOper::TextLiteral(TableName);
}

// A date cell as its time; a blank cell before every date.
double DateKey(const QString& cell) {
  if (cell.trimmed().isEmpty()) return -std::numeric_limits<double>::infinity();
  bool ok = false;
  const QDateTime t = vb::CDate(cell, &ok);
  // A cell that cannot be read as a date gets the same key as a blank one. Milliseconds fit a
  // double exactly for ordinary dates, so no two different times collapse into one key.
  return ok ? double(t.toMSecsSinceEpoch()) : -std::numeric_limits<double>::infinity();
}

// The next state of a column: the other direction after `ascending`, else
// ascending.
int Next(int state, int ascending, int descending) {
  // With the codes 3 and 4, state 0 gives 3, 3 gives 4 and 4 gives 3. A state left from another
  // kind of sort also gives ascending, so a column whose content changed kind starts afresh.
  return state == ascending ? descending : ascending;
}

}  // namespace

VBMSHFlexGrid::VBMSHFlexGrid(QObject* parent) : QObject(parent) {}

VBMSHFlexGrid::~VBMSHFlexGrid() = default;

VBDbOper& VBMSHFlexGrid::DbOper() {
  if (!mDb) mDb = std::make_unique<VBDbOper>();
  return *mDb;
}

void VBMSHFlexGrid::SetMSHFlexGrid1(ctl::FlexGrid* grid) {
  // The handler works on `mGrid` whichever grid sent the click, so a connection left on the old
  // grid would let it sort the new one.
  if (mClick) disconnect(mClick);
  mGrid = grid;
  if (grid) mClick = connect(grid, &ctl::FlexGrid::Click, this, &VBMSHFlexGrid::MSHFlexGrid1_Click);
}

bool VBMSHFlexGrid::DataBaseLink(const QString& ConnectionString, bool Prompt) {
  VBDbOper& db = DbOper();
  if (!db.OpenDataBase(ConnectionString, Prompt)) return false;
  // When the table is missing the result is false, but the database stays open.
  if (db.GetTablesName(true, true, false).contains(kLayouts)) return true;
  if (Prompt)
    vb::MsgBox(QStringLiteral("您要连接的数据库里没有表格[表格布局],无法正常运行！"), vb::vbInformation,
               QStringLiteral("提示"));
  return false;
}

void VBMSHFlexGrid::SaveLayout(const QString& TableName) {
  if (!mGrid || !DataBaseLink(QString(), false)) return;
  VBDbOper& db = DbOper();
  // The old widths go only when every new one is written.
  const bool own = db.Connection.BeginTrans();
  // Deleting first also removes rows of columns the grid no longer has, and keeps the inserts from
  // doubling a column.
  bool ok = db.Query(QStringLiteral("delete from 表格布局") + Where(TableName), true);
  for (int i = 0; ok && i < mGrid->Cols(); ++i)
    ok = db.Query(QStringLiteral("insert into 表格布局(表名,列号,宽度)values(") +
                      VBDbOper::TextLiteral(TableName) + QLatin1Char(',') + QString::number(i) +
                      QLatin1Char(',') + QString::number(mGrid->ColWidth(i)) + QLatin1Char(')'),
                  true);
  // Without a transaction begun here, neither commit nor rollback is called.
  if (!own) return;
  if (ok && db.Connection.CommitTrans()) return;
  // The statements have already shown their own failures; only a failed commit still needs a
  // message. Both cases then roll back.
  if (ok)
    vb::MsgBox(db.Connection.LastError().Description, vb::vbCritical, QStringLiteral("错误信息"));
  db.Connection.RollbackTrans();
}

void VBMSHFlexGrid::SetLayout(const QString& TableName) {
  if (!mGrid || !DataBaseLink(QString(), false)) return;
  // One read for all columns; the first row of a column counts.
  QHash<int, int> stored;
  ado::Recordset rs;
  // A failed read leaves `stored` empty, so the loop below gives every column the default width.
  if (DbOper().Query(QStringLiteral("select 列号,宽度 from 表格布局") + Where(TableName), rs, true))
    for (; !rs.Eof(); rs.MoveNext()) {
      bool okCol = false, okWidth = false;
      const int col = vb::CLng(rs.Fields(0).Value(), &okCol);
      const int width = vb::CLng(rs.Fields(1).Value(), &okWidth);
      if (okCol && okWidth && !stored.contains(col)) stored.insert(col, width);
    }
  for (int i = 0; i < mGrid->Cols(); ++i) mGrid->SetColWidth(i, stored.value(i, kDefaultWidth));
}

void VBMSHFlexGrid::IniLayout(const QString& TableName) {
  if (!mGrid || !DataBaseLink(QString(), false)) return;
  DbOper().Query(QStringLiteral("delete from 表格布局") + Where(TableName), true);
  // With the rows gone, SetLayout finds nothing and falls back to the default. If the delete
  // failed, the stored widths are applied again.
  SetLayout(TableName);
}

void VBMSHFlexGrid::MSHFlexGrid1_Click() {
  ctl::FlexGrid* g = mGrid;
  if (!g) return;
  // The list only grows, and new entries are 0. This also makes the index `col` below valid, and
  // no later resize breaks the reference `state`.
  if (mSortStates.size() < g->Cols()) mSortStates.resize(g->Cols());
  if (g->MouseRow() != 0 || g->MouseCol() < 0 || g->MouseCol() >= g->Cols()) return;
  const int col = g->MouseCol();
  g->SetCol(col);
  int& state = mSortStates[col];
  bool numbers = true, dates = true;
  // Row 0 is the header. The scan ends as soon as both kinds are ruled out: "12" followed by "abc"
  // makes a text column. Blank cells decide nothing, so an entirely blank column counts as
  // numbers.
  for (int r = 1; r < g->Rows() && (numbers || dates); ++r) {
    const QString cell = g->TextMatrix(r, col);
    if (cell.trimmed().isEmpty()) continue;
    if (numbers && !vb::IsNumeric(cell)) numbers = false;
    if (dates && !vb::IsDate(cell)) dates = false;
  }
  if (numbers) {
    state = Next(state, ctl::flexSortNumericAscending, ctl::flexSortNumericDescending);
    g->SetSort(state);
  } else if (dates) {
    state = Next(state, SortDateAscending, SortDateDescending);
    // Dates are ordered by a computed key instead of a grid sort code; the states 101 and 102
    // serve only to remember the direction.
    g->SortByKey(DateKey, state == SortDateDescending);
  } else {
    state = Next(state, ctl::flexSortStringNoCaseAscending, ctl::flexSortStringNoCaseDescending);
    g->SetSort(state);
  }
}
