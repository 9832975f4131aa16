/*
 * Reads and edits a layer's features by feature id on behalf of the passes. OpenLayers comes first
 * and connects the folder; a LayerRecords built on one of its layers then works on that layer's
 * feature store. Add and Set change the store and leave Save to the caller, whereas Delete saves
 * by itself. A record the store refuses becomes a note and a false return, and the pass goes on; a
 * Save that cannot write fails the pass.
 */
#include "import/workbench/WorkbenchRecords.h"

#include <algorithm>

#include "editing/MoRepairLayer.h"
#include "platform/mo/Expression.h"
#include "platform/mo/MoRecordset.h"

namespace workbench {

namespace {
constexpr int kDeleteBatch = 100;
constexpr int kListedNames = 20;
}  // namespace

bool OpenLayers(Pass& pass, const QString& folder, std::initializer_list<WantedLayer> wanted,
                std::vector<mo::MapLayer>& layers) {
  layers.clear();
  if (!pass.ConnectFolder(folder)) return false;
  for (const WantedLayer& w : wanted) {
    std::optional<mo::MapLayer> layer = pass.Layer(w.name);
    // The recordset is dropped at once: the call serves to stop the pass before any work when the
    // layer cannot be written.
    if (!layer || (w.write && !pass.WritableRecords(*layer))) return false;
    layers.push_back(*layer);
  }
  return true;
}

LayerRecords::LayerRecords(Pass& pass, const mo::MapLayer& layer) : mPass(pass), mLayer(layer) {
  const std::shared_ptr<mo::Recordset> rs = layer.Records();
  // The other methods use mStore directly, so they need a layer whose Records() gave a recordset.
  mStore = rs ? rs->Store() : nullptr;
}

int LayerRecords::Field(const QString& name) const { return mStore->TableDesc().IndexOf(name); }

QVariant LayerRecords::Value(int fid, const QString& field) const {
  const int i = Field(field);
  return i < 0 ? QVariant() : mStore->Value(fid, i);
}

QString LayerRecords::Text(int fid, const QString& field) const {
  const QVariant v = Value(fid, field);
  // NULs go before the trim because trimmed() does not treat them as blanks: "A", blank, NUL would
  // otherwise keep its blank.
  return v.isValid() && !v.isNull() ? v.toString().remove(QChar(0)).trimmed() : QString();
}

std::vector<int> LayerRecords::Unmatched(const std::vector<int>& fids) const {
  const int state = Field(QStringLiteral("State"));
  if (state < 0) return fids;
  std::vector<int> out;
  for (int fid : fids)
    if (mStore->Value(fid, state).toString().remove(QChar(0)).trimmed() != kMatched) out.push_back(fid);
  return out;
}

std::vector<int> LayerRecords::Unmatched() const { return Unmatched(mStore->LiveIds()); }

std::vector<int> LayerRecords::Equal(const QString& field, const QVariant& value) const {
  const int i = Field(field);
  // Without this test a blank key could match records whose field is blank too.
  if (i < 0 || !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty()) return {};
  return mStore->EqualTo(i, mo::Expression::IsNumber(value) ? QVariant(value.toDouble()) : value);
}

std::vector<int> LayerRecords::Near(const mo::Shape& shape, double distance) const {
  const std::shared_ptr<mo::Recordset> rs = mLayer.SearchByDistance(shape, distance, QString());
  if (!rs) return {};
  std::vector<int> ids = rs->Ids();
  std::sort(ids.begin(), ids.end());
  return ids;
}

void LayerRecords::Refused(const QString& what, const QString& why) {
  mPass.Note(QStringLiteral("图层“%1”%2：%3").arg(mLayer.Name(), what, why));
}

bool LayerRecords::Add(const mo::Shape& shape, const std::function<QVariant(const QString&)>& value) {
  const mo::TableDesc& t = mStore->TableDesc();
  QVariantList values;
  values.reserve(t.FieldCount());
  for (int i = 0; i < t.FieldCount(); ++i)
    values.append(SameName(t.FieldName(i), QStringLiteral("featureid")) ? QVariant() : value(t.FieldName(i)));
  QString error;
  // Append signals refusal by a negative result.
  if (mStore->Append(values, shape, &error) >= 0) return true;
  Refused(QStringLiteral("的新要素"), error);
  return false;
}

bool LayerRecords::Set(int fid, const std::vector<std::pair<QString, QVariant>>& changes) {
  const mo::TableDesc& t = mStore->TableDesc();
  QVariantList values;
  values.reserve(t.FieldCount());
  // SetRecord takes a full row, so the current values and shape are read first and the changes
  // laid over them. A name the layer lacks is skipped without a note.
  for (int i = 0; i < t.FieldCount(); ++i) values.append(mStore->Value(fid, i));
  for (const auto& [name, v] : changes)
    if (const int i = Field(name); i >= 0) values[i] = v;
  QString error;
  if (mStore->SetRecord(fid, values, mStore->ShapeOf(fid), &error)) return true;
  Refused(QStringLiteral("的要素%1").arg(fid), error);
  return false;
}

void LayerRecords::Delete(const std::vector<int>& fids, const std::function<void()>& step) {
  // A write packs the file and renumbers the records after those deleted:
  // taken from the last, the numbers still to come stay valid.
  std::vector<int> order(fids);
  std::sort(order.begin(), order.end(), std::greater<int>());
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (step) step();
    mStore->Remove(order[i]);
    // With 250 ids the files are written after 100 and 200, and the closing Save writes the last
    // 50. A failed write ends the loop, leaving the remaining records undeleted.
    if ((i + 1) % kDeleteBatch == 0 && !Save()) return;
  }
  Save();
}

bool LayerRecords::Save() {
  QString error;
  // With nothing changed this succeeds without a write, so a further call after a full batch costs
  // nothing.
  if (!mStore->Dirty() || mStore->Commit(&error)) return true;
  return mPass.Fail(QStringLiteral("图层“%1”的修改没能写入文件：%2").arg(mLayer.Name(), error));
}

bool ConfirmDeletion(const LayerRecords& layer, const std::vector<int>& fids, const QString& idField) {
  QStringList names;
  for (int fid : fids) {
    // At most 20 names are listed, but the full count is passed along: 35 ids give 20 names and
    // the number 35.
    if (names.size() == kListedNames) break;
    const QString id = layer.Text(fid, idField);
    names.append(id.isEmpty() ? QStringLiteral("featureid=") + QString::number(fid) : id);
  }
  return MoRepairLayer::ConfirmDeletion(layer.Layer().Name(), names, static_cast<qsizetype>(fids.size()));
}

}  // namespace workbench
