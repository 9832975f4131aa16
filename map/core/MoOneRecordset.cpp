/*
 * Picks one record out of a caller's recordset and turns its shape and fields into texts, boxes,
 * points, a flash on the map or an exported shapefile. The record operations pass through
 * Position, which moves the cursor of the recordset the caller shares, and then read the shape or
 * the fields of the record it stands on. GetPoints flattens a shape into a two-row table, and
 * CenterPoint works from that table instead of from the shape. Code that walks the same recordset
 * itself must expect its place to be lost after a call.
 */
#include "map/core/MoOneRecordset.h"

#include <QVariant>

#include "foundation/VBProgressBar.h"
#include "platform/mo/Map.h"
#include "platform/vb/Conversion.h"

namespace {

const QString kShape = QStringLiteral("shape");
// Stands in both rows of a separator column. CenterPoint relies on this text failing to convert to
// a number.
const QString kPartMark = QStringLiteral("Part");

// A coordinate as the vertex lists write it: general form, 15 digits.
QString NumberText(double v) { return vb::CStr(QVariant(v)); }

// The parts of a line or polygon; null for every other shape.
const mo::Parts* PartsOf(const mo::Shape& s) {
  // The caller does not own the returned pointer. GetRectangle and GetPoints hold the shape in a
  // local for as long as they use its parts.
  if (const mo::Polygon* p = s.AsPolygon()) return &p->Parts();
  if (const mo::Line* l = s.AsLine()) return &l->Parts();
  return nullptr;
}

}  // namespace

// Defined here, where VBProgressBar is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
MoOneRecordset::MoOneRecordset() = default;
MoOneRecordset::~MoOneRecordset() = default;

bool MoOneRecordset::Position(mo::Recordset& rs, int Index) {
  rs.MoveFirst();
  // An empty recordset has Count() 0, so the limit is -1 and even Index 0 is refused.
  if (Index > rs.Count() - 1 || Index < 0) return false;
  for (int i = 0; i < Index; ++i) rs.MoveNext();
  // Guards against a walk that reaches the end before Count() records have passed.
  return !rs.Eof();
}

mo::Shape MoOneRecordset::ShapeOf(const mo::Recordset& rs) {
  // A value that holds no mo::Shape comes out of the QVariant as a default-constructed one, so
  // callers get a shape object either way.
  return rs.Fields(kShape).Value().value<mo::Shape>();
}

std::optional<mo::Rectangle> MoOneRecordset::GetRectangle(const RecordsetPtr& MoRs, int Index) {
  // The null test comes first, so a missing recordset is never dereferenced; the other operations
  // use the same order.
  if (!MoRs || !Position(*MoRs, Index)) return std::nullopt;
  const mo::Shape shape = ShapeOf(*MoRs);
  const mo::Parts* parts = PartsOf(shape);
  // Item(0) needs at least one part, so a polygon or line without parts ends here just as a point
  // does.
  if (!parts || parts->Count() == 0) return std::nullopt;
  const mo::Rectangle extent = parts->Item(0).Extent();
  if (extent.IsEmpty()) return std::nullopt;
  return extent;
}

TextTable MoOneRecordset::GetPoints(const RecordsetPtr& MoRs, int Index, bool ShowProgressBar) {
  TextTable table;
  if (!MoRs || !Position(*MoRs, Index)) return table;
  const mo::Shape shape = ShapeOf(*MoRs);

  if (ShowProgressBar) {
    if (!mProgress) mProgress = std::make_unique<VBProgressBar>();
    // A fixed 1000 steps whatever the number of vertices: the bar runs
    // round on a larger shape.
    mProgress->SetProgressBar(0, false, 1000, QStringLiteral("正在收集坐标信息...."), nullptr);
  }
  // Each part adds its vertices and then one separator. Parts of 4 and 3 vertices make 4 + 1 + 3 +
  // 1 = 9 columns, and dropping the last separator leaves 8.
  if (const mo::Parts* parts = PartsOf(shape)) {
    for (int i = 0; i < parts->Count(); ++i) {
      for (const mo::Point& p : parts->Item(i).Vertices()) {
        table.Append(NumberText(p.X()), NumberText(p.Y()));
        if (ShowProgressBar) mProgress->AddProgressBar(false);
      }
      table.Append(kPartMark, kPartMark);
    }
    // No separator after the last part.
    if (!table.IsEmpty()) {
      // Both rows lose their last cell together, because Columns() counts Row0 alone and readers
      // use the same index in Row1.
      table.Row0.removeLast();
      table.Row1.removeLast();
    }
  } else if (const mo::Point* p = shape.AsPoint()) {
    table.Append(NumberText(p->X()), NumberText(p->Y()));
  }
  if (ShowProgressBar) mProgress->CloseProgressBar();
  return table;
}

