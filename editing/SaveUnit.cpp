/*
 * Applies record edits to a layer's store at once, keeps an undo entry for each, and ends with
 * layer and register either both written or both put back. Change, Add and Remove push their
 * entries onto one list; Finish commits the store while the project unit stages its files, then
 * commits the database. A failure told through Failed or Refused ends in Undo, as does destroying
 * an unfinished unit. Once a call has returned false, the caller should make no further edits
 * through the unit.
 */
#include "editing/SaveUnit.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>

#include "data/VBDbOper.h"
#include "editing/ExactEditCheck.h"
#include "editing/ExactEditSave.h"
#include "foundation/FailureText.h"
#include "foundation/VBApi.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/FileStager.h"
#include "platform/vb/Interaction.h"

namespace {
const QString kIdField = QStringLiteral("图斑编号");

// Takes the files of a write that is never put in place: they go to a
// folder of their own, removed with it, and the layer's files stay as they
// are.
class Discarded final : public mo::shp::FileStager {
 public:
  QString PreparedPathFor(const QString& target) override {
    return mDir.isValid() ? mDir.filePath(QFileInfo(target).fileName()) : QString();
  }
  void Replace(const QString&, const QString&) override {}
  void Remove(const QString&) override {}
  void WhenPlaced(std::function<void()>) override {}

 private:
  QTemporaryDir mDir;
};
}  // namespace

// The generation is taken before the first edit, because Now translates record numbers from that
// point on.
SaveUnit::SaveUnit(std::shared_ptr<mo::FeatureStore> store, bool withRegister)
    : mStore(std::move(store)), mGeneration(mStore->Generation()), mWasClean(!mStore->Dirty()) {
  if (withRegister) mUnit.emplace(myDbProject(), ProjectUnit::DatabasePathOf(myDbProject()));
}

SaveUnit::~SaveUnit() {
  if (!mDone) Undo();
}

bool SaveUnit::Begin() {
  if (!mUnit) return Failed(QStringLiteral("没有打开的工程数据库"));
  if (!mUnit->Begin()) return Failed(mUnit->Error());
  return true;
}

bool SaveUnit::Run(const QString& sql, const QVariantList& params) {
  // A failed statement only returns false here; transaction and record edits are put back when the
  // unit is destroyed.
  return Begin() && myDbProject().Query(sql, params, true);
}

QVariantList SaveUnit::Values(int fid, const QList<QPair<QString, QVariant>>& changes) const {
  const mo::TableDesc& t = mStore->TableDesc();
  QVariantList values;
  for (int i = 0; i < t.FieldCount(); ++i)
    values.append(fid < 0 ? QVariant() : mStore->Value(fid, i));
  for (const auto& [name, value] : changes) {
    const int i = t.IndexOf(name);
    if (i >= 0) values[i] = value;
  }
  return values;
}

bool SaveUnit::Stored(const mo::Shape& shape, mo::Shape* out) {
  const QString fault = ShapeWriteFault(shape, mStore->ShapeType());
  if (!fault.isEmpty()) return Refused(fault);
  const mo::Polygon* polygon = shape.AsPolygon();
  *out = polygon ? mo::Shape(OrientedPolygon(*polygon)) : shape;
  return true;
}

bool SaveUnit::Change(int fid, const QVariantList& values, const mo::Shape& shape) {
  mo::Shape stored;
  if (!Stored(shape, &stored)) return false;
  // The old state is read before SetRecord overwrites it, and listed only after success, so Undo
  // meets no edit that did not happen.
  Op op{Op::Changed, fid, Values(fid, {}), mStore->ShapeOf(fid)};
  QString why;
  if (!mStore->SetRecord(fid, values, stored, &why)) return Failed(why);
  mOps.push_back(std::move(op));
  return true;
}

int SaveUnit::Add(const QVariantList& values, const mo::Shape& shape) {
  mo::Shape stored;
  if (!Stored(shape, &stored)) return -1;
  QString why;
  const int fid = mStore->Append(values, stored, &why);
  if (fid < 0) {
    Failed(why);
    return -1;
  }
  mOps.push_back(Op{Op::Added, fid, {}, {}});
  return fid;
}

bool SaveUnit::Remove(int fid) {
  Op op{Op::Removed, fid, Values(fid, {}), mStore->ShapeOf(fid)};
  // A record still live after a failed removal means the layer refused the edit; otherwise there
  // was no such record.
  if (!mStore->Remove(fid))
    return Failed(mStore->Live(fid) ? QStringLiteral("图层不可编辑") : QStringLiteral("记录不存在"));
  mOps.push_back(std::move(op));
  return true;
}

