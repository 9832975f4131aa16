// The passes that build and fill the layers of the link folder 关联 from the
// workbench database: the public-welfare forest polygons from their boundary
// points (Command10), the target patch layer 林相图层 from the two import
// tables (Command11), the dBase check of the link folder (Command13) and the
// start dates of 林相图层 (Command14).

#include <QHash>
#include <vector>

#include "import/workbench/Workbench.h"
#include "import/workbench/WorkbenchPasses.h"
#include "platform/mo/Polygon.h"
#include "platform/vb/Conversion.h"

namespace workbench {

namespace {

// The boundary points of one patch, in the order of their id.
struct PointRow {
  QVariant order;  // 拐点序号
  QVariant x, y;   // 横坐标, 纵坐标
};

// The place of a patch or a point: its four place texts trimmed, NULL as
// empty, so that a patch without 组社 still finds its points, and a blank
// left at the end of a text typed into a sheet does not part them.
QString PlaceKey(const ado::Recordset& rs) {
  return Text(rs.Fields(QStringLiteral("苏木镇"))) + QChar(0x1F) + Text(rs.Fields(QStringLiteral("嘎查村"))) +
         QChar(0x1F) + Text(rs.Fields(QStringLiteral("组社"))) + QChar(0x1F) +
         Text(rs.Fields(QStringLiteral("小班号")));
}

bool StartsRing(const QVariant& order) {
  bool ok = false;
  return vb::IsNumeric(order) && vb::CDbl(order, &ok) == 1 && ok;
}

// Adds one polygon of `ring` with `id` to the records when the ring has
// more than two points.
void CloseRing(Pass& pass, mo::Recordset& records, mo::Points& ring, const QVariant& id) {
  if (ring.Count() > 2) {
    records.AddNew();
    records.Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(mo::Shape(mo::Polygon(ring))));
    records.Fields(QStringLiteral("ID")).SetValue(id);
    if (records.Update())
      pass.Buffered();
    else {
      records.CancelUpdate();
      pass.Note(QStringLiteral("公益林 ID %1 的一个多边形不能写入图层").arg(vb::CStr(id)));
    }
  }
  ring = mo::Points();
}

// The field of `rows` with the name of `name`, any case; -1 when none.
int ColumnOf(const ado::Recordset& rows, const QString& name) {
  for (int i = 0; i < rows.FieldCount(); ++i)
    if (SameName(rows.Fields(i).Name(), name)) return i;
  return -1;
}

// Adds to 林相图层 one feature for each row of `table` whose ID finds a
// polygon in `shapes`: the first one found, the row's columns in the fields
// of the same name, `source` in 数据来源.
bool FillFrom(Pass& pass, const QString& table, const mo::MapLayer& shapes, mo::Recordset& target,
              const QString& source) {
  ado::Recordset rows;
  if (!pass.ReadRows(table, rows)) return false;
  const int idColumn = ColumnOf(rows, QStringLiteral("ID"));
  if (idColumn < 0) return pass.Fail(QStringLiteral("表“%1”没有ID列。").arg(table));
  // Which column of the table fills which field of the layer.
  const mo::TableDesc desc = target.TableDesc();
  std::vector<std::pair<QString, int>> filled;
  for (int f = 0; f < desc.FieldCount(); ++f) {
    const QString name = desc.FieldName(f);
    if (SameName(name, QStringLiteral("featureid")) || SameName(name, QStringLiteral("shape")) ||
        SameName(name, QStringLiteral("数据来源")))
      continue;
    if (const int c = ColumnOf(rows, name); c >= 0) filled.emplace_back(name, c);
  }
  pass.OpenProgress(int(rows.RecordCount()), table + QStringLiteral("..."));
  for (; !rows.Eof(); rows.MoveNext()) {
    const QVariant id = rows.Fields(idColumn).Value();
    std::shared_ptr<mo::Recordset> found;
    if (!vb::IsNull(id)) found = shapes.SearchValues(QStringLiteral("ID"), {id});
    if (found && !found->Eof()) {
      target.AddNew();
      target.Fields(QStringLiteral("shape")).SetValue(found->Fields(QStringLiteral("shape")).Value());
      target.Fields(QStringLiteral("数据来源")).SetValue(source);
      for (const auto& [name, column] : filled) {
        const QVariant v = rows.Fields(column).Value();
        target.Fields(name).SetValue(vb::IsNull(v) ? QVariant() : v);
      }
      if (target.Update())
        pass.Buffered();
      else {
        target.CancelUpdate();
        pass.Note(QStringLiteral("%1 ID %2：属性值不适合图层林相图层的字段").arg(table, vb::CStr(id)));
      }
    }
    pass.Step();
  }
  pass.CloseProgress();
  return true;
}

}  // namespace

