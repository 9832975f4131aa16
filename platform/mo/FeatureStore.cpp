#include "platform/mo/FeatureStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <thread>
#include <unordered_map>

#include "platform/mo/FileStager.h"
#include "platform/mo/SpatialIndex.h"
#include "platform/mo/VerifiedSets.h"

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

// Who is told of a damaged record found after its layer opened.
std::function<void(const QString&, const QString&)>& DamageNotice() {
  static std::function<void(const QString&, const QString&)> tell;
  return tell;
}

// Open shapefile stores by canonical path.
std::map<QString, std::weak_ptr<FeatureStore>>& Registry() {
  // Never destroyed: a store held by an object that outlives main (a static)
  // still finds the registry when it goes.
  static auto* registry = new std::map<QString, std::weak_ptr<FeatureStore>>;
  return *registry;
}

// The shapefiles held read-only in this process (canonical paths), with
// their count.
QHash<QString, int>& HeldReadOnly() {
  static auto* held = new QHash<QString, int>;
  return *held;
}
bool IsHeldReadOnly(const QString& key) { return !key.isEmpty() && HeldReadOnly().contains(key); }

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

// Hashes of the keys of field indexes (fixed seeds: the same in every run).
quint32 HashBytes(QByteArrayView b) { return quint32(qHash(b, 0)); }
quint32 HashText(const QString& t) { return quint32(qHash(QStringView(t), 0)); }
quint32 HashNumber(double d) { return quint32(qHash(d == 0 ? 0.0 : d, 0)); }

// The name of the kept keys of a field's index: with the hashes of two
// probes, so keys made by another build of the hashes are not taken.
QString KeysRecordName(int field, bool numeric) {
  const quint32 probe = HashBytes("\xcd\xbc\xb0\xdf 1507") ^ HashNumber(1507.25) ^ HashText(QStringLiteral("图斑"));
  return QStringLiteral("keys%1%2-%3")
      .arg(field)
      .arg(numeric ? QLatin1Char('n') : QLatin1Char('t'))
      .arg(probe, 8, 16, QLatin1Char('0'));
}
const QString kCheckRecordName = QStringLiteral("check");

// What a sound check of every record found, with the deletion flags, kept
// for the files as they were opened (when they are kept for: a big set).
void KeepCheck(const QString& key, const shp::SetStamp& files, const shp::ShapeReader& shapes,
               const shp::TableReader& table) {
  if (!files.IsValid()) return;
  const std::vector<char>& deleted = table.Deleted();
  shp::SaveVerified(key, files, kCheckRecordName,
                    {shapes.Checked(), QByteArray(deleted.data(), qsizetype(deleted.size()))});
}
// A set of a .shp up to this size has every record checked when it opens
// (a few milliseconds); a bigger one as its records are read.
constexpr qint64 kCheckedAtOpen = 16 << 20;
// A set of a .shp bigger than this has the shapes a redraw shows read as
// they are drawn, not kept.
constexpr qint64 kDrawnFromFiles = 32 << 20;

// The equality index of one field: the hash of each record's key, grouped
// by its leading bits, with the records changed or added since the build
// kept beside it. Deleted records stay in it (searches skip them), so taking
// a deletion back needs nothing here. Keys are a text field's stored bytes
// (a shapefile: see shp::ExactText) or its text (a store of values), and a
// number field's value, which is what Expression::Equal compares for a text
// literal on a text field and a number literal on a number field. Every
// record found is tested with Expression::Equal, so keys sharing a hash do
// no harm. Values of another kind (only in stores of values, which are not
// edited) are kept aside and tested on each search.
struct FieldIndex {
  bool numeric = false;
  int bits = 0;              // 2^bits groups, by the hash's leading bits
  std::vector<int> start;    // group g is fids[start[g], start[g + 1])
  std::vector<int> fids;     // the records there were at the build, by group
  std::vector<quint8> tags;  // the low byte of each one's hash
  std::size_t built = 0;     // records at the build
  std::vector<char> moved;   // by record: changed since the build, its entry stale
  std::unordered_multimap<quint32, int> side;  // changed or added since the build
  std::unordered_map<int, quint32> sideOf;     // each one's hash there
  std::vector<int> other;                      // no key, tested on each search

