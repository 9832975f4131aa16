/*
 * Walks a list of record numbers over a shared FeatureStore and lets one record at a time be read,
 * edited, added or removed. Position, edit mode and edit buffer sit in a State that the recordset
 * shares with the closures of the fields it hands out, so a field follows each move and edit.
 * Record numbers hold for one generation of the store, so Follow has to bring them up to date
 * before they are used. Edits pass from the buffer into the store at Update and from the store to
 * its files at StopEditing.
 */
#include "platform/mo/MoRecordset.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "platform/mo/FeatureStore.h"
#include "platform/mo/ShapeFileIo.h"

namespace mo {

struct Recordset::State {
  std::shared_ptr<FeatureStore> store;
  std::vector<int> fids;  // in the store's generation `generation`
  int generation = 0;
  std::size_t pos = 0;
  // The current record was removed by a pack: pos is already the record
  // after it, which MoveNext then goes to.
  bool atGap = false;

  int editMode = moEditNone;
  int editFid = -1;  // the record being edited (moEditInProgress)
  QVariantList buffer;
  Shape bufferShape;

  // Carries the record numbers over a commit that renumbered the records.
  void Follow() {
    // For example, with fids 4, 5, 6 and pos 1, a commit that keeps 4, drops 5 and turns 6 into 5
    // leaves fids 4, 5 with pos 1 and atGap set. The current record then reads empty, and MoveNext
    // clears atGap without stepping, so the old record 6 is not jumped over.
    if (!store || store->Generation() == generation) return;
    std::vector<int> now;
    now.reserve(fids.size());
    std::size_t newPos = 0;
    bool found = false;
    for (std::size_t i = 0; i < fids.size(); ++i) {
      // Noted before the test for removal, so that when the current record is gone newPos is the
      // place of the next one kept.
      if (i == pos) newPos = now.size();
      const int m = store->MapId(fids[i], generation);
      if (m < 0) continue;
      if (i == pos) found = true;
      now.push_back(m);
    }
    if (pos >= fids.size()) newPos = now.size();
    if (pos < fids.size() && !found && !atGap) atGap = true;
    // Becomes -1 when the record being edited is gone; Update then returns false and leaves the
    // edit open.
    if (editMode == moEditInProgress) editFid = store->MapId(editFid, generation);
    fids = std::move(now);
    pos = newPos;
    generation = store->Generation();
  }
  // The current record number; -1 at the end or on a removed record.
  int Current() {
    Follow();
    if (atGap || pos >= fids.size()) return -1;
    const int fid = fids[pos];
    return store->Live(fid) ? fid : -1;
  }
  // Callers have to run Follow and check store first, as the numbers are used as they stand.
  void SkipDead() {
    while (pos < fids.size() && !store->Live(fids[pos])) ++pos;
  }
  bool Updatable() const { return store && store->Updatable(); }