bool SaveUnit::Finish() {
  QString why;
  if (!mUnit) {
    mWritten = mStore->Commit(&why);
    if (!mWritten) return Failed(why);
    mDone = true;
    return true;
  }
  // Begun even when no statement ran, since the project unit also stages the layer's files.
  if (!mUnit->Begin()) return Failed(mUnit->Error());
  {
    mo::shp::StagedWrites staged(&*mUnit);
    // Undo needs this flag if the database commit then fails: the store is written by then and its
    // records may have new numbers.
    mWritten = mStore->Commit(&why);
  }
  if (!mWritten) return Failed(why);
  if (!mUnit->Commit()) return Failed(mUnit->Error());
  mDone = true;
  return true;
}

int SaveUnit::Now(int fid) const { return mStore->MapId(fid, mGeneration); }

bool SaveUnit::Failed(const QString& why) {
  if (!mDone) {
    vb::MsgBox(FailureText(QStringLiteral("保存"), why), vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
    Undo();
  }
  return false;
}

bool SaveUnit::Refused(const QString& fault) {
  if (!mDone) {
    vb::MsgBox(fault, vb::vbOKOnly | vb::vbExclamation, QStringLiteral("提示"));
    Undo();
  }
  return false;
}

void SaveUnit::Undo() {
  mDone = true;
  // Without the register a failed write leaves the old files in place.
  const bool written = mWritten && mUnit;
  // Newest first, so a record changed from A to B to C goes back to B and then to A.
  for (auto op = mOps.rbegin(); op != mOps.rend(); ++op) {
    const int fid = written ? Now(op->fid) : op->fid;
    switch (op->kind) {
      case Op::Changed:
        if (fid >= 0) mStore->SetRecord(fid, op->values, op->shape);
        break;
      case Op::Added:
        if (fid >= 0) mStore->Remove(fid);
        break;
      case Op::Removed:
        if (written)
          mStore->Append(op->values, op->shape);
        else
          mStore->Restore(op->fid);
        break;
    }
  }
  mOps.clear();
  if (mUnit) mUnit->Rollback();
  // The store holds the records as they were, which its files on disk still
  // hold (a failed write, or prepared files never put in place): it is told
  // so by a write that goes nowhere. A write in place would put this
  // process's picture of the layer over whatever the files hold now. Edits
  // it had before the unit stay edits.
  if (mWasClean && mStore->Dirty()) {
    Discarded nowhere;
    mo::shp::StagedWrites staged(&nowhere);
    mStore->Commit();
  }
}

QString PatchIdOf(const mo::FeatureStore& store, int fid) {
  const int i = store.TableDesc().IndexOf(kIdField);
  // NUL characters go before trimming, so an id padded with them equals the plain one.
  return i < 0 ? QString() : store.Value(fid, i).toString().remove(QChar(0)).trimmed();
}

bool KeepsPatches(const mo::FeatureStore& store) {
  if (store.TableDesc().IndexOf(kIdField) < 0) return false;
  // The project's layers lie in its folder, beside its database.
  const QString database = ProjectUnit::DatabasePathOf(myDbProject());
  if (database.isEmpty() || store.Path().isEmpty()) return false;
  // The closing slash keeps out folders that merely begin alike: with the database in /p/a, the
  // layer /p/a/x.shp belongs to the project and /p/ab/x.shp does not.
  const QString folder = QFileInfo(database).absolutePath() + QLatin1Char('/');
  return QFileInfo(store.Path()).absoluteFilePath().startsWith(folder);
}

double PatchAreaMu(const mo::Polygon& polygon) {
  // One 亩 is 2000/3 square metres, so 10000 square metres give 15. Orienting the rings first makes
  // holes count against the outer rings, and abs drops the sign that the turning sense gives.
  return std::abs(OrientedPolygon(polygon).Area()) * 3 / 2000;
}

QString NewPatchId(const mo::FeatureStore& store) {
  const QString id = myVBApi().SoleID();
  const mo::TableDesc& t = store.TableDesc();
  // The same cut id must go into the register, or the record and its rows would not match.
  const int width = t.FieldLength(t.IndexOf(kIdField));
  return width > 0 ? id.left(width) : id;
}

bool AreaRows(SaveUnit& unit, const QString& patchId, double area) {
  if (patchId.isEmpty()) return true;
  return unit.Run(QStringLiteral("update 图斑 set 面积 = ? where 编号 = ?"), {area, patchId});
}
