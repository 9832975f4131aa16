#include "registry/PatchIds.h"

#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <utility>
#include <vector>

#include "data/ProjectUnit.h"
#include "data/RecordBuilders.h"
#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "foundation/VBApi.h"
#include "foundation/VBProgressBar.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "registry/ReplacedValues.h"

namespace mFunction {

namespace {

const QString kIdField = QStringLiteral("图斑编号");
constexpr int kValidLength = 10;

void Tell(const QString& text) {
  vb::MsgBox(text, vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
}

// The ids of one project layer, read from its store once; new ids are set
// in memory and reach the files in one write, or are put back.
class LayerIds {
 public:
  LayerIds(mo::MapLayer* layer, QString type) : mType(std::move(type)) {
    if (!layer) return;
    const std::shared_ptr<mo::Recordset> rs = layer->Records();
    if (!rs || !rs->Store()) return;
    mStore = rs->Store();
    mField = mStore->TableDesc().IndexOf(kIdField);
    if (mField >= 0) mFids = mStore->LiveIds();
  }

  bool Readable() const { return mStore && mField >= 0; }
  const std::vector<int>& Features() const { return mFids; }
  const QString& Type() const { return mType; }  // 图斑类型 of its new rows

  // The feature's id as text, NUL characters removed ("" for NULL).
  QString Id(int fid) const {
    QString id = mStore->Value(fid, mField).toString();
    id.remove(QChar(0));
    return id;
  }

  // Gives the feature `id` in memory; false when the record cannot be
  // written (a layer that cannot be edited, a record the file lost).
  bool SetId(int fid, const QString& id) {
    QVariantList values;
    const int fields = mStore->TableDesc().FieldCount();
    for (int i = 0; i < fields; ++i) values.append(mStore->Value(fid, i));
    const mo::Shape shape = mStore->ShapeOf(fid);
    QVariantList changed = values;
    changed[mField] = id;
    if (!mStore->SetRecord(fid, changed, shape)) return false;
    mOld.push_back({fid, std::move(values), shape});
    return true;
  }

  bool Write() {
    if (mOld.empty()) return true;
    mWritten = mStore->Commit();
    return mWritten;
  }

  // The old ids again, in the files too once they were written.
  void PutBack() {
    if (mOld.empty()) return;
    for (auto o = mOld.rbegin(); o != mOld.rend(); ++o) mStore->SetRecord(o->fid, o->values, o->shape);
    if (mWritten) mStore->Commit();
  }

 private:
  struct Old {
    int fid;
    QVariantList values;
    mo::Shape shape;
  };
  QString mType;
  std::shared_ptr<mo::FeatureStore> mStore;
  int mField = -1;
  std::vector<int> mFids;
  std::vector<Old> mOld;
  bool mWritten = false;
};

// Gives the feature a new record id and puts into *id the id as the layer's
// field holds it (cut to the field's width): it must be valid and carried by
// no patch yet. False when the record cannot be written or the field cannot
// hold such an id.
bool NewId(LayerIds* layer, int fid, const QSet<QString>& taken, QString* id) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!layer->SetId(fid, myVBApi().SoleID())) return false;
    *id = layer->Id(fid);
    if (id->size() < kValidLength) return false;
    if (!taken.contains(*id)) return true;
  }
  return false;
}

// Statements for many rows at once: "%1" in each text stands for one group
// of marks per row, up to kBatchRows rows a statement, so that a county is
// written in a few hundred statements (each prepared once) instead of one
// or more per patch.
class Batch {
 public:
  Batch(VBDbOper& db, QStringList statements, QString group)
      : mDb(db), mStatements(std::move(statements)), mGroup(std::move(group)) {}

  bool Add(const QVariantList& values) {
    mValues += values;
    return ++mCount < kBatchRows || Flush();
  }
  bool Flush() {
    if (mCount == 0) return true;
    const QString groups = QStringList(mCount, mGroup).join(QStringLiteral(", "));
    bool ok = true;
    for (const QString& sql : mStatements)
      if (ok) ok = mDb.Query(sql.arg(groups), mValues, true);
    mValues.clear();
    mCount = 0;
    return ok;
  }

 private:
  static constexpr int kBatchRows = 200;
  VBDbOper& mDb;
  QStringList mStatements;
  QString mGroup;
  QVariantList mValues;
  int mCount = 0;
};

class Sync {
 public:
  Sync(VBDbOper& db, LayerIds& polygons, LayerIds& lines)
      : mDb(db), mLayers{&polygons, &lines} {}

  // The 编号 of every 图斑 row and the 图斑编号 of every 调查 row.
  bool ReadRows() {
    // A write first takes the file's write lock: what is read stays so
    // until the commit.
    if (!mDb.Query(QStringLiteral("update 图斑 set 编号 = 编号 where 1 = 0"), true)) return false;
    QStringList columns;
    return mDb.ReadRows(QStringLiteral("select 编号 from 图斑"), {}, &columns,
                        [&](const QVector<QVariant>& row) {
                          mRows.push_back(row[0].toString());
                          return true;
                        }) &&
           mDb.ReadRows(QStringLiteral("select 图斑编号 from 调查"), {}, &columns,
                        [&](const QVector<QVariant>& row) {
                          mSurveys.insert(row[0].toString());
                          return true;
                        });
  }