  std::size_t Group(quint32 h) const { return bits == 0 ? 0 : h >> (32 - bits); }
  // Groups the records that have a key (keyed[fid]) by its hash, each group
  // in record order.
  void Build(const quint32* hash, const char* keyed, std::size_t count) {
    const std::size_t n = std::size_t(std::count(keyed, keyed + count, 1));
    bits = 0;
    while (bits < 30 && (std::size_t(1) << bits) < n / 4) ++bits;
    start.assign((std::size_t(1) << bits) + 1, 0);
    for (std::size_t fid = 0; fid < count; ++fid)
      if (keyed[fid]) ++start[Group(hash[fid]) + 1];
    for (std::size_t g = 1; g < start.size(); ++g) start[g] += start[g - 1];
    fids.resize(n);
    tags.resize(n);
    // start[g] runs through group g, ending where g + 1 begins ...
    for (std::size_t fid = 0; fid < count; ++fid) {
      if (!keyed[fid]) continue;
      const std::size_t at = std::size_t(start[Group(hash[fid])]++);
      fids[at] = int(fid);
      tags[at] = quint8(hash[fid]);
    }
    // ... and goes back to where g begins.
    for (std::size_t g = start.size() - 1; g > 0; --g) start[g] = start[g - 1];
    start[0] = 0;
    built = count;
  }
  // Records whose key has hash h, or that are kept aside; in no order.
  void Find(quint32 h, std::vector<int>* out) const {
    const std::size_t g = Group(h);
    for (int k = start[g]; k < start[g + 1]; ++k) {
      const int fid = fids[std::size_t(k)];
      if (tags[std::size_t(k)] == quint8(h) && (moved.empty() || !moved[std::size_t(fid)]))
        out->push_back(fid);
    }
    const auto [from, to] = side.equal_range(h);
    for (auto s = from; s != to; ++s) out->push_back(s->second);
    out->insert(out->end(), other.begin(), other.end());
  }
  // Record fid changed or was added: its key is now `h` (none: null).
  void Changed(int fid, std::optional<quint32> h) {
    if (std::size_t(fid) < built) {
      if (moved.empty()) moved.assign(built, 0);
      moved[std::size_t(fid)] = 1;
    }
    if (auto was = sideOf.find(fid); was != sideOf.end()) {
      const auto [from, to] = side.equal_range(was->second);
      for (auto s = from; s != to; ++s)
        if (s->second == fid) {
          side.erase(s);
          break;
        }
      sideOf.erase(was);
    }
    if (h) {
      side.emplace(*h, fid);
      sideOf.emplace(fid, *h);
    }
  }
  // So many records changed that building again costs less than the side.
  bool Stale() const { return side.size() > std::max<std::size_t>(64, built / 8); }
};


}  // namespace

struct FeatureStore::Impl {
  QString path;  // "" for an in-memory store
  QString key;   // in the registry
  bool inMemory = false;
  int shapeType = 0;
  int fileShapeType = 0;
  int count = 0;                   // records, deleted ones included
  std::vector<QVariantList> rows;  // the values of an in-memory store
  // A shapefile's records stay in its files until they are changed, and its
  // shapes until they are asked for: record fid is record Source(fid) of
  // the readers until then.
  std::unique_ptr<shp::ShapeReader> reader;
  std::unique_ptr<shp::TableReader> tableReader;
  shp::Table dbf;                                // the layout of a shapefile's table
  std::vector<int> source;                       // after a pack: record -> its record in the readers (-1: none)
  // By record; a shapefile's deletion flags are read when first needed.
  mutable std::vector<char> deleted;
  mutable bool flagsRead = true;
  std::unordered_map<int, QByteArray> changed;   // table bytes of records changed or added
  mutable std::vector<std::unique_ptr<shp::Geometry>> shapes;  // null (or short): still in the file
  mo::TableDesc table;
  mutable CoordSys cs;
  mutable bool csRead = true;  // a shapefile's .prj is read when first asked for
  bool updatable = false;
  bool dirty = false;
  int generation = 0;
  std::vector<std::vector<int>> remaps;  // [g]: number in generation g -> g + 1
  mutable int liveCount = 0;
  // The first damaged record of the files found so far ("record 3: ...").
  mutable QString damage;
  QString stamp;
  // The files as they were opened, when what their check found is kept
  // (a big set); invalid once the store wrote them.
  shp::SetStamp files;

  mutable SpatialIndex spatial;
  // The tree over the files' records, being built on a thread of its own
  // from the boxes the check found; searches scan every box meanwhile.
  mutable std::future<SpatialIndex> building;
  mutable std::vector<std::unique_ptr<FieldIndex>> indexes;  // by field; null until asked
  mutable Rectangle extent;
  mutable bool extentKnown = false;

  int Count() const { return count; }
  std::vector<char>& Flags() const {
    if (!flagsRead) {
      deleted = tableReader->Deleted();
      deleted.resize(std::size_t(count), 0);
      liveCount = int(std::count(deleted.begin(), deleted.end(), 0));
      flagsRead = true;
    }
    return deleted;
  }
  int LiveCount() const {
    Flags();
    return liveCount;
  }
  bool Deleted(int fid) const {
    const std::vector<char>& flags = Flags();
    return std::size_t(fid) < flags.size() && flags[std::size_t(fid)];
  }
  bool Live(int fid) const { return fid >= 0 && fid < Count() && !Deleted(fid); }
  // The readers' record of `fid`; -1 when it is not in them.
  int Source(int fid) const {
    if (!reader) return -1;
    const int s = source.empty() ? fid : source[std::size_t(fid)];
    return s < reader->Count() ? s : -1;
  }
  // The table bytes of a shapefile's record (dbf.recordLength of them),
  // valid until the next call.
  const char* Record(int fid) const {
    if (auto it = changed.find(fid); it != changed.end()) return it->second.constData();
    const int s = Source(fid);
    return tableReader->Record(s < 0 ? fid : s);
  }
  // The same through a cursor of the caller's thread.
  const char* Record(int fid, shp::TableReader::Cursor& cursor) const {
    if (auto it = changed.find(fid); it != changed.end()) return it->second.constData();
    const int s = Source(fid);
    return cursor.Record(s < 0 ? fid : s);
  }
  // Where a record's shape goes once read or set.
  std::unique_ptr<shp::Geometry>& Slot(int fid) const {
    if (shapes.size() < std::size_t(count)) shapes.resize(std::size_t(count));
    return shapes[std::size_t(fid)];
  }
  const shp::Geometry* Parsed(int fid) const {
    return std::size_t(fid) < shapes.size() ? shapes[std::size_t(fid)].get() : nullptr;
  }

