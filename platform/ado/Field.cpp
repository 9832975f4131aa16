#include "platform/ado/Field.h"

#include "platform/ado/RecordsetData.h"

namespace ado {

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
  const QVector<QVariant>* row = mData ? mData->CurrentRow() : nullptr;
  if (ok) *ok = row != nullptr;
  return row ? row->at(mIndex) : QVariant();
}

bool Field::SetValue(const QVariant& v) {
  QVector<QVariant>* row = mData ? mData->CurrentRow() : nullptr;
  if (!row) return false;
  (*row)[mIndex] = v;
  return true;
}

}  // namespace ado
