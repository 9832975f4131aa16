#include "import/workbench/WorkbenchTidied.h"

#include <QHash>
#include <cmath>

#include "data/VBDbOper.h"
#include "import/workbench/WorkbenchRecords.h"
#include "platform/mo/Shape.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/DateTime.h"

namespace {

const QString kTable = QStringLiteral("公益林");
const QString kWelfareLayer = QStringLiteral("公益林");
const QString kPatchLayer = QStringLiteral("林相图层");

// The patch number of a row as a whole number; nothing for an empty or
// non-numeric 图斑号, which belongs to the patch of the rows before it.
std::optional<qint64> PatchNumber(const QVariant& v) {
  if (!vb::IsNumeric(v)) return std::nullopt;
  const double d = vb::CDbl(v);
  if (!std::isfinite(d)) return std::nullopt;
  return static_cast<qint64>(std::nearbyint(d));  // half to even, as CLng
}

}  // namespace

bool Command15(WorkbenchRun& run) {
  VBDbOper db;
  workbench::LayerFolder folder;
  std::vector<mo::MapLayer> l;
  if (!workbench::OpenDatabase(run, db, run.tidiedFolder) ||
      !folder.Open(run, run.tidiedFolder, {{kWelfareLayer, true}}, l))
    return false;
  ado::Recordset rs;
  if (!workbench::ReadRows(run, db, QStringLiteral("select * from 公益林 order by 图斑号,拐点号"), kTable, rs))
    return false;
  workbench::LayerRecords polygons(l[0]);
  qint64 g = 0;
  mo::Points ring;
  auto write = [&]() {
    if (ring.Count() <= 2) return;
    const mo::Shape shape{mo::Polygon(ring)};
    if (polygons.Add(shape, [g](const QString& field) {
          return field.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0 ? QVariant(g)
                                                                             : QVariant();
        }))
      run.Count();
  };
  {
    workbench::Progress progress(rs.RecordCount());
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      const std::optional<qint64> number = PatchNumber(rs.Fields(QStringLiteral("图斑号")).Value());
      if (number && *number != g) {
        write();
        g = *number;
        ring = mo::Points();
      }
      const QVariant x = rs.Fields(QStringLiteral("横坐标")).Value();
      const QVariant y = rs.Fields(QStringLiteral("纵坐标")).Value();
      if (vb::IsNumeric(x) && vb::IsNumeric(y)) ring.Add(mo::Point(vb::CDbl(x), vb::CDbl(y)));
      progress.Step();
    }
    write();
  }
  polygons.Commit();
  return workbench::ReportWrites(run, {&polygons});
}

bool Command16(WorkbenchRun& run) {
  VBDbOper db;
  if (!workbench::OpenDatabase(run, db, run.tidiedFolder)) return false;
  ado::Recordset rs;
  if (!workbench::ReadRows(run, db, kTable, kTable, rs)) return false;
  if (!rs.WritesBack()) {
    run.failure = QStringLiteral("表[") + kTable + QStringLiteral("]不能编辑！");
    return false;
  }
  // Every row or none: a failed write undoes the rows before it.
  db.Connection.BeginTrans();
  QString error;
  {
    workbench::Progress progress(rs.RecordCount());
    for (rs.MoveFirst(); !rs.Eof() && error.isEmpty(); rs.MoveNext()) {
      const QVariant term = rs.Fields(QStringLiteral("使用期")).Value();
      const QVariant end = rs.Fields(QStringLiteral("使用止期")).Value();
      if (vb::IsNumeric(term) && vb::IsDate(end)) {
        const QDateTime start = vb::DateAdd(QStringLiteral("yyyy"), -vb::CDbl(term), vb::CDate(end));
        if (start.isValid()) {
          rs.Fields(QStringLiteral("使用起期")).SetValue(start.date().toString(QStringLiteral("yyyy-MM-dd")));
          if (!rs.Update()) error = rs.LastError().Description;
        }
      }
      progress.Step();
    }
  }
  if (error.isEmpty() && db.Connection.CommitTrans()) return true;
  if (error.isEmpty()) error = db.Connection.LastError().Description;
  db.Connection.RollbackTrans();
  run.failure = QStringLiteral("使用起期未能写入：") + error;
  return false;
}

bool Command17(WorkbenchRun& run) {
  VBDbOper db;
  workbench::LayerFolder folder;
  std::vector<mo::MapLayer> l;
  if (!workbench::OpenDatabase(run, db, run.tidiedFolder) ||
      !folder.Open(run, run.tidiedFolder, {{kWelfareLayer, false}, {kPatchLayer, true}}, l))
    return false;
  ado::Recordset rs;
  if (!workbench::ReadRows(run, db, kTable, kTable, rs)) return false;
  const workbench::LayerRecords source(l[0]);
  workbench::LayerRecords target(l[1]);
  // The row's columns by lower-case name; ID is the key, not a value.
  QHash<QString, int> columns;
  for (int i = 0; i < rs.FieldCount(); ++i) {
    const QString name = rs.Fields(i).Name().toLower();
    if (name != QStringLiteral("id")) columns.insert(name, i);
  }
  {
    workbench::Progress progress(rs.RecordCount());
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
      const std::vector<int> found = source.Equal(QStringLiteral("ID"), rs.Fields(QStringLiteral("ID")).Value());
      if (!found.empty()) {
        const bool added = target.Add(source.Store().ShapeOf(found.front()), [&](const QString& field) {
          const auto it = columns.constFind(field.toLower());
          if (it == columns.cend()) return QVariant();
          const QVariant v = rs.Fields(*it).Value();
          if (v.typeId() != QMetaType::QString) return v;  // numbers and dates as they are
          return QVariant(v.toString().trimmed());
        });
        if (added) run.Count();
      }
      progress.Step();
    }
  }
  target.Commit();
  return workbench::ReportWrites(run, {&target});
}