TextTable MoOneRecordset::GetAtt(const RecordsetPtr& MoRs, int Index, bool /*ShowProgressBar*/) {
  TextTable table;
  if (!MoRs || !Position(*MoRs, Index)) return table;
  const mo::TableDesc desc = MoRs->TableDesc();
  for (int i = 0; i < desc.FieldCount(); ++i) {
    // The description supplies order and names; the value is then fetched by name from the current
    // record.
    const QString name = desc.FieldName(i);
    table.Append(name, vb::CStr(MoRs->Fields(name).Value()));
  }
  return table;
}

mo::Shape MoOneRecordset::GetShape(const RecordsetPtr& MoRs, int Index) {
  if (!MoRs || !Position(*MoRs, Index)) return mo::Shape();
  return ShapeOf(*MoRs);
}

QString MoOneRecordset::GetFieldValue(const RecordsetPtr& MoRs, const QString& FieldName,
                                      int Index) {
  if (!MoRs || !Position(*MoRs, Index)) return QString();
  const mo::Field field = MoRs->Fields(FieldName);
  // An unknown field name is caught here, before its value is asked for.
  if (field.IsNothing()) return QString();
  return vb::CStr(field.Value());
}

void MoOneRecordset::FlashMap(mo::Map& myMap, const RecordsetPtr& MoRs, int Index, int flashCount) {
  if (!MoRs || !Position(*MoRs, Index)) return;
  myMap.FlashShape(ShapeOf(*MoRs), flashCount);
}

bool MoOneRecordset::ExportShapeFile(const mo::MapLayer& MapLayer1, const RecordsetPtr& rs,
                                     int Index, const QString& Path) {
  if (!rs || !Position(*rs, Index)) return false;
  const QVariant fid = rs->Fields(QStringLiteral("featureid")).Value();
  if (!fid.isValid()) return false;
  // The recordset and the layer are tied together only by featureid: a record with id 12 is
  // searched as "featureid=12", and what the search finds is what gets exported.
  const auto found = MapLayer1.SearchExpression(QStringLiteral("featureid=") + vb::CStr(fid));
  // No file for a feature the layer does not have.
  if (!found || found->Count() == 0) return false;
  return found->Export(Path, MapLayer1.CoordinateSystem());
}

QString MoOneRecordset::GetType(const RecordsetPtr& MoRs, int Index) {
  if (!MoRs || !Position(*MoRs, Index)) return QString();
  // Decided by the type of the shape field, without reading the shape value itself.
  switch (MoRs->Fields(QStringLiteral("shape")).Type()) {
    case mo::moShapeTypePoint: return QStringLiteral("点");
    case mo::moShapeTypeLine: return QStringLiteral("线");
    case mo::moShapeTypePolygon: return QStringLiteral("面");
    default: return QString();
  }
}

std::optional<mo::Point> MoOneRecordset::CenterPoint(const RecordsetPtr& MoRs, int Index) {
  // A missing recordset or invalid position arrives here as an empty table, so no separate test is
  // needed.
  const TextTable table = GetPoints(MoRs, Index, false);
  if (table.IsEmpty()) return std::nullopt;
  // The bounds start at the first column; a text that is no number (the
  // "Part" separators) changes no bound.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool ok = false;
  const double x0 = vb::CDbl(table.Row0[0].trimmed(), &ok);
  if (ok) minX = maxX = x0;
  const double y0 = vb::CDbl(table.Row1[0].trimmed(), &ok);
  if (ok) minY = maxY = y0;
  // Each conversion resets ok, so it must be tested before the next one. Separator columns fail
  // both conversions and are passed over.
  for (int i = 0; i < table.Columns(); ++i) {
    const double x = vb::CDbl(table.Row0[i].trimmed(), &ok);
    if (ok) {
      if (x > maxX) maxX = x;
      if (x < minX) minX = x;
    }
    const double y = vb::CDbl(table.Row1[i].trimmed(), &ok);
    if (ok) {
      if (y > maxY) maxY = y;
      if (y < minY) minY = y;
    }
  }
  // This is the middle of the box, not an average of the vertices: X values 0, 0, 0 and 10 give 0
  // + (10 - 0) / 2 = 5.
  return mo::Point(minX + (maxX - minX) / 2.0, minY + (maxY - minY) / 2.0);
}