  const shp::Geometry& GeometryOf(int fid) const {
    static const shp::Geometry null;
    if (fid < 0 || fid >= Count()) return null;
    std::unique_ptr<shp::Geometry>& g = Slot(fid);
    if (!g) {
      const int s = Source(fid);
      if (s < 0 || reader->IsNull(s)) return null;
      QString why;
      shp::Geometry read = reader->Read(s, &why);
      // Damaged, or the file no longer holds it (cut short by another
      // program): null now, and a commit fails rather than write it so.
      if (read.IsNull()) {
        if (!why.isEmpty()) NoteDamage(why);
        return null;
      }
      g = std::make_unique<shp::Geometry>(std::move(read));
    }
    return *g;
  }

  // Every record of the files checked, as the first question that needs
  // their boxes asks; what a sound check found is kept for the files.
  void EnsureChecked() const {
    if (!reader || reader->IsChecked()) return;
    QString why;
    if (reader->CheckRecords(&why))
      KeepCheck(key, files, *reader, *tableReader);
    else
      NoteDamage(why);
  }
  void NoteDamage(const QString& why) const {
    if (!damage.isEmpty()) return;
    damage = why;
    qWarning("mo: %s: %s", qUtf8Printable(key), qUtf8Printable(why));
    // Told once the drawing or search that found it has finished, so that
    // a box shown for it interrupts neither.
    if (DamageNotice() && QCoreApplication::instance())
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [shp = path, why] {
            if (const auto& tell = DamageNotice()) tell(shp, why);
          },
          Qt::QueuedConnection);
  }
  // A live record still in the files is damaged: the files cannot be
  // written without losing it.
  bool LosesDamaged() const {
    if (damage.isEmpty() || !reader) return false;
    for (int fid = 0; fid < Count(); ++fid) {
      const int s = Source(fid);
      if (Live(fid) && s >= 0 && !changed.count(fid) && !Parsed(fid) && reader->Damaged(s))
        return true;
    }
    return false;
  }
  // The record's shape is null, as opposed to not readable.
  bool NullShape(int fid) const {
    if (const shp::Geometry* g = Parsed(fid)) return g->IsNull();
    EnsureChecked();
    const int s = Source(fid);
    return s < 0 || reader->IsNull(s);
  }
  // The box of the record's shape; false for a null shape.
  bool BoxOf(int fid, SpatialIndex::Box* b) const {
    if (const shp::Geometry* g = Parsed(fid)) {
      if (g->IsNull()) return false;
      *b = {g->xmin, g->ymin, g->xmax, g->ymax};
      return true;
    }
    EnsureChecked();
    const int s = Source(fid);
    if (s < 0 || reader->IsNull(s) || reader->Damaged(s)) return false;
    const shp::Bounds r = reader->BoxOf(s);
    *b = {r.xmin, r.ymin, r.xmax, r.ymax};
    return true;
  }

  QVariant Value(int fid, int field) const {
    if (fid < 0 || fid >= Count() || field < 0 || field >= table.FieldCount()) return QVariant();
    if (inMemory) return rows[std::size_t(fid)].value(field);
    if (field >= int(dbf.columns.size())) return QVariant();
    return shp::Decode(dbf, field, Record(fid));
  }

  // The key of record fid in the index of `field`: nullopt when its value
  // equals no literal the index answers for (NULL); *other when it has no
  // key but may still equal one.
  std::optional<quint32> RecordKey(int fid, int field, bool numeric, bool* other) const {
    *other = false;
    if (!inMemory) return KeyOfRecord(Record(fid), field, numeric);
    const QVariant v = Value(fid, field);
    if (!v.isValid() || v.isNull()) return std::nullopt;  // NULL equals nothing
    if (!numeric && IsText(v)) return HashText(v.toString());
    if (numeric && IsNumber(v)) {
      const double x = v.toDouble();
      if (std::isnan(x)) return std::nullopt;
      return HashNumber(x);
    }
    *other = true;
    return std::nullopt;
  }
  // The key of a shapefile's record (its table bytes) in that index.
  std::optional<quint32> KeyOfRecord(const char* record, int field, bool numeric) const {
    if (!record || field >= int(dbf.columns.size())) return std::nullopt;
    if (!numeric) return HashBytes(shp::StoredText(dbf, field, record));
    const QVariant v = shp::Decode(dbf, field, record);
    if (!IsNumber(v)) return std::nullopt;  // NULL equals nothing
    return HashNumber(v.toDouble());
  }
  // The key a literal is looked up by; nullopt when the index cannot say
  // which records equal it (a literal of another kind, a text no stored
  // bytes decode to alone).
  std::optional<quint32> LiteralKey(const FieldIndex& ix, const QVariant& v) const {
    if (ix.numeric) {
      if (!IsNumber(v) || std::isnan(v.toDouble())) return std::nullopt;
      return HashNumber(v.toDouble());
    }
    if (!IsText(v)) return std::nullopt;
    if (inMemory) return HashText(v.toString());
    const std::optional<QByteArray> bytes = shp::ExactText(dbf, v.toString());
    if (!bytes) return std::nullopt;
    return HashBytes(*bytes);
  }

  // The keys of a shapefile's records in the index of `field`, the table
  // read in a few runs at once for a big layer.
  void KeyFile(int field, bool numeric, quint32* hash, char* keyed) const {
    auto keys = [&](int from, int to) {
      shp::TableReader::Cursor stored(*tableReader);
      for (int fid = from; fid < to; ++fid) {
        const auto h = KeyOfRecord(Record(fid, stored), field, numeric);
        hash[fid] = h.value_or(0);
        keyed[fid] = h ? 1 : 0;
      }
    };
    constexpr int kPerThread = 25000;
    const int threads = std::clamp(Count() / kPerThread, 1,
                                   int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8)));
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
      helpers.emplace_back(keys, int(qint64(Count()) * t / threads),
                           int(qint64(Count()) * (t + 1) / threads));
    keys(0, int(qint64(Count()) / threads));
    for (std::thread& h : helpers) h.join();
  }

  // The records are still those of the files as they were opened.
  bool AsOpened() const { return files.IsValid() && changed.empty() && source.empty(); }
  // The keys of `field` kept for these files, into hash and keyed; false
  // when none are kept.
  bool KeptKeys(int field, bool numeric, quint32* hash, char* keyed) const {
    if (!AsOpened()) return false;
    const auto kept = shp::LoadVerified(key, files, KeysRecordName(field, numeric));
    const std::size_t n = std::size_t(Count());
    if (!kept || kept->sections.size() != 2 ||
        std::size_t(kept->sections[0].size()) != n * sizeof(quint32) ||
        std::size_t(kept->sections[1].size()) != n)
      return false;
    std::memcpy(hash, kept->sections[0].data(), n * sizeof(quint32));
    std::memcpy(keyed, kept->sections[1].data(), n);
    return true;
  }
  void KeepKeys(int field, bool numeric, const quint32* hash, const char* keyed) const {
    if (!AsOpened()) return;
    const std::size_t n = std::size_t(Count());
    shp::SaveVerified(key, files, KeysRecordName(field, numeric),
                      {QByteArray(reinterpret_cast<const char*>(hash), qsizetype(n * sizeof(quint32))),
                       QByteArray(keyed, qsizetype(n))});
  }

  FieldIndex* IndexOf(int field) const {
    if (field < 0 || field >= table.FieldCount()) return nullptr;
    if (indexes.size() < std::size_t(table.FieldCount())) indexes.resize(std::size_t(table.FieldCount()));
    std::unique_ptr<FieldIndex>& ix = indexes[std::size_t(field)];
    if (ix && ix->Stale()) ix.reset();
    if (!ix) {
      const int type = table.FieldType(field);
      if (type != moString && type != moLong && type != moDouble) return nullptr;
      ix = std::make_unique<FieldIndex>();
      ix->numeric = type != moString;
      // Written through by whoever keys each record.
      const auto hash = std::make_unique_for_overwrite<quint32[]>(std::size_t(Count()));
      const auto keyed = std::make_unique_for_overwrite<char[]>(std::size_t(Count()));
      if (inMemory) {
        bool other = false;
        for (int fid = 0; fid < Count(); ++fid) {
          const auto h = RecordKey(fid, field, ix->numeric, &other);
          hash[std::size_t(fid)] = h.value_or(0);
          keyed[std::size_t(fid)] = h ? 1 : 0;
          if (other) ix->other.push_back(fid);
        }
      } else if (!KeptKeys(field, ix->numeric, hash.get(), keyed.get())) {
        KeyFile(field, ix->numeric, hash.get(), keyed.get());
        KeepKeys(field, ix->numeric, hash.get(), keyed.get());
      }
      ix->Build(hash.get(), keyed.get(), std::size_t(Count()));
    }
    return ix.get();
  }

  ~Impl() { StopBuilding(); }

  // The spatial index can answer now: built, or taken from the thread that
  // built it. The first time a shapefile's records are still those of its
  // files, the tree is built beside the program (a search then scans every
  // box, which for one search costs less than the tree); else, and once too
  // many records changed, it is built here.
  bool SpatialReady() const {
    if (building.valid()) {
      if (building.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
      spatial = building.get();
      // What changed since it opened is answered from the side list.
      for (const auto& [fid, bytes] : changed) spatial.Touch(fid);
      for (int fid = reader->Count(); fid < Count(); ++fid) spatial.Touch(fid);
    }
    if (spatial.IsBuilt() && !spatial.NeedsRebuild()) return true;
    EnsureChecked();
    if (!spatial.IsBuilt() && reader && source.empty()) {
      const shp::ShapeReader* files = reader.get();
      building = std::async(std::launch::async, [files] {
        std::vector<SpatialIndex::Entry> entries;
        entries.reserve(std::size_t(files->Count()));
        for (int i = 0; i < files->Count(); ++i) {
          if (files->IsNull(i) || files->Damaged(i)) continue;
          const shp::Bounds b = files->BoxOf(i);
          entries.push_back({{b.xmin, b.ymin, b.xmax, b.ymax}, i});
        }
        SpatialIndex index;
        index.Build(std::move(entries));
        return index;
      });
      return false;
    }
    std::vector<SpatialIndex::Entry> entries;
    entries.reserve(std::size_t(Count()));
    SpatialIndex::Box b;
    for (int fid = 0; fid < Count(); ++fid)
      if (Live(fid) && BoxOf(fid, &b)) entries.push_back({b, fid});
    spatial.Build(std::move(entries));
    return true;
  }
  // The tree being built is not wanted (the records were renumbered).
  void StopBuilding() const {
    if (building.valid()) building.wait();
    building = {};
  }

  // Record `fid` now holds these bytes and this geometry (fid == Count():
  // a new record); the indexes follow.
  void Store(int fid, QByteArray record, shp::Geometry g) {
    const bool added = fid == Count();
    if (added) {
      Flags();
      ++count;
      deleted.push_back(0);
      if (!source.empty()) source.push_back(-1);
      ++liveCount;
    }
    changed[fid] = std::move(record);
    Slot(fid) = std::make_unique<shp::Geometry>(std::move(g));
    bool other = false;
    for (std::size_t f = 0; f < indexes.size(); ++f)
      if (indexes[f]) indexes[f]->Changed(fid, RecordKey(fid, int(f), indexes[f]->numeric, &other));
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
    for (int i = 0; i < n && i < int(dbf.columns.size()); ++i) {
      if (!shp::Encode(dbf, i, i < values.size() ? values[i] : QVariant(), record->data())) {
        if (error) *error = QStringLiteral("字段值无法写入：%1").arg(table.FieldName(i));
        return false;
      }
    }
    std::optional<shp::Geometry> g = shp::FromShape(shape, shapeType);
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
    if (updatable && !IsHeldReadOnly(key)) return true;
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
  // The files as they are before anything of them is read: what is found
  // below is kept for this stamp, so a change made meanwhile is checked
  // again at the next open.
  shp::SetStamp files;
  if (shp::RecordsKeptFor(fi.size())) files = shp::StampOfSet(key);
  // The headers and the table's. A small set has every record checked now:
  // a damaged one is refused here, with the reason Read gives. A big one
  // that passed before, unchanged since, takes what its check found then;
  // else its records are checked as they are read, and all of them at the
  // first question that needs every record's box.
  std::unique_ptr<shp::ShapeReader> reader = shp::ShapeReader::Open(key, error);
  if (!reader) return nullptr;
  std::unique_ptr<shp::TableReader> table;
  const auto verified = files.IsValid() ? shp::LoadVerified(key, files, kCheckRecordName)
                                        : std::nullopt;
  if (verified && verified->sections.size() == 2 &&
      reader->Adopt(verified->data, verified->sections[0])) {
    const QByteArray deleted = verified->sections[1].toByteArray();
    table = shp::TableReader::Open(key, reader->Count(), error, &deleted);
    if (!table) return nullptr;
  } else {
    table = shp::TableReader::Open(key, reader->Count(), error);
    if (!table) return nullptr;
    if (fi.size() <= kCheckedAtOpen) {
      if (!reader->CheckRecords(error)) return nullptr;
      KeepCheck(key, files, *reader, *table);
    }
  }

  std::shared_ptr<FeatureStore> s(new FeatureStore());
  Impl& d = *s->d;
  d.path = shpPath;
  d.key = key;
  d.shapeType = reader->ShapeType();
  d.fileShapeType = reader->FileShapeType();
  d.count = reader->Count();
  d.reader = std::move(reader);
  d.dbf = table->Layout();
  d.tableReader = std::move(table);
  d.flagsRead = false;
  d.table = d.dbf.desc;
  d.csRead = false;
  const QString shx = shp::Sibling(key, "shx"), dbf = shp::Sibling(key, "dbf");
  d.updatable = fi.isWritable() && !shx.isEmpty() && QFileInfo(shx).isWritable() &&
                (dbf.isEmpty() || QFileInfo(dbf).isWritable()) &&
                QFileInfo(fi.absolutePath()).isWritable();
  d.stamp = stamp;
  d.files = std::move(files);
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
  d.shapeType = shapeType;
  d.fileShapeType = FileTypeOf(shapeType);
  d.shapes.reserve(shapes.size());
  for (shp::Geometry& g : shapes) {
    g.ComputeBox();
    d.shapes.push_back(std::make_unique<shp::Geometry>(std::move(g)));
  }
  d.count = int(d.shapes.size());
  rows.resize(d.shapes.size());
  d.rows = std::move(rows);
  d.table = table;
  d.cs = cs;
  d.deleted.assign(d.shapes.size(), 0);
  d.liveCount = d.Count();
  return s;
}

QString FeatureStore::Path() const { return d->path; }
int FeatureStore::ShapeType() const { return d->shapeType; }
const mo::TableDesc& FeatureStore::TableDesc() const { return d->table; }
CoordSys FeatureStore::CoordinateSystem() const {
  if (!d->csRead) {
    const QString prj = shp::Sibling(d->key, "prj");
    if (!prj.isEmpty()) d->cs = ReadCoordSysFile(prj);
    d->csRead = true;
  }
  return d->cs;
}
bool FeatureStore::Updatable() const { return d->updatable && !IsHeldReadOnly(d->key); }

void FeatureStore::HoldReadOnly(const QString& shpPath, bool held) {
  QString key = QFileInfo(shpPath).canonicalFilePath();
  if (key.isEmpty()) key = QFileInfo(shpPath).absoluteFilePath();
  auto& holds = mo::HeldReadOnly();
  if (held) {
    ++holds[key];
  } else if (auto it = holds.find(key); it != holds.end() && --*it <= 0) {
    holds.erase(it);
  }
}

QString FeatureStore::Damage() const { return d->damage; }

QString FeatureStore::DamageOf(int fid) const {
  if (!d->Live(fid) || !d->GeometryOf(fid).IsNull() || d->NullShape(fid)) return QString();
  const int s = d->Source(fid);
  const QString record = QStringLiteral("record %1").arg((s < 0 ? fid : s) + 1);
  // The first damaged record is named with what is wrong in it.
  if (d->damage.startsWith(record + QLatin1Char(':')) || d->damage.startsWith(record + QLatin1Char(' ')))
    return d->damage;
  QString why;
  if (s >= 0) d->reader->Read(s, &why);
  return why.isEmpty() ? record + QStringLiteral(" cannot be read") : why;
}

void FeatureStore::WhenDamageFound(std::function<void(const QString&, const QString&)> tell) {
  DamageNotice() = std::move(tell);
}
int FeatureStore::RecordCount() const { return d->Count(); }
bool FeatureStore::Live(int fid) const { return d->Live(fid); }
int FeatureStore::LiveCount() const { return d->LiveCount(); }

std::vector<int> FeatureStore::LiveIds() const {
  std::vector<int> ids;
  ids.reserve(std::size_t(d->LiveCount()));
  for (int fid = 0; fid < d->Count(); ++fid)
    if (d->Live(fid)) ids.push_back(fid);
  return ids;
}

const shp::Geometry& FeatureStore::GeometryOf(int fid) const { return d->GeometryOf(fid); }

void FeatureStore::ReadShapes(const std::vector<int>& fids) const {
  if (!d->reader) return;
  std::vector<int> todo;
  for (int fid : fids)
    if (fid >= 0 && fid < d->Count() && !d->Parsed(fid) && !d->NullShape(fid)) todo.push_back(fid);
  if (todo.empty()) return;
  (void)d->Slot(todo.front());  // the slots are all there before the threads fill some
  auto read = [this, &todo](std::size_t from, std::size_t to) {
    shp::ShapeReader::Cursor shapes(*d->reader);
    for (std::size_t k = from; k < to; ++k) {
      shp::Geometry g = shapes.Read(d->Source(todo[k]));
      // Not there any more: left for GeometryOf to say so.
      if (!g.IsNull()) d->shapes[std::size_t(todo[k])] = std::make_unique<shp::Geometry>(std::move(g));
    }
  };
  constexpr std::size_t kPerThread = 4000;
  const std::size_t threads = std::clamp<std::size_t>(
      todo.size() / kPerThread, 1, std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8));
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t)
    helpers.emplace_back(read, todo.size() * t / threads, todo.size() * (t + 1) / threads);
  read(0, todo.size() / threads);
  for (std::thread& h : helpers) h.join();
}