  QVariant Attribute(int i) {
    // An open edit comes first, so a value set through a field reads back before Update.
    if (editMode != moEditNone) return buffer.value(i);
    const int fid = Current();
    return fid < 0 ? QVariant() : store->Value(fid, i);
  }
  QVariant ShapeValue() {
    if (editMode != moEditNone) return QVariant::fromValue(bufferShape);
    const int fid = Current();
    return fid < 0 ? QVariant() : QVariant::fromValue(store->ShapeOf(fid));
  }
  QVariant FeatureId() {
    Follow();
    if (editMode == moEditInProgress) return editFid < 0 ? QVariant() : QVariant(editFid);
    if (editMode == moEditAdd) return QVariant();
    const int fid = Current();
    return fid < 0 ? QVariant() : QVariant(fid);
  }
};

Recordset::Recordset(std::shared_ptr<FeatureStore> store, std::vector<int> fids)
    : mS(std::make_shared<State>()) {
  mS->store = std::move(store);
  mS->fids = std::move(fids);
  // A null store gets an empty list, which lets Count and Ids loop without testing store.
  if (mS->store) mS->generation = mS->store->Generation();
  else mS->fids.clear();
  MoveFirst();
}

Recordset::~Recordset() = default;

bool Recordset::Eof() const {
  mS->Follow();
  // When the last record was removed by a pack, pos already equals the size, but the end is
  // reached only with the next MoveNext.
  return !mS->atGap && mS->pos >= mS->fids.size();
}

void Recordset::MoveFirst() {
  mS->Follow();
  mS->pos = 0;
  mS->atGap = false;
  if (mS->store) mS->SkipDead();
}

void Recordset::MoveNext() {
  mS->Follow();
  if (mS->atGap) {
    mS->atGap = false;
  } else if (mS->pos < mS->fids.size()) {
    ++mS->pos;
  }
  if (mS->store) mS->SkipDead();
}

int Recordset::Count() const {
  mS->Follow();
  int n = 0;
  for (int fid : mS->fids) n += mS->store->Live(fid);
  return n;
}

TableDesc Recordset::TableDesc() const {
  return mS->store ? mS->store->TableDesc() : mo::TableDesc();
}

Field Recordset::Fields(const QString& name) const {
  // The field keeps the recordset's state alive and reads the current
  // record (or the edit buffer) on each Value.
  std::shared_ptr<State> s = mS;
  if (!s->store) return Field();
  if (name.compare(QLatin1String("shape"), Qt::CaseInsensitive) == 0) {
    Field f(
        name, [s]() { return s->ShapeValue(); },
        [s](const QVariant& v) {
          // A shape comes as a QVariant holding mo::Shape; an empty QVariant
          // clears it. Anything else is not a shape and changes nothing.
          if (s->editMode == moEditNone) return;
          if (!v.isValid())
            s->bufferShape = Shape();
          else if (v.metaType() == QMetaType::fromType<Shape>())
            s->bufferShape = v.value<Shape>();
        });
    f.SetType(Field::kShapeField);
    return f;
  }
  if (name.compare(QLatin1String("featureid"), Qt::CaseInsensitive) == 0) {
    Field f(name, [s]() { return s->FeatureId(); });
    f.SetType(moLong);
    return f;
  }
  // The column is looked up once, here, and the closures keep its number. The two special names
  // were tested first, so an attribute called shape or featureid is not reached by name.
  const int i = s->store->TableDesc().IndexOf(name);
  if (i < 0) return Field();
  Field f(
      s->store->TableDesc().FieldName(i), [s, i]() { return s->Attribute(i); },
      [s, i](const QVariant& v) {
        if (s->editMode == moEditNone || i >= s->buffer.size()) return;
        s->buffer[i] = v;
      });
  f.SetType(s->store->TableDesc().FieldType(i));
  return f;
}

bool Recordset::Updatable() const { return mS->Updatable(); }

int Recordset::EditMode() const { return mS->editMode; }

void Recordset::Edit() {
  if (!mS->Updatable()) return;
  const int fid = mS->Current();
  if (fid < 0) return;
  // Filling the buffer again would overwrite values already set in it. An edit open on another
  // record, or an AddNew, is replaced below without being written.
  if (mS->editMode == moEditInProgress && mS->editFid == fid) return;  // already editing it
  const int n = mS->store->TableDesc().FieldCount();
  mS->buffer.clear();
  for (int i = 0; i < n; ++i) mS->buffer.append(mS->store->Value(fid, i));
  mS->bufferShape = mS->store->ShapeOf(fid);
  mS->editFid = fid;
  mS->editMode = moEditInProgress;
}

void Recordset::AddNew() {
  if (!mS->Updatable()) return;
  mS->buffer = QVariantList();
  for (int i = 0; i < mS->store->TableDesc().FieldCount(); ++i) mS->buffer.append(QVariant());
  mS->bufferShape = Shape();
  mS->editFid = -1;
  mS->editMode = moEditAdd;
}

bool Recordset::Update() {
  // Brings editFid into the store's present numbering before SetRecord uses it.
  mS->Follow();
  if (mS->editMode == moEditNone || !mS->Updatable()) return false;
  bool ok = false;
  if (mS->editMode == moEditInProgress)
    ok = mS->editFid >= 0 && mS->store->SetRecord(mS->editFid, mS->buffer, mS->bufferShape);
  else
    ok = mS->store->Append(mS->buffer, mS->bufferShape) >= 0;
  if (ok) CancelUpdate();
  return ok;
}

void Recordset::CancelUpdate() {
  mS->editMode = moEditNone;
  mS->editFid = -1;
  mS->buffer.clear();
  mS->bufferShape = Shape();
}

bool Recordset::Delete() {
  if (!mS->Updatable()) return false;
  // An open edit is dropped first, even when there turns out to be no current record to remove.
  CancelUpdate();
  const int fid = mS->Current();
  return fid >= 0 && mS->store->Remove(fid);
}

bool Recordset::StopEditing() {
  if (!mS->store) return false;
  // A refused Update stops here, so nothing is committed and the edit stays open to be corrected
  // or cancelled.
  if (mS->editMode != moEditNone && !Update()) return false;
  return mS->store->Commit();
}

bool Recordset::Export(const QString& path, const CoordSys& cs, QString* error) const {
  if (!mS->store || path.isEmpty()) return false;
  mS->Follow();
  std::optional<shp::FileSet> set = mS->store->FileSetOf(mS->fids, error);
  if (!set) return false;
  const CoordSys from = mS->store->CoordinateSystem();
  if (!from.IsNothing() && !cs.IsNothing() && !CompareCoordSys(from, cs)) {
    for (shp::Geometry& g : set->shapes) {
      if (g.IsNull()) continue;
      const Shape moved = Transform(from, cs, shp::ToShape(g));
      std::optional<shp::Geometry> back =
          moved.IsNothing() ? std::nullopt : shp::FromShape(moved, set->shapeType);
      if (!back) {
        // One shape that cannot be carried fails the whole export, before any file is written.
        if (error) *error = QStringLiteral("图形无法转换坐标系统");
        return false;
      }
      back->ComputeBox();
      g = std::move(*back);
    }
  }
  QString shpPath = QDir::fromNativeSeparators(path);
  // A path ending in roads.v2 has the suffix v2, so it becomes roads.v2.shp; completeBaseName then
  // drops just the last suffix, which gives roads.v2.prj beside it.
  if (QFileInfo(shpPath).suffix().compare(QLatin1String("shp"), Qt::CaseInsensitive) != 0)
    shpPath += QLatin1String(".shp");
  if (!shp::Write(shpPath, *set, error)) return false;
  if (cs.IsNothing()) return true;
  const QFileInfo fi(shpPath);
  return cs.Export(fi.absoluteDir().filePath(fi.completeBaseName() + QLatin1String(".prj")), error);
}

Statistics Recordset::CalculateStatistics(const QString& field) const {
  // The standard deviation is that of the population (divided by the count,
  // not by count - 1): the records are the whole layer or search, not a sample.
  Statistics st;
  if (!mS->store) return st;
  mS->Follow();
  const mo::TableDesc t = mS->store->TableDesc();
  // The record number counts as a numeric field (its largest value is asked for).
  const bool featureId = field.compare(QLatin1String("featureid"), Qt::CaseInsensitive) == 0;
  const int i = featureId ? -1 : t.IndexOf(field);
  if (!featureId && (i < 0 || (t.FieldType(i) != moLong && t.FieldType(i) != moDouble))) return st;
  std::vector<double> values;
  for (int fid : mS->fids) {
    if (!mS->store->Live(fid)) continue;
    const QVariant v = featureId ? QVariant(fid) : mS->store->Value(fid, i);
    bool ok = false;
    const double x = v.isValid() ? v.toDouble(&ok) : 0;
    // Empty values, infinities and NaN are left out of the count as well, not taken as 0.
    if (!ok || !std::isfinite(x)) continue;
    values.push_back(x);
  }
  if (values.empty()) return st;
  st.Count = int(values.size());
  // Started from the first value, since the 0 of a new Statistics would be wrong for values that
  // all lie above or below it.
  st.Min = st.Max = values.front();
  for (double x : values) {
    st.Min = std::min(st.Min, x);
    st.Max = std::max(st.Max, x);
    st.Sum += x;
  }
  st.Mean = st.Sum / st.Count;
  double sq = 0;
  // A second pass, as it needs the finished mean. For 2, 4, 4, 4, 5, 5, 7, 9 the sum is 40 and the
  // mean 5, the squares add up to 32, and 32 / 8 = 4 gives a StdDev of 2.
  for (double x : values) sq += (x - st.Mean) * (x - st.Mean);
  st.StdDev = std::sqrt(sq / st.Count);
  return st;
}

std::shared_ptr<FeatureStore> Recordset::Store() const { return mS->store; }

std::vector<int> Recordset::Ids() const {
  mS->Follow();
  std::vector<int> ids;
  for (int fid : mS->fids)
    if (mS->store->Live(fid)) ids.push_back(fid);
  return ids;
}

}  // namespace mo