  int Steps() const {
    return int(mLayers[0]->Features().size() + mLayers[1]->Features().size() + mRows.size());
  }

  // Every feature of both layers with a valid id and its rows, then the rows
  // that no feature carries removed.
  bool Run(VBProgressBar& progress) {
    QSet<QString> existing(mRows.begin(), mRows.end());
    QSet<QString> carried;
    Batch patches(mDb, {QStringLiteral("insert into 图斑 (编号, 图斑类型, 面积) values %1")},
                  QStringLiteral("(?, ?, 0)"));
    Batch surveys(mDb, {QStringLiteral("insert into 调查 (图斑编号) values %1")}, QStringLiteral("(?)"));
    for (LayerIds* layer : mLayers) {
      for (int fid : layer->Features()) {
        QString id = layer->Id(fid);
        if (id.size() < kValidLength && !NewId(layer, fid, existing, &id)) return false;
        if (!existing.contains(id)) {
          if (!patches.Add({id, layer->Type()})) return false;
          // A survey row left behind under the id is kept.
          if (!mSurveys.contains(id) && !surveys.Add({id})) return false;
          existing.insert(id);
        }
        carried.insert(id);
        progress.AddProgressBar(true);
      }
    }
    if (!patches.Flush() || !surveys.Flush()) return false;
    Batch removed(mDb,
                  {QStringLiteral("delete from 调查 where 图斑编号 in (%1)"),
                   QStringLiteral("delete from 图斑 where 编号 in (%1)"),
                   QStringLiteral("delete from 林户图斑 where 图斑编号 in (%1)")},
                  QStringLiteral("?"));
    for (const QString& id : mRows) {
      if (!carried.contains(id) && !removed.Add({id})) return false;
      progress.AddProgressBar(true);
    }
    return removed.Flush();
  }

 private:
  VBDbOper& mDb;
  LayerIds* mLayers[2];
  std::vector<QString> mRows;
  QSet<QString> mSurveys;
};

}  // namespace

bool SyncPatchIDs(mo::MapLayer* polygons, mo::MapLayer* lines) {
  if (!Roles::Require(Roles::Clerk())) return false;
  LayerIds polygonIds(polygons, QStringLiteral("面")), lineIds(lines, QStringLiteral("线"));
  for (const auto& [layer, name] : {std::pair{&polygonIds, QStringLiteral("林区")},
                                    std::pair{&lineIds, QStringLiteral("林带")}})
    if (!layer->Readable()) {
      Tell(QStringLiteral("图层[") + name + QStringLiteral("]无法读取,图斑编号未设置！"));
      return false;
    }
  // A short id is replaced by a new one, and the rows under it go: asked
  // first, naming how many.
  qsizetype replaced = 0;
  for (const LayerIds* layer : {&polygonIds, &lineIds})
    for (int fid : layer->Features())
      if (const QString id = layer->Id(fid); !id.isEmpty() && id.size() < kValidLength) ++replaced;
  if (!ReplacedValues::Accepted(replaced, QStringLiteral("图斑编号"))) return false;

  VBDbOper& db = myDbProject();
  if (!db.OpenDataBase(QString(), true)) return false;
  // Rows that no feature carries go with their surveys and household links:
  // asked first too, naming how many.
  {
    QSet<QString> carried;
    for (const LayerIds* layer : {&polygonIds, &lineIds})
      for (int fid : layer->Features()) carried.insert(layer->Id(fid));
    qsizetype gone = 0;
    QStringList columns;
    if (!db.ReadRows(QStringLiteral("select 编号 from 图斑"), {}, &columns, [&](const QVector<QVariant>& row) {
          if (!carried.contains(row[0].toString())) ++gone;
          return true;
        }))
      return false;
    if (gone > 0 &&
        vb::MsgBox(QStringLiteral("将删除[%1]个没有图形的图斑记录及其调查、林户图斑记录,是否继续？").arg(gone),
                   vb::vbYesNo | vb::vbQuestion | vb::vbChangesStored, QStringLiteral("选择")) != vb::vbYes)
      return false;
  }
  // The rows and both layers' ids as one unit of work on the project.
  ProjectUnit unit(db, ProjectUnit::DatabasePathOf(db));
  if (!unit.Begin()) {
    records::ShowError(true, unit.Error());
    return false;
  }
  Sync sync(db, polygonIds, lineIds);
  bool ok = sync.ReadRows();
  if (ok) {
    VBProgressBar progress;
    progress.SetProgressBar(1, false, sync.Steps(), QStringLiteral("正在设置..."));
    {
      mo::shp::StagedWrites staged(&unit);
      ok = sync.Run(progress) && lineIds.Write() && polygonIds.Write();
    }
    ok = ok && unit.Commit();
    progress.CloseProgressBar();
  }
  if (ok) return true;
  unit.Rollback();
  polygonIds.PutBack();
  lineIds.PutBack();
  Tell(QStringLiteral("设置图斑编号失败,未做任何修改！"));
  return false;
}

}  // namespace mFunction