FeatureStore::GeometryReader::GeometryReader(const FeatureStore& store) : mStore(*store.d) {
  if (mStore.reader) mCursor = std::make_unique<shp::ShapeReader::Cursor>(*mStore.reader);
}

FeatureStore::GeometryReader::~GeometryReader() = default;

const shp::Geometry& FeatureStore::GeometryReader::Of(int fid) {
  static const shp::Geometry null;
  if (fid < 0 || fid >= mStore.Count()) return null;
  if (const shp::Geometry* g = mStore.Parsed(fid)) return *g;
  const int s = mStore.Source(fid);
  if (s < 0 || mStore.reader->IsNull(s) || !mCursor->ReadInto(s, &mRead)) return null;
  return mRead;
}

bool FeatureStore::DrawsFromFiles() const {
  return d->reader && d->reader->FileLength() > kDrawnFromFiles;
}

int FeatureStore::VerticesOf(int fid) const {
  if (fid < 0 || fid >= d->Count()) return 0;
  if (const shp::Geometry* g = d->Parsed(fid)) return g->VertexCount();
  const int s = d->Source(fid);
  return s < 0 ? 0 : int(d->reader->ContentLength(s) / 16);
}

Shape FeatureStore::ShapeOf(int fid) const { return shp::ToShape(GeometryOf(fid)); }

