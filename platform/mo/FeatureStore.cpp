#include "platform/mo/FeatureStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/mo/SpatialIndex.h"

namespace mo {

namespace {

// What a file looked like when the store read or wrote it: a store whose
// files were changed by another program since is not handed out again.
QString StampOf(const QString& path) {
  if (path.isEmpty()) return QStringLiteral("-");
  const QFileInfo fi(path);
  if (!fi.exists()) return QStringLiteral("-");
  return QString::number(fi.size()) + QLatin1Char('@') +
         QString::number(fi.lastModified().toMSecsSinceEpoch());
}

QString StampOfSet(const QString& shpPath) {
  return StampOf(shpPath) + QLatin1Char('|') + StampOf(shp::Sibling(shpPath, "shx")) +
         QLatin1Char('|') + StampOf(shp::Sibling(shpPath, "dbf"));
}

// Open shapefile stores by canonical path.
std::map<QString, std::weak_ptr<FeatureStore>>& Registry() {
  static std::map<QString, std::weak_ptr<FeatureStore>> registry;
  return registry;
}

bool IsNumber(const QVariant& v) { return Expression::IsNumber(v); }

bool IsText(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// The file type code of a layer type, for sets made from memory.
int FileTypeOf(int shapeType) {
  switch (shapeType) {
    case moShapeTypePoint: return 1;
    case moShapeTypeLine: return 3;
    case moShapeTypePolygon: return 5;
    case moShapeTypeMultipoint: return 8;
    default: return 0;
  }
}

void InsertSorted(std::vector<int>& v, int id) {
  auto it = std::lower_bound(v.begin(), v.end(), id);
  if (it == v.end() || *it != id) v.insert(it, id);
}

void EraseSorted(std::vector<int>& v, int id) {
  auto it = std::lower_bound(v.begin(), v.end(), id);
  if (it != v.end() && *it == id) v.erase(it);
}

// The equality index of one field. Texts are keyed by their exact text and
// numbers by their value, which is what Expression::Equal compares for a
// text literal on a text field and a number literal on a number field;
// values of another kind are kept aside and tested one by one.
struct FieldIndex {
  bool numeric = false;
  std::unordered_map<QString, std::vector<int>> byText;
  std::map<double, std::vector<int>> byNumber;
  std::vector<int> other;

  std::vector<int>* Bucket(const QVariant& v, bool create) {
    if (!v.isValid() || v.isNull()) return nullptr;  // NULL equals nothing
    if (!numeric && IsText(v)) {
      const QString key = v.toString();
      if (!create) {
        auto it = byText.find(key);
        return it == byText.end() ? nullptr : &it->second;
      }
      return &byText[key];
    }
    if (numeric && IsNumber(v)) {
      const double key = v.toDouble();
      if (std::isnan(key)) return nullptr;
      if (!create) {
        auto it = byNumber.find(key);
        return it == byNumber.end() ? nullptr : &it->second;
      }
      return &byNumber[key];
    }
    return &other;
  }
  void Add(const QVariant& v, int id) {
    if (std::vector<int>* b = Bucket(v, true)) InsertSorted(*b, id);
  }
  void Drop(const QVariant& v, int id) {
    if (std::vector<int>* b = Bucket(v, false)) EraseSorted(*b, id);
  }
};

SpatialIndex::Box BoxOf(const shp::Geometry& g) { return {g.xmin, g.ymin, g.xmax, g.ymax}; }

}  // namespace

struct FeatureStore::Impl {
  QString path;  // "" for an in-memory store
  QString key;   // in the registry
  bool inMemory = false;
  shp::FileSet set;                // the records (in-memory stores: shapes only)
  std::vector<QVariantList> rows;  // the values of an in-memory store
  mo::TableDesc table;
  CoordSys cs;
  bool updatable = false;
  bool dirty = false;
  int generation = 0;
  std::vector<std::vector<int>> remaps;  // [g]: number in generation g -> g + 1
  int liveCount = 0;
  QString stamp;

  mutable SpatialIndex spatial;
  mutable std::vector<std::unique_ptr<FieldIndex>> indexes;  // by field; null until asked
  mutable Rectangle extent;
  mutable bool extentKnown = false;

  int Count() const { return int(set.shapes.size()); }
  bool Deleted(int fid) const {
    return !inMemory && fid < set.table.Count() && set.table.Deleted(fid);
  }
  bool Live(int fid) const { return fid >= 0 && fid < Count() && !Deleted(fid); }

