#include "maptools/analysis/AttributeJoin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <iterator>

#include "coords/MoProjection.h"
#include "data/ProjectUnit.h"
#include "data/Roles.h"
#include "editing/SaveUnit.h"
#include "foundation/VBProgressBar.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/ShapeFileIo.h"
#include "platform/mo/TableDesc.h"
#include "platform/vb/Ansi.h"
#include "platform/vb/Strings.h"
#include "registry/PatchData.h"

namespace AttributeJoin {

namespace {

const QString kPatchKey = QStringLiteral("图斑编号");
const QString kJoining = QStringLiteral("正在连接数据...");
// Rows are counted as 16-bit numbers.
constexpr int kMaxRows = 32767;

int CurrentId(const mo::Recordset& rs) { return rs.Fields(QStringLiteral("featureid")).Value().toInt(); }

// The records of `rs` that are also among `among` (ascending ids).
std::shared_ptr<mo::Recordset> Among(const std::shared_ptr<mo::Recordset>& rs, const std::vector<int>& among) {
  std::vector<int> ids = rs->Ids();
  std::sort(ids.begin(), ids.end());
  std::vector<int> both;
  std::set_intersection(ids.begin(), ids.end(), among.begin(), among.end(), std::back_inserter(both));
  return std::make_shared<mo::Recordset>(rs->Store(), both);
}

// Whether the text fields of the store's shapefile hold UTF-8 (the .cpg
// beside it names UTF-8) rather than GBK.
bool HoldsUtf8(const std::shared_ptr<mo::FeatureStore>& store) {
  const QString shp = store ? store->Path() : QString();
  if (shp.isEmpty()) return false;
  const QFileInfo info(shp);
  for (const QString& ext : {QStringLiteral(".cpg"), QStringLiteral(".CPG")}) {
    QFile cpg(info.absoluteDir().filePath(info.completeBaseName() + ext));
    if (cpg.open(QIODevice::ReadOnly)) return mo::shp::EncodingNamed(cpg.readAll()) == mo::shp::TextEncoding::Utf8;
  }
  return false;
}

// The writes of one run into one field of one layer: each value goes into
// its record as the run goes, and the layer's files are written once, at
// Save (on the project's patch layers as one unit of work of the register).
// A value is refused as the run's failure when the field does not take it,
// when a text is wider than the field (the layer would keep only the bytes
// that fit), and on a patch layer without a role the program knows or into
// the key 图斑编号 that ties a feature to the register.
class RunWrites {
 public:
  RunWrites(const std::shared_ptr<mo::FeatureStore>& store, const QString& field) {
    if (!store) return;
    const mo::TableDesc& desc = store->TableDesc();
    mField = desc.IndexOf(field);
    if (mField < 0) return;
    const bool patches = KeepsPatches(*store);
    if (patches && (!Roles::IsKnown() || desc.FieldName(mField).compare(kPatchKey, Qt::CaseInsensitive) == 0)) {
      mField = -1;
      return;
    }
    mText = desc.FieldType(mField) == mo::moString;
    mWidth = desc.FieldLength(mField);
    mUtf8 = mText && HoldsUtf8(store);
    mRun.emplace(store, patches);
  }
  bool Set(int fid, const QVariant& value) {
    if (!mRun) return false;
    if (mText && value.typeId() == QMetaType::QString) {
      const QString text = value.toString();
      if ((mUtf8 ? text.toUtf8().size() : vb::ansi::ByteLen(text)) > mWidth) return false;
    }
    if (!mRun->Set(fid, mField, value)) return false;
    // The crash tests stop a run here, after the n-th value.
    ProjectUnit::Mark(("join-value-" + QByteArray::number(++mSet)).constData());
    return true;
  }
  // Writes what was set (also after a refusal: what came before stays).
  bool Save() { return !mRun || mRun->Save(); }