Rectangle FeatureStore::ExtentOf(int fid) const {
  SpatialIndex::Box b;
  if (!d->Live(fid) || !d->BoxOf(fid, &b)) return Rectangle();
  return Rectangle(b.xmin, b.ymax, b.xmax, b.ymin);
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

FeatureStore::FieldReader::FieldReader(const FeatureStore& store, int field)
    : mStore(*store.d), mField(field) {
  const int fields = std::min(mStore.table.FieldCount(), int(mStore.dbf.columns.size()));
  if (!mStore.inMemory && field >= 0 && field < fields)
    mCursor = std::make_unique<shp::TableReader::Cursor>(*mStore.tableReader);
}

FeatureStore::FieldReader::~FieldReader() = default;

const char* FeatureStore::FieldReader::Record(int fid) {
  return mCursor && fid >= 0 && fid < mStore.Count() ? mStore.Record(fid, *mCursor) : nullptr;
}

const char* FeatureStore::FieldReader::Stored(int fid, int* length) {
  const char* record = Record(fid);
  if (!record) return nullptr;
  const shp::Column& c = mStore.dbf.columns[std::size_t(mField)];
  *length = c.length;
  return record + c.offset;
}

QVariant FeatureStore::FieldReader::Value(int fid) {
  if (!mCursor) return mStore.Value(fid, mField);
  return shp::Decode(mStore.dbf, mField, Record(fid));
}

bool FeatureStore::SetRecord(int fid, const QVariantList& values, const Shape& shape,
                             QString* error) {
  if (!d->CanEdit(error)) return false;
  if (!d->Live(fid)) {
    if (error) *error = QStringLiteral("记录不存在");
    return false;
  }
  const char* stored = d->Record(fid);
  if (!stored) {
    if (error) *error = QStringLiteral("记录无法读取");
    return false;
  }
  QByteArray record(stored, d->dbf.recordLength);
  shp::Geometry g;
  if (!d->Encode(values, shape, &record, &g, error)) return false;
  d->Store(fid, std::move(record), std::move(g));
  return true;
}

int FeatureStore::Append(const QVariantList& values, const Shape& shape, QString* error) {
  if (!d->CanEdit(error)) return -1;
  QByteArray record = d->dbf.BlankRecord();
  shp::Geometry g;
  if (!d->Encode(values, shape, &record, &g, error)) return -1;
  const int fid = d->Count();
  d->Store(fid, std::move(record), std::move(g));
  return fid;
}

bool FeatureStore::Remove(int fid) {
  if (!Updatable() || !d->Live(fid)) return false;
  d->Flags()[std::size_t(fid)] = 1;
  --d->liveCount;
  d->extentKnown = false;
  d->dirty = true;
  return true;  // the indexes skip deleted records
}

bool FeatureStore::Restore(int fid) {
  if (!Updatable() || fid < 0 || fid >= d->Count() || !d->Deleted(fid)) return false;
  d->Flags()[std::size_t(fid)] = 0;
  ++d->liveCount;
  // The field indexes keep deleted records; a spatial index built while it
  // was out lacks it.
  d->spatial.Touch(fid);
  d->extentKnown = false;
  return true;
}

bool FeatureStore::Dirty() const { return d->dirty; }

bool FeatureStore::Commit(QString* error) {
  if (!d->dirty) return true;
  if (IsHeldReadOnly(d->key)) return d->CanEdit(error);
  // The records left in the files are copied from there: checked first,
  // and never written when a damaged one would be lost.
  d->EnsureChecked();
  if (d->LosesDamaged()) {
    if (error) *error = d->damage;
    return false;
  }
  shp::StoredShapes out;
  out.shapeType = d->shapeType;
  out.fileShapeType = d->fileShapeType;
  out.count = d->Count();
  out.table = &d->dbf;
  out.live = [this](int fid) { return d->Live(fid); };
  out.record = [this](int fid) { return d->Record(fid); };
  out.parsed = [this](int fid) { return d->Parsed(fid); };
  out.stored = d->reader.get();
  out.source = [this](int fid) { return d->Source(fid); };
  if (!shp::Write(d->key, out, error)) return false;
  d->dirty = false;
  d->files = shp::SetStamp();
  d->stamp = StampOfSet(d->key);
  if (shp::FileStager* stager = shp::StagedWrites::Current()) {
    // Staged: the store holds the new records now, and the files go in place
    // later, when the stager puts them there; the stamp is theirs from then.
    const QString key = d->key;
    stager->WhenPlaced([key]() {
      auto& reg = Registry();
      if (auto it = reg.find(key); it != reg.end())
        if (std::shared_ptr<FeatureStore> s = it->second.lock()) s->d->stamp = StampOfSet(key);
    });
  }
  if (d->LiveCount() == d->Count()) return true;

  // The files are packed: renumber the records as they are now. Records not
  // changed stay in the files as they were opened (still open to the store).
  std::vector<int> remap(std::size_t(d->Count()), -1);
  std::vector<std::unique_ptr<shp::Geometry>> shapes;
  shapes.reserve(std::size_t(d->LiveCount()));
  std::vector<int> source;
  source.reserve(std::size_t(d->LiveCount()));
  std::unordered_map<int, QByteArray> changed;
  for (int fid = 0; fid < d->Count(); ++fid) {
    if (!d->Live(fid)) continue;
    const int now = int(source.size());
    remap[std::size_t(fid)] = now;
    source.push_back(d->Source(fid));
    if (std::size_t(fid) < d->shapes.size()) {
      shapes.resize(source.size());
      shapes.back() = std::move(d->shapes[std::size_t(fid)]);
    }
    if (auto it = d->changed.find(fid); it != d->changed.end())
      changed.emplace(now, std::move(it->second));
  }
  d->count = int(source.size());
  d->shapes = std::move(shapes);
  d->source = std::move(source);
  d->changed = std::move(changed);
  d->deleted.assign(std::size_t(d->count), 0);
  d->remaps.push_back(std::move(remap));
  ++d->generation;
  d->indexes.clear();
  d->StopBuilding();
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
  const SpatialIndex::Box q{area.MinX(), area.MinY(), area.MaxX(), area.MaxY()};
  if (!d->SpatialReady()) {
    // Every box, those of the files' records as the check found them.
    SpatialIndex::Box box;
    if (!d->reader || !d->source.empty()) {
      for (int fid = 0; fid < d->Count(); ++fid)
        if (d->Live(fid) && d->BoxOf(fid, &box) && box.Meets(q)) ids.push_back(fid);
      return ids;
    }
    d->reader->Meeting({q.xmin, q.ymin, q.xmax, q.ymax}, &ids);
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [this](int fid) { return !d->Live(fid) || d->changed.count(fid); }),
              ids.end());
    for (const auto& [fid, bytes] : d->changed)
      if (d->Live(fid) && d->BoxOf(fid, &box) && box.Meets(q)) ids.push_back(fid);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  d->spatial.Query(
      q,
      [this](int fid, SpatialIndex::Box* b) { return d->Live(fid) && d->BoxOf(fid, b); },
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
  const FieldIndex* ix = d->IndexOf(field);
  const std::optional<quint32> key = ix ? d->LiteralKey(*ix, value) : std::nullopt;
  if (!key) {
    // A literal of another kind (a number on a text field), or a text that
    // no stored bytes hold alone: the rules of Expression::Equal, record by
    // record.
    for (int fid = 0; fid < d->Count(); ++fid)
      if (d->Live(fid) && Expression::Equal(d->Value(fid, field), value)) ids.push_back(fid);
    return ids;
  }
  std::vector<int> found;
  ix->Find(*key, &found);
  for (int fid : found)
    if (d->Live(fid) && Expression::Equal(d->Value(fid, field), value)) ids.push_back(fid);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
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
    // Gathered, then sorted once: a union per value would grow with the
    // square of a long id list.
    for (const QVariant& v : eq->values) {
      const std::vector<int> part = EqualTo(eq->field, v);
      ids.insert(ids.end(), part.begin(), part.end());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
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
  out.shapeType = d->shapeType;
  out.fileShapeType = d->fileShapeType ? d->fileShapeType : FileTypeOf(out.shapeType);
  if (d->inMemory) {
    std::optional<shp::Table> t = shp::MakeTable(d->table);
    if (!t) {
      if (error) *error = QStringLiteral("字段无法写入");
      return std::nullopt;
    }
    out.table = std::move(*t);
  } else {
    out.table = d->dbf;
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
      const char* record = d->Record(fid);
      if (!record) {
        if (error) *error = QStringLiteral("记录无法读取");
        return std::nullopt;
      }
      out.table.records.append(record, d->dbf.recordLength);
    }
    out.shapes.push_back(d->GeometryOf(fid));
    if (out.shapes.back().IsNull() && !d->NullShape(fid)) {
      if (error) *error = QStringLiteral("图形无法读取：") + DamageOf(fid);
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace mo
