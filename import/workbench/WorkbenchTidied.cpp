/*
 * Runs three passes over the tidied folder's database and layers. Command15 turns table points
 * into polygons of the welfare layer, and Command17 looks those polygons up by ID to build patch
 * features, so it finds nothing for patches that have not been drawn yet. Command16 works on the
 * table alone, inside one transaction. The two layer passes buffer their additions and call
 * Written() after a successful Save.
 */
#include "import/workbench/WorkbenchTidied.h"

#include <QHash>
#include <cmath>
#include <optional>

#include "import/workbench/WorkbenchRecords.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/DateTime.h"

namespace workbench {

namespace {

const QString kTable = QStringLiteral("公益林");
const QString kWelfareLayer = QStringLiteral("公益林");
const QString kPatchLayer = QStringLiteral("林相图层");

// The patch number of a row as a whole number (half to even, as CLng);
// nothing for an empty or non-numeric 图斑号, which keeps the row with the
// patch of the rows before it.
std::optional<qint64> PatchNumber(const QVariant& v) {
  if (!vb::IsNumeric(v)) return std::nullopt;
  const double d = vb::CDbl(v);
  // Casting an infinity or NaN to an integer is undefined, so such values count as no number.
  if (!std::isfinite(d)) return std::nullopt;
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  return static_cast<qint64>(std::nearbyint(d));
}

}  // namespace

bool Command15(WorkbenchRun& run) {
  Pass pass(run);
  std::vector<mo::MapLayer> l;
  if (!pass.OpenDatabase(run.tidiedFolder) || !OpenLayers(pass, run.tidiedFolder, {{kWelfareLayer, true}}, l))
    return false;
  ado::Recordset rs;
  if (!pass.ReadRows(QStringLiteral("select * from 公益林 order by 图斑号,拐点号"), rs)) return false;
  LayerRecords polygons(pass, l[0]);
  qint64 g = 0;
  mo::Points ring;
  // Writes the ring gathered so far under the current g. Fewer than three points make no polygon,
  // which also covers the empty ring before the first patch.
  auto write = [&]() {
    if (ring.Count() > 2 &&
        polygons.Add(mo::Shape(mo::Polygon(ring)),
                     [g](const QString& field) { return SameName(field, QStringLiteral("ID")) ? QVariant(g) : QVariant(); }))
      pass.Buffered();
  };
  pass.OpenProgress(static_cast<int>(rs.RecordCount()));
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const std::optional<qint64> number = PatchNumber(rs.Fields(QStringLiteral("图斑号")).Value());
    // Rows arrive sorted by patch, so a new number closes the previous ring; write() must run
    // before g and ring change. For numbers 3, 3, 3, 4, 4, 4 the first row writes nothing, and the
    // first 4 writes three points with ID 3.
    if (number && *number != g) {
      write();
      g = *number;
      ring = mo::Points();
    }
    const QVariant x = rs.Fields(QStringLiteral("横坐标")).Value();
    const QVariant y = rs.Fields(QStringLiteral("纵坐标")).Value();
    if (vb::IsNumeric(x) && vb::IsNumeric(y)) ring.Add(mo::Point(vb::CDbl(x), vb::CDbl(y)));
    pass.Step();
  }
  // No later number closes the last patch, so it is written here.
  write();
  pass.CloseProgress();
  if (!polygons.Save()) return false;
  pass.Written();
  return true;
}

bool Command16(WorkbenchRun& run) {
  Pass pass(run);
  ado::Recordset rs;
  if (!pass.OpenDatabase(run.tidiedFolder) || !pass.ReadRows(kTable, rs)) return false;
  if (!rs.WritesBack()) return pass.Fail(QStringLiteral("表“%1”不能写入。").arg(kTable));
  // Every row or none: a failed write undoes the rows before it.
  ado::Connection& db = pass.Db().Connection;
  // Read-only rows were turned away above, before a transaction was open.
  db.BeginTrans();
  QString error;
  pass.OpenProgress(static_cast<int>(rs.RecordCount()));
  for (rs.MoveFirst(); !rs.Eof() && error.isEmpty(); rs.MoveNext()) {
    const QVariant term = rs.Fields(QStringLiteral("使用期")).Value();
    const QVariant end = rs.Fields(QStringLiteral("使用止期")).Value();
    // Rows without a numeric term or a valid end date keep their start date. A term of 30 ending
    // 2040-06-15 gives 2010-06-15.
    if (vb::IsNumeric(term) && vb::IsDate(end)) {
      // Calendar years: 29 February falls back to the 28th.
      const QDateTime start = vb::DateAdd(QStringLiteral("yyyy"), -vb::CDbl(term), vb::CDate(end));
      if (start.isValid()) {
        rs.Fields(QStringLiteral("使用起期")).SetValue(start.date().toString(QStringLiteral("yyyy-MM-dd")));
        if (!rs.Update()) error = rs.LastError().Description;
      }
    }
    pass.Step();
  }
  // A refused commit takes the same path as a failed row: rollback, then the error text in the
  // failure message.
  if (error.isEmpty() && db.CommitTrans()) return true;
  if (error.isEmpty()) error = db.LastError().Description;
  db.RollbackTrans();
  return pass.Fail(QStringLiteral("使用起期没能写入，表“%1”未作修改：%2").arg(kTable, error));
}

bool Command17(WorkbenchRun& run) {
  Pass pass(run);
  std::vector<mo::MapLayer> l;
  if (!pass.OpenDatabase(run.tidiedFolder) ||
      !OpenLayers(pass, run.tidiedFolder, {{kWelfareLayer, false}, {kPatchLayer, true}}, l))
    return false;
  ado::Recordset rs;
  if (!pass.ReadRows(kTable, rs)) return false;
  const LayerRecords source(pass, l[0]);
  LayerRecords target(pass, l[1]);
  // The row's columns by lower-case name; ID is the key, not a value.
  QHash<QString, int> columns;
  // Lower-case keys let field names match columns in any case. A layer field without a column, ID
  // included, is left blank.
  for (int i = 0; i < rs.FieldCount(); ++i)
    if (!SameName(rs.Fields(i).Name(), QStringLiteral("ID"))) columns.insert(rs.Fields(i).Name().toLower(), i);
  pass.OpenProgress(static_cast<int>(rs.RecordCount()));
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const std::vector<int> found = source.Equal(QStringLiteral("ID"), rs.Fields(QStringLiteral("ID")).Value());
    // A row whose ID finds no polygon adds nothing; when several share the ID, the first one
    // returned supplies the shape.
    if (!found.empty() && target.Add(source.Store().ShapeOf(found.front()), [&](const QString& field) {
          const auto it = columns.constFind(field.toLower());
          if (it == columns.cend()) return QVariant();
          const QVariant v = rs.Fields(*it).Value();
          // Texts lose their blanks at both ends; numbers and dates stay as they are.
          return v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v;
        }))
      pass.Buffered();
    pass.Step();
  }
  pass.CloseProgress();
  if (!target.Save()) return false;
  pass.Written();
  return true;
}

}  // namespace workbench
