#include "import/workbench/WorkbenchRecords.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "data/VBDbOper.h"
#include "editing/MoRepairLayer.h"
#include "foundation/VBApi.h"
#include "platform/mo/Expression.h"
#include "platform/mo/MoRecordset.h"

namespace workbench {

namespace {
constexpr int kDeleteBatch = 100;
constexpr int kListedNames = 20;
}  // namespace

bool OpenDatabase(WorkbenchRun& run, VBDbOper& db, const QString& folder) {
  const QString path = QDir(folder).filePath(QStringLiteral("Database1.mdb"));
  if (QFileInfo::exists(path) && db.OpenDataBaseAccess(path, QString(), false)) return true;
  run.failure = QStringLiteral("数据库连接失败！") + QDir::toNativeSeparators(path);
  return false;
}

bool ReadRows(WorkbenchRun& run, VBDbOper& db, const QString& sql, const QString& table,
              ado::Recordset& rs) {
  if (db.Query(sql, rs, false) && !rs.IsNothing()) return true;
  run.failure = QStringLiteral("无法读取表[") + table + QStringLiteral("]：") +
                db.Connection.LastError().Description;
  return false;
}

bool LayerFolder::Open(WorkbenchRun& run, const QString& folder) {
  mFolder = folder;
  QString path = folder;
  if (!folder.isEmpty() && QFileInfo(folder).isDir() && mShp.OpenDataBase(path, true)) return true;
  run.failure = QStringLiteral("无法打开文件夹：") + QDir::toNativeSeparators(folder);
  return false;
}

std::optional<mo::MapLayer> LayerFolder::Layer(WorkbenchRun& run, const QString& name, bool write) {
  std::optional<mo::MapLayer> layer = mShp.GetLayer(name);
  if (!layer || !layer->Valid()) {
    run.failure = QStringLiteral("图层[") + name + QStringLiteral("]不存在：") +
                  QDir::toNativeSeparators(mFolder);
    return std::nullopt;
  }
  if (write) {
    const std::shared_ptr<mo::Recordset> rs = layer->Records();
    if (!rs || !rs->Updatable()) {
      run.failure = QStringLiteral("图层[") + name + QStringLiteral("]不能编辑！");
      return std::nullopt;
    }
  }
  return layer;
}

bool LayerFolder::Open(WorkbenchRun& run, const QString& folder, std::initializer_list<Wanted> wanted,
                       std::vector<mo::MapLayer>& layers) {
  layers.clear();
  if (!Open(run, folder)) return false;
  for (const Wanted& w : wanted) {
    std::optional<mo::MapLayer> layer = Layer(run, w.name, w.write);
    if (!layer) return false;
    layers.push_back(*layer);
  }
  return true;
}

LayerRecords::LayerRecords(const mo::MapLayer& layer) : mLayer(layer) {
  const std::shared_ptr<mo::Recordset> rs = layer.Records();
  mStore = rs ? rs->Store() : nullptr;
}

int LayerRecords::Field(const QString& name) const { return mStore->TableDesc().IndexOf(name); }

QVariant LayerRecords::Value(int fid, const QString& field) const {
  const int i = Field(field);
  return i < 0 ? QVariant() : mStore->Value(fid, i);
}

QString LayerRecords::Text(int fid, const QString& field) const {
  const QVariant v = Value(fid, field);
  return v.isValid() && !v.isNull() ? v.toString().remove(QChar(0)).trimmed() : QString();
}

std::vector<int> LayerRecords::Unmatched(const std::vector<int>& fids) const {
  const int state = Field(QStringLiteral("State"));
  if (state < 0) return fids;
  std::vector<int> out;
  for (int fid : fids)
    if (mStore->Value(fid, state).toString().remove(QChar(0)).trimmed() != kMatched)
      out.push_back(fid);
  return out;
}

std::vector<int> LayerRecords::Unmatched() const { return Unmatched(mStore->LiveIds()); }

std::vector<int> LayerRecords::Equal(const QString& field, const QVariant& value) const {
  const int i = Field(field);
  if (i < 0 || !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty())
    return {};
  QVariant typed = value;
  if (mo::Expression::IsNumber(value)) typed = value.toDouble();
  return mStore->EqualTo(i, typed);
}

std::vector<int> LayerRecords::Near(const mo::Shape& shape, double distance) const {
  const std::shared_ptr<mo::Recordset> rs = mLayer.SearchByDistance(shape, distance, QString());
  if (!rs) return {};
  std::vector<int> ids = rs->Ids();
  std::sort(ids.begin(), ids.end());
  return ids;
}

void LayerRecords::Fail(const QString& error) {
  if (mFailed++ == 0) mFirstError = error;
}

bool LayerRecords::Add(const mo::Shape& shape,
                       const std::function<QVariant(const QString&)>& value) {
  const mo::TableDesc& t = mStore->TableDesc();
  QVariantList values;
  values.reserve(t.FieldCount());
  for (int i = 0; i < t.FieldCount(); ++i) {
    const QString name = t.FieldName(i);
    values.append(name.compare(QStringLiteral("featureid"), Qt::CaseInsensitive) == 0
                      ? QVariant()
                      : value(name));
  }
  QString error;
  if (mStore->Append(values, shape, &error) >= 0) return true;
  Fail(error);
  return false;
}

bool LayerRecords::Set(int fid, const std::vector<std::pair<QString, QVariant>>& changes) {
  const mo::TableDesc& t = mStore->TableDesc();
  QVariantList values;
  values.reserve(t.FieldCount());
  for (int i = 0; i < t.FieldCount(); ++i) values.append(mStore->Value(fid, i));
  for (const auto& [name, v] : changes) {
    const int i = Field(name);
    if (i >= 0) values[i] = v;
  }
  QString error;
  if (mStore->SetRecord(fid, values, mStore->ShapeOf(fid), &error)) return true;
  Fail(error);
  return false;
}

int LayerRecords::Delete(const std::vector<int>& fids, const std::function<void()>& step) {
  // Record numbers hold until the commit packs the file: take them out
  // from the last, and commit each batch once it is all out.
  std::vector<int> order(fids);
  std::sort(order.begin(), order.end(), std::greater<int>());
  int deleted = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (step) step();
    if (mStore->Remove(order[i])) ++deleted;
    if ((i + 1) % kDeleteBatch == 0 && !Commit()) return deleted;
  }
  Commit();
  return deleted;
}