 private:
  int mField = -1;
  bool mText = false, mUtf8 = false;
  int mWidth = 0;
  int mSet = 0;  // values set so far
  std::optional<mFunction::FeatureValueRun> mRun;
};

// The degree text of a four-boundary line; a coordinate of exactly 0 has none.
QString BoundaryDegrees(double value) { return value == 0 ? QString() : myMoProjection().ToDms(value); }

// The end of a run: what was set is written, and the run is done when it
// went to its end and the write succeeded.
Outcome End(VBProgressBar& progress, RunWrites* writes, bool toTheEnd) {
  const bool saved = !writes || writes->Save();
  progress.CloseProgressBar();
  return toTheEnd && saved ? Outcome::Done : Outcome::Failed;
}
Outcome Failed(VBProgressBar& progress, RunWrites* writes = nullptr) { return End(progress, writes, false); }
Outcome Finished(VBProgressBar& progress, RunWrites* writes) { return End(progress, writes, true); }

}  // namespace

bool WriteValue(const std::shared_ptr<mo::Recordset>& rs, const QString& field, const QVariant& value) {
  RunWrites writes(rs->Store(), field);
  const int fid = rs->Fields(QStringLiteral("featureid")).Value().toInt();
  return writes.Set(fid, value) && writes.Save();
}

Outcome Dynamic(const mo::MapLayer& layer, const QString& keyField, const QString& fillField,
                const QString& condition, const std::vector<Row>& rows, VBProgressBar& progress) {
  if (rows.size() > size_t(kMaxRows)) return Failed(progress);
  std::shared_ptr<mo::Recordset> all = layer.Records();
  if (!all) return Failed(progress);
  const mo::TableDesc desc = all->TableDesc();
  const int keyIndex = desc.IndexOf(keyField);
  if (keyIndex < 0 || desc.IndexOf(fillField) < 0) return Failed(progress);
  const bool textKey = desc.FieldType(keyIndex) == mo::moString;

  progress.SetProgressBar(int(rows.size()), true, 100, QStringLiteral("进度条"), nullptr);
  RunWrites writes(all->Store(), fillField);
  // The condition, parsed once by the layer; its records bound every key.
  const bool narrowed = !vb::Trim(condition).isEmpty();
  std::vector<int> allowed;
  if (narrowed) {
    std::shared_ptr<mo::Recordset> met = layer.SearchExpression(condition);
    if (!met) return Failed(progress, &writes);
    allowed = met->Ids();
    std::sort(allowed.begin(), allowed.end());
  }
  for (const auto& [key, value] : rows) {
    QVariant literal = key;
    bool readable = true;
    if (!textKey) literal = key.trimmed().toDouble(&readable);
    std::shared_ptr<mo::Recordset> found;
    if (readable) {
      found = layer.SearchValues(desc.FieldName(keyIndex), {literal});
      if (!found) return Failed(progress, &writes);
      if (narrowed) found = Among(found, allowed);
    }
    progress.SetProgressBarChild(found ? found->Count() : 0, kJoining);
    if (!found) continue;
    for (found->MoveFirst(); !found->Eof(); found->MoveNext()) {
      if (!found->Updatable() || !writes.Set(CurrentId(*found), value)) return Failed(progress, &writes);
      progress.AddProgressBar(true);
    }
  }
  return Finished(progress, &writes);
}

Outcome Fixed(const mo::MapLayer& layer, const QString& field, const QString& condition, ValueKind kind,
              const QString& text, const QString& sourceField, VBProgressBar& progress) {
  std::shared_ptr<mo::Recordset> found = layer.SearchExpression(condition);
  if (!found) return Failed(progress);
  progress.SetProgressBar(0, false, found->Count(), kJoining, nullptr);
  RunWrites writes(found->Store(), field);
  for (found->MoveFirst(); !found->Eof(); found->MoveNext()) {
    if (!found->Updatable()) return Failed(progress, &writes);
    const mo::Shape shape = found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    const mo::Polygon* polygon = shape.AsPolygon();
    const mo::Line* line = shape.AsLine();
    QVariant value;  // none: the kind does not cover the shape
    switch (kind) {
      case ValueKind::FixedText:
        value = text;
        break;
      case ValueKind::AreaSquareMetres:
        if (polygon) value = std::abs(polygon->Area());
        break;
      case ValueKind::AreaMu:
        if (polygon) value = std::abs(polygon->Area()) * 3 / 2000;
        break;
      case ValueKind::Perimeter:
        if (polygon) value = std::abs(polygon->Perimeter());
        if (line) value = std::abs(line->Length());
        break;
      case ValueKind::FieldValue: {
        const mo::Field source = sourceField.isEmpty() ? mo::Field() : found->Fields(sourceField);
        if (source.IsNothing()) return Failed(progress, &writes);
        value = source.Value();
        if (!value.isValid()) value = QString();  // a Null copied as it reads
        break;
      }
      case ValueKind::FourBoundaries:
        if (polygon || line) {
          QString boundaries;
          if (!FourBoundaryText(&layer, shape, &boundaries)) return Failed(progress, &writes);
          value = boundaries;
        }
        break;
    }
    if (value.isValid() && !writes.Set(CurrentId(*found), value)) return Failed(progress, &writes);
    progress.AddProgressBar(true);
  }
  return Finished(progress, &writes);
}

Outcome Layers(const mo::MapLayer& source, const QString& sourceField, const mo::MapLayer* target,
               const QString& targetField, VBProgressBar& progress) {
  std::shared_ptr<mo::Recordset> all = source.Records();
  if (!all) return Failed(progress);
  progress.SetProgressBar(0, false, all->Count(), kJoining, nullptr);
  if (!target) return Failed(progress);
  const std::shared_ptr<mo::Recordset> targets = target->Records();
  if (!targets) return Failed(progress);
  RunWrites writes(targets->Store(), targetField);
  for (all->MoveFirst(); !all->Eof(); all->MoveNext()) {
    const mo::Shape shape = all->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
    std::shared_ptr<mo::Recordset> found;
    if (shape.AsPoint())
      found = target->SearchShape(shape, mo::moPointInPolygon, QString());
    else if (shape.AsLine() || shape.AsPolygon())
      found = target->SearchShape(shape, mo::moCentroidInPolygon, QString());
    if (found) {
      const mo::Field from = all->Fields(sourceField);
      if (!found->Updatable() || from.IsNothing()) return Failed(progress, &writes);
      const QVariant value = from.Value();
      for (found->MoveFirst(); !found->Eof(); found->MoveNext())
        if (!writes.Set(CurrentId(*found), value)) return Failed(progress, &writes);
    }
    progress.AddProgressBar(true);
  }
  return Finished(progress, &writes);
}

bool FourBoundaryText(const mo::MapLayer* layer, const mo::Shape& shape, QString* text) {
  const mo::Parts* parts = shape.AsPolygon() ? &shape.AsPolygon()->Parts()
                           : shape.AsLine()  ? &shape.AsLine()->Parts()
                                             : nullptr;
  if (!parts) return false;
  // Running extremes from ±99,999,999; only a strictly farther vertex
  // replaces one, so of equal vertices the first stays.
  constexpr double kBound = 99999999;
  double north = -kBound, south = kBound, west = kBound, east = -kBound;
  std::optional<mo::Point> n, s, w, e;
  for (int i = 0; i < parts->Count(); ++i) {
    const mo::Points& part = parts->Item(i);
    for (int j = 0; j < part.Count(); ++j) {
      const mo::Point& p = part.Item(j);
      if (p.Y() > north) north = p.Y(), n = p;
      if (p.Y() < south) south = p.Y(), s = p;
      if (p.X() < west) west = p.X(), w = p;
      if (p.X() > east) east = p.X(), e = p;
    }
  }
  if (!n || !s || !w || !e) return false;
  QStringList lines;
  const std::pair<const char*, mo::Point> sides[] = {{"东至:", *e}, {"南至:", *s}, {"西至:", *w}, {"北至:", *n}};
  for (const auto& [caption, vertex] : sides) {
    QString error;
    const mo::Shape geo = myMoProjection().GetGeoCoordSys_WGS84Object(layer, vertex, &error);
    if (!geo.AsPoint() || !error.isEmpty()) return false;
    lines << QString::fromUtf8(caption) + BoundaryDegrees(geo.AsPoint()->Y()) + u',' +
                 BoundaryDegrees(geo.AsPoint()->X());
  }
  *text = lines.join(u'\n');
  return true;
}

}  // namespace AttributeJoin