bool Command10(WorkbenchRun& run) {
  Pass pass(run);
  if (!pass.OpenDatabase(run.workFolder) || !pass.ConnectFolder(LinkFolderOf(run.workFolder))) return false;
  const std::optional<mo::MapLayer> layer = pass.Layer(QStringLiteral("公益林"));
  if (!layer) return false;
  const std::shared_ptr<mo::Recordset> records = pass.WritableRecords(*layer);
  if (!records) return false;
  // The points are read once, grouped by patch, rather than one query a
  // patch over a table of a county's boundary points.
  ado::Recordset points;
  if (!pass.ReadRows(QStringLiteral("select * from [公益林] order by [id]"), points)) return false;
  QHash<QString, std::vector<PointRow>> byPlace;
  for (; !points.Eof(); points.MoveNext())
    byPlace[PlaceKey(points)].push_back({points.Fields(QStringLiteral("拐点序号")).Value(),
                                         points.Fields(QStringLiteral("横坐标")).Value(),
                                         points.Fields(QStringLiteral("纵坐标")).Value()});
  ado::Recordset patches;
  if (!pass.ReadRows(QStringLiteral("公益林表"), patches)) return false;
  pass.OpenProgress(int(patches.RecordCount()));
  for (; !patches.Eof(); patches.MoveNext()) {
    const QVariant id = patches.Fields(QStringLiteral("ID")).Value();
    mo::Points ring;
    const auto it = byPlace.constFind(PlaceKey(patches));
    if (it != byPlace.constEnd()) {
      for (const PointRow& p : *it) {
        if (StartsRing(p.order)) CloseRing(pass, *records, ring, id);
        if (vb::IsNumeric(p.x) && vb::IsNumeric(p.y)) ring.Add(mo::Point(vb::CDbl(p.x), vb::CDbl(p.y)));
      }
    }
    CloseRing(pass, *records, ring, id);
    pass.Step();
  }
  pass.CloseProgress();
  if (!pass.Save(*records, layer->Name())) return false;
  pass.Written();
  return true;
}

bool Command11(WorkbenchRun& run) {
  Pass pass(run);
  if (!pass.OpenDatabase(run.workFolder) || !pass.ConnectFolder(LinkFolderOf(run.workFolder))) return false;
  const std::optional<mo::MapLayer> cad = pass.Layer(QStringLiteral("CADArea"));
  if (!cad) return false;
  const std::optional<mo::MapLayer> theme = pass.Layer(QStringLiteral("theme1"));
  if (!theme) return false;
  const std::optional<mo::MapLayer> target = pass.Layer(QStringLiteral("林相图层"));
  if (!target) return false;
  const std::shared_ptr<mo::Recordset> records = pass.WritableRecords(*target);
  if (!records) return false;
  const bool filled = FillFrom(pass, QStringLiteral("勘界表_导入"), *cad, *records, QStringLiteral("勘界表")) &&
                      FillFrom(pass, QStringLiteral("公益林_导入"), *theme, *records, QStringLiteral("公益林"));
  // What the first table gave is kept also when the second cannot be read.
  const QString failure = run.failure;
  const bool saved = pass.Save(*records, target->Name());
  if (saved) pass.Written();
  if (!filled) {
    run.failure = failure;
    return false;
  }
  if (!saved) return false;
  pass.PlayClosingSound();
  return true;
}

bool Command13(WorkbenchRun& run) {
  Pass pass(run);
  const QString folder = LinkFolderOf(run.workFolder);
  if (!pass.Db().OpenDataBaseFoxpro(folder + QLatin1Char('/'), false))
    return pass.Fail(QStringLiteral("数据库连接失败！\n%1").arg(folder));
  return true;
}

bool Command14(WorkbenchRun& run) {
  Pass pass(run);
  if (!pass.ConnectFolder(LinkFolderOf(run.workFolder))) return false;
  const std::optional<mo::MapLayer> layer = pass.Layer(QStringLiteral("林相图层"));
  if (!layer) return false;
  const std::shared_ptr<mo::Recordset> records = pass.WritableRecords(*layer);
  if (!records) return false;
  records->MoveFirst();
  pass.OpenProgress(records->Count());
  const QString start = QStringLiteral("开始日期"), year = QStringLiteral("合同年度");
  for (; !records->Eof(); records->MoveNext()) {
    const QVariant contractYear = records->Fields(year).Value();
    if (!vb::IsDate(records->Fields(start).Value()) && vb::IsDate(contractYear)) {
      records->Edit();
      records->Fields(start).SetValue(contractYear);
      if (!records->Update()) {
        records->CancelUpdate();
        pass.Note(QStringLiteral("林相图层记录%1的开始日期不能写入")
                      .arg(vb::CStr(records->Fields(QStringLiteral("featureid")).Value())));
      }
    }
    pass.Step();
  }
  pass.CloseProgress();
  return pass.Save(*records, layer->Name());
}

}  // namespace workbench