bool LayerRecords::Commit() {
  if (!mStore->Dirty()) return true;
  QString error;
  if (mStore->Commit(&error)) return true;
  Fail(error);
  return false;
}

bool ReportWrites(WorkbenchRun& run, std::initializer_list<const LayerRecords*> layers) {
  int failed = 0;
  QString first;
  for (const LayerRecords* l : layers) {
    if (!l || l->Failed() == 0) continue;
    if (failed == 0) first = QStringLiteral("[") + l->Layer().Name() + QStringLiteral("]") + l->FirstError();
    failed += l->Failed();
  }
  if (failed == 0) return true;
  run.failure = QStringLiteral("有") + QString::number(failed) + QStringLiteral("条记录未能写入：") + first;
  return false;
}

bool ConfirmDeletion(const LayerRecords& layer, const std::vector<int>& fids,
                     const QString& idField) {
  QStringList names;
  for (int fid : fids) {
    if (names.size() == kListedNames) break;
    const QString id = layer.Text(fid, idField);
    names.append(id.isEmpty() ? QStringLiteral("featureid=") + QString::number(fid) : id);
  }
  return MoRepairLayer::ConfirmDeletion(layer.Layer().Name(), names,
                                        static_cast<qsizetype>(fids.size()));
}

void ClosingSound() {
  myVBApi().PlaySound(QStringLiteral("C:\\WINDOWS\\Media\\Windows XP 启动.wav"));
}

}  // namespace workbench