  QVariant Value(int fid, int field) const {
    if (fid < 0 || fid >= Count() || field < 0 || field >= table.FieldCount()) return QVariant();
    if (inMemory) return rows[std::size_t(fid)].value(field);
    if (fid >= set.table.Count() || field >= int(set.table.columns.size())) return QVariant();
    return shp::Decode(set.table, field, set.table.Record(fid));
  }

  FieldIndex* IndexOf(int field) const {
    if (field < 0 || field >= table.FieldCount()) return nullptr;
    if (indexes.size() < std::size_t(table.FieldCount())) indexes.resize(std::size_t(table.FieldCount()));
    std::unique_ptr<FieldIndex>& ix = indexes[std::size_t(field)];
    if (!ix) {
      const int type = table.FieldType(field);
      if (type != moString && type != moLong && type != moDouble) return nullptr;
      ix = std::make_unique<FieldIndex>();
      ix->numeric = type != moString;
      for (int fid = 0; fid < Count(); ++fid)
        if (Live(fid)) ix->Add(Value(fid, field), fid);
    }
    return ix.get();
  }

  void EnsureSpatial() const {
    if (spatial.IsBuilt() && !spatial.NeedsRebuild()) return;
    std::vector<SpatialIndex::Entry> entries;
    entries.reserve(std::size_t(Count()));
    for (int fid = 0; fid < Count(); ++fid) {
      const shp::Geometry& g = set.shapes[std::size_t(fid)];
      if (Live(fid) && !g.IsNull()) entries.push_back({BoxOf(g), fid});
    }
    spatial.Build(std::move(entries));
  }

  // Record `fid` now holds these bytes and this geometry (fid == Count():
  // a new record); the indexes follow.
  void Store(int fid, QByteArray record, shp::Geometry g) {
    const bool added = fid == Count();
    std::vector<QVariant> before(indexes.size());
    if (!added)
      for (std::size_t f = 0; f < indexes.size(); ++f)
        if (indexes[f]) before[f] = Value(fid, int(f));
    if (added) {
      set.table.records.append(record);
      set.shapes.push_back(std::move(g));
      ++liveCount;
    } else {
      std::copy(record.constBegin(), record.constEnd(), set.table.Record(fid));
      set.shapes[std::size_t(fid)] = std::move(g);
    }
    for (std::size_t f = 0; f < indexes.size(); ++f) {
      if (!indexes[f]) continue;
      if (!added) indexes[f]->Drop(before[f], fid);
      indexes[f]->Add(Value(fid, int(f)), fid);
    }
    spatial.Touch(fid);
    extentKnown = false;
    dirty = true;
  }

  // Encodes values and shape as a record of this layer; false with *error.
  bool Encode(const QVariantList& values, const Shape& shape, QByteArray* record,
              shp::Geometry* geometry, QString* error) const {
    const int n = table.FieldCount();
    if (values.size() > n) {
      if (error) *error = QStringLiteral("字段个数不符");
      return false;
    }
    for (int i = 0; i < n && i < int(set.table.columns.size()); ++i) {
      if (!shp::Encode(set.table, i, i < values.size() ? values[i] : QVariant(), record->data())) {
        if (error) *error = QStringLiteral("字段值无法写入：%1").arg(table.FieldName(i));
        return false;
      }
    }
    std::optional<shp::Geometry> g = shp::FromShape(shape, set.shapeType);
    if (!g) {
      if (error) *error = QStringLiteral("图形与图层类型不符");
      return false;
    }
    if (!shp::Finite(*g)) {
      if (error) *error = QStringLiteral("图形的坐标不是有效数字");
      return false;
    }
    g->ComputeBox();
    *geometry = std::move(*g);
    return true;
  }

