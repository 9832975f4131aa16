/*
 * Reads and writes one column of a recordset's current row through data shared with the recordset;
 * the object itself holds only that pointer and the column's index. Writes pass through BeginEdit,
 * which keeps a copy of the row and sizes the flags, and then mark the column as changed. The
 * reading position of GetChunk lies in the shared data too, so two Field objects on one column
 * continue each other's reading. Without data, reads give empty results and writes return false.
 */
#include "platform/ado/Field.h"

#include "platform/ado/RecordsetData.h"

namespace ado {

namespace {

// Starts the edit of the current row on its first assignment: remembers the
// row for CancelUpdate and sizes the edit flags.
QVector<QVariant>* BeginEdit(detail::RecordsetData& d) {
  QVector<QVariant>* row = d.CurrentRow();
  if (!row) return nullptr;
  if (d.changed.size() != d.fields.size()) d.ResetEdit();
  // A second assignment finds editing set and leaves the copy alone, so original still holds the
  // row as it was before the first one.
  if (!d.editing && !d.adding) {
    d.original = *row;
    d.editing = true;
  }
  return row;
}

QByteArray BytesOf(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return {};
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  return v.toString().toUtf8();
}

}  // namespace

QString Field::Name() const { return mData ? mData->fields[mIndex].name : QString(); }
int Field::Type() const { return mData ? mData->fields[mIndex].type : 0; }
qint64 Field::DefinedSize() const { return mData ? mData->fields[mIndex].definedSize : 0; }
int Field::Attributes() const { return mData ? mData->fields[mIndex].attributes : 0; }

qint64 Field::ActualSize() const {
  QVariant v = Value();
  if (!v.isValid() || v.isNull()) return 0;
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().size();
  return v.toString().size();
}

QVariant Field::Value(bool* ok) const {
  QVariant v;
  const bool on = mData && mData->CurrentValue(mIndex, &v);
  if (ok) *ok = on;
  return v;
}

bool Field::SetValue(const QVariant& v) {
  QVector<QVariant>* row = mData ? BeginEdit(*mData) : nullptr;
  if (!row) return false;
  (*row)[mIndex] = v;
  mData->changed[mIndex] = true;
  return true;
}

bool Field::AppendChunk(const QByteArray& data) {
  QVector<QVariant>* row = mData ? BeginEdit(*mData) : nullptr;
  if (!row) return false;
  QVariant& cell = (*row)[mIndex];
  if (!mData->chunked[mIndex]) {
    cell = data;
    mData->chunked[mIndex] = true;
  } else {
    QByteArray bytes = cell.toByteArray();
    cell = QVariant();  // drop the variant's copy so the append does not detach
    bytes.append(data);
    cell = std::move(bytes);
  }
  mData->changed[mIndex] = true;
  return true;
}

QByteArray Field::GetChunk(qint64 length) const {
  if (!mData || length <= 0) return {};
  QVariant v;
  if (!mData->CurrentValue(mIndex, &v)) return {};
  if (mData->chunkOffset.size() != mData->fields.size()) mData->ResetEdit();
  const QByteArray bytes = BytesOf(v);
  // With a value of 10 bytes and a length of 4, successive calls return 4, 4 and 2 bytes, then
  // nothing.
  qint64& offset = mData->chunkOffset[mIndex];
  if (offset >= bytes.size()) return {};
  QByteArray piece = bytes.mid(offset, length);
  offset += piece.size();
  return piece;
}

}  // namespace ado