  bool CanEdit(QString* error) const {
    if (updatable) return true;
    if (error) *error = QStringLiteral("图层不可编辑");
    return false;
  }
};

FeatureStore::FeatureStore() : d(std::make_unique<Impl>()) {}

FeatureStore::~FeatureStore() {
  if (d->dirty) {
    QString error;
    if (!Commit(&error)) qWarning("mo: the edits of a layer could not be written: %s", qUtf8Printable(error));
  }
  auto& reg = Registry();
  auto it = reg.find(d->key);
  if (it != reg.end() && it->second.expired()) reg.erase(it);
}

std::shared_ptr<FeatureStore> FeatureStore::OfShapefile(const QString& shpPath, QString* error) {
  const QFileInfo fi(shpPath);
  const QString key = fi.canonicalFilePath();
  if (key.isEmpty()) {
    if (error) *error = QStringLiteral("文件不存在");
    return nullptr;
  }
  auto& reg = Registry();
  const QString stamp = StampOfSet(key);
  if (auto it = reg.find(key); it != reg.end()) {
    if (std::shared_ptr<FeatureStore> s = it->second.lock()) {
      // A store with edits of its own keeps them; an unchanged one is shared.
      if (s->d->dirty || s->d->stamp == stamp) return s;
    }
  }
  std::optional<shp::FileSet> set = shp::Read(key, error);
  if (!set) return nullptr;

  std::shared_ptr<FeatureStore> s(new FeatureStore());
  Impl& d = *s->d;
  d.path = shpPath;
  d.key = key;
  d.set = std::move(*set);
  d.table = d.set.table.desc;
  // Every record has its row of the table, a set without a .dbf included.
  const qsizetype want = qsizetype(d.set.shapes.size()) * d.set.table.recordLength;
  if (d.set.table.records.size() != want) {
    const QByteArray blank = d.set.table.BlankRecord();
    d.set.table.records.resize(std::min(d.set.table.records.size(), want));
    while (d.set.table.records.size() < want) d.set.table.records.append(blank);
  }
  for (shp::Geometry& g : d.set.shapes) g.ComputeBox();
  for (int fid = 0; fid < d.Count(); ++fid) d.liveCount += d.Live(fid);
  const QString prj = shp::Sibling(key, "prj");
  if (!prj.isEmpty()) d.cs = ReadCoordSysFile(prj);
  const QString shx = shp::Sibling(key, "shx"), dbf = shp::Sibling(key, "dbf");
  d.updatable = fi.isWritable() && !shx.isEmpty() && QFileInfo(shx).isWritable() &&
                (dbf.isEmpty() || QFileInfo(dbf).isWritable()) &&
                QFileInfo(fi.absolutePath()).isWritable();
  d.stamp = stamp;
  reg[key] = s;
  return s;
}

std::shared_ptr<FeatureStore> FeatureStore::InMemory(int shapeType, const mo::TableDesc& table,
                                                     std::vector<shp::Geometry> shapes,
                                                     std::vector<QVariantList> rows,
                                                     const CoordSys& cs) {
  std::shared_ptr<FeatureStore> s(new FeatureStore());
  Impl& d = *s->d;
  d.inMemory = true;
  d.set.shapeType = shapeType;
  d.set.fileShapeType = FileTypeOf(shapeType);
  d.set.shapes = std::move(shapes);
  for (shp::Geometry& g : d.set.shapes) g.ComputeBox();
  rows.resize(d.set.shapes.size());
  d.rows = std::move(rows);
  d.table = table;
  d.cs = cs;
  d.liveCount = d.Count();
  return s;
}

QString FeatureStore::Path() const { return d->path; }
int FeatureStore::ShapeType() const { return d->set.shapeType; }
const mo::TableDesc& FeatureStore::TableDesc() const { return d->table; }
CoordSys FeatureStore::CoordinateSystem() const { return d->cs; }
bool FeatureStore::Updatable() const { return d->updatable; }

int FeatureStore::RecordCount() const { return d->Count(); }
bool FeatureStore::Live(int fid) const { return d->Live(fid); }
int FeatureStore::LiveCount() const { return d->liveCount; }

std::vector<int> FeatureStore::LiveIds() const {
  std::vector<int> ids;
  ids.reserve(std::size_t(d->liveCount));
  for (int fid = 0; fid < d->Count(); ++fid)
    if (d->Live(fid)) ids.push_back(fid);
  return ids;
}

const shp::Geometry& FeatureStore::GeometryOf(int fid) const {
  static const shp::Geometry null;
  if (fid < 0 || fid >= d->Count()) return null;
  return d->set.shapes[std::size_t(fid)];
}

Shape FeatureStore::ShapeOf(int fid) const { return shp::ToShape(GeometryOf(fid)); }

Rectangle FeatureStore::ExtentOf(int fid) const {
  if (!d->Live(fid)) return Rectangle();
  const shp::Geometry& g = d->set.shapes[std::size_t(fid)];
  if (g.IsNull()) return Rectangle();
  return Rectangle(g.xmin, g.ymax, g.xmax, g.ymin);
}

Rectangle FeatureStore::Extent() const {
  if (!d->extentKnown) {
    Rectangle r;
    for (int fid = 0; fid < d->Count(); ++fid) r = r.Union(ExtentOf(fid));
    d->extent = r;
    d->extentKnown = true;
  }
  return d->extent;
}

QVariant FeatureStore::Value(int fid, int field) const { return d->Value(fid, field); }

bool FeatureStore::SetRecord(int fid, const QVariantList& values, const Shape& shape,
                             QString* error) {
  if (!d->CanEdit(error)) return false;
  if (!d->Live(fid)) {
    if (error) *error = QStringLiteral("记录不存在");
    return false;
  }
  QByteArray record(d->set.table.Record(fid), d->set.table.recordLength);
  shp::Geometry g;
  if (!d->Encode(values, shape, &record, &g, error)) return false;
  d->Store(fid, std::move(record), std::move(g));
  return true;
}

int FeatureStore::Append(const QVariantList& values, const Shape& shape, QString* error) {
  if (!d->CanEdit(error)) return -1;
  QByteArray record = d->set.table.BlankRecord();
  shp::Geometry g;
  if (!d->Encode(values, shape, &record, &g, error)) return -1;
  const int fid = d->Count();
  d->Store(fid, std::move(record), std::move(g));
  return fid;
}

bool FeatureStore::Remove(int fid) {
  if (!d->updatable || !d->Live(fid)) return false;
  d->set.table.Record(fid)[0] = '*';
  --d->liveCount;
  d->extentKnown = false;
  d->dirty = true;
  return true;  // the indexes skip deleted records
}

bool FeatureStore::Restore(int fid) {
  if (!d->updatable || fid < 0 || fid >= d->Count() || !d->Deleted(fid)) return false;
  d->set.table.Record(fid)[0] = ' ';
  ++d->liveCount;
  // Indexes built while it was out lack it.
  for (std::size_t f = 0; f < d->indexes.size(); ++f)
    if (d->indexes[f]) d->indexes[f]->Add(d->Value(fid, int(f)), fid);
  d->spatial.Touch(fid);
  d->extentKnown = false;
  return true;
}

bool FeatureStore::Dirty() const { return d->dirty; }

bool FeatureStore::Commit(QString* error) {
  if (!d->dirty) return true;
  if (!shp::Write(d->key, d->set, error)) return false;
  d->dirty = false;
  d->stamp = StampOfSet(d->key);
  if (d->liveCount == d->Count()) return true;

  // The files are packed: renumber the memory copy as they are now.
  std::vector<int> remap(std::size_t(d->Count()), -1);
  shp::Table& t = d->set.table;
  QByteArray records;
  records.reserve(qsizetype(d->liveCount) * t.recordLength);
  std::vector<shp::Geometry> shapes;
  shapes.reserve(std::size_t(d->liveCount));
  for (int fid = 0; fid < d->Count(); ++fid) {
    if (!d->Live(fid)) continue;
    remap[std::size_t(fid)] = int(shapes.size());
    records.append(t.Record(fid), t.recordLength);
    shapes.push_back(std::move(d->set.shapes[std::size_t(fid)]));
  }
  t.records = std::move(records);
  d->set.shapes = std::move(shapes);
  d->remaps.push_back(std::move(remap));
  ++d->generation;
  d->indexes.clear();
  d->spatial.Clear();
  return true;
}

int FeatureStore::Generation() const { return d->generation; }

int FeatureStore::MapId(int fid, int generation) const {
  if (generation < 0 || generation > d->generation) return -1;
  for (int g = generation; g < d->generation; ++g) {
    const std::vector<int>& m = d->remaps[std::size_t(g)];
    if (fid < 0 || fid >= int(m.size())) return -1;
    fid = m[std::size_t(fid)];
  }
  return d->Live(fid) ? fid : -1;
}

std::vector<int> FeatureStore::Candidates(const Rectangle& area) const {
  std::vector<int> ids;
  if (area.IsEmpty()) return ids;
  d->EnsureSpatial();
  const SpatialIndex::Box q{area.MinX(), area.MinY(), area.MaxX(), area.MaxY()};
  d->spatial.Query(
      q,
      [this](int fid, SpatialIndex::Box* b) {
        if (!d->Live(fid) || d->set.shapes[std::size_t(fid)].IsNull()) return false;
        *b = BoxOf(d->set.shapes[std::size_t(fid)]);
        return true;
      },
      &ids);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ids.erase(std::remove_if(ids.begin(), ids.end(), [this](int fid) { return !d->Live(fid); }),
            ids.end());
  return ids;
}

std::vector<int> FeatureStore::EqualTo(int field, const QVariant& value) const {
  std::vector<int> ids;
  if (field == Expression::kFeatureId) {
    if (IsNumber(value)) {
      const double v = value.toDouble();
      if (v >= 0 && v < d->Count() && std::floor(v) == v && d->Live(int(v))) ids.push_back(int(v));
      return ids;
    }
    for (int fid = 0; fid < d->Count(); ++fid)
      if (d->Live(fid) && Expression::Equal(QVariant(qint64(fid)), value)) ids.push_back(fid);
    return ids;
  }
  if (field < 0 || field >= d->table.FieldCount()) return ids;
  FieldIndex* ix = d->IndexOf(field);
  const bool indexed = ix && ((ix->numeric && IsNumber(value)) || (!ix->numeric && IsText(value)));
  if (!indexed) {
    // A literal of another kind (a number on a text field): the rules of
    // Expression::Equal, record by record.
    for (int fid = 0; fid < d->Count(); ++fid)
      if (d->Live(fid) && Expression::Equal(d->Value(fid, field), value)) ids.push_back(fid);
    return ids;
  }
  if (const std::vector<int>* b = ix->Bucket(value, false); b && b != &ix->other)
    for (int fid : *b)
      if (d->Live(fid)) ids.push_back(fid);
  const std::size_t fromIndex = ids.size();
  for (int fid : ix->other)
    if (d->Live(fid) && Expression::Equal(d->Value(fid, field), value)) ids.push_back(fid);
  std::inplace_merge(ids.begin(), ids.begin() + std::ptrdiff_t(fromIndex), ids.end());
  return ids;
}

std::vector<int> FeatureStore::Select(const Expression& e, const std::vector<int>* within) const {
  std::vector<int> ids;
  if (!e.IsValid() || !e.IsBound()) return ids;
  if (e.IsEmpty()) {
    if (!within) return LiveIds();
    for (int fid : *within)
      if (d->Live(fid)) ids.push_back(fid);
    return ids;
  }
  if (const auto eq = e.PlainEquality();
      eq && (eq->field == Expression::kFeatureId || eq->field >= 0)) {
    for (const QVariant& v : eq->values) {
      std::vector<int> part = EqualTo(eq->field, v);
      std::vector<int> merged;
      merged.reserve(ids.size() + part.size());
      std::set_union(ids.begin(), ids.end(), part.begin(), part.end(), std::back_inserter(merged));
      ids = std::move(merged);
    }
    if (within) {
      std::vector<int> w(*within);
      std::sort(w.begin(), w.end());
      std::vector<int> both;
      std::set_intersection(ids.begin(), ids.end(), w.begin(), w.end(), std::back_inserter(both));
      ids = std::move(both);
    }
    return ids;
  }
  auto test = [&](int fid) {
    return d->Live(fid) && e.Matches([&](int field) { return d->Value(fid, field); }, fid);
  };
  if (within) {
    for (int fid : *within)
      if (test(fid)) ids.push_back(fid);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  } else {
    for (int fid = 0; fid < d->Count(); ++fid)
      if (test(fid)) ids.push_back(fid);
  }
  return ids;
}

std::optional<shp::FileSet> FeatureStore::FileSetOf(const std::vector<int>& fids,
                                                    QString* error) const {
  shp::FileSet out;
  out.shapeType = d->set.shapeType;
  out.fileShapeType = d->set.fileShapeType ? d->set.fileShapeType : FileTypeOf(out.shapeType);
  if (d->inMemory) {
    std::optional<shp::Table> t = shp::MakeTable(d->table);
    if (!t) {
      if (error) *error = QStringLiteral("字段无法写入");
      return std::nullopt;
    }
    out.table = std::move(*t);
  } else {
    out.table = d->set.table;
    out.table.records.clear();
  }
  for (int fid : fids) {
    if (!d->Live(fid)) continue;
    if (d->inMemory) {
      QByteArray record = out.table.BlankRecord();
      for (int i = 0; i < int(out.table.columns.size()); ++i) {
        if (!shp::Encode(out.table, i, d->Value(fid, i), record.data())) {
          if (error) *error = QStringLiteral("字段值无法写入：%1").arg(d->table.FieldName(i));
          return std::nullopt;
        }
      }
      out.table.records.append(record);
    } else {
      out.table.records.append(d->set.table.Record(fid), d->set.table.recordLength);
    }
    out.shapes.push_back(d->set.shapes[std::size_t(fid)]);
  }
  return out;
}

}  // namespace mo
