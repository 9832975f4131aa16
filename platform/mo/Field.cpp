/*
 * Copies of a field share one state block, so a value set through one shows in the others, and
 * reads and writes go to a callback where one was given, otherwise to the stored value.
 */
#include "platform/mo/Field.h"

#include "platform/mo/MoRecordset.h"  // the shape metatype

namespace mo {

Field::Field(const QString& name, const QVariant& value)
    : mData(std::make_shared<Data>(Data{name, value, {}, {}})) {}

Field::Field(const QString& name, std::function<QVariant()> read)
    : mData(std::make_shared<Data>(Data{name, QVariant(), std::move(read), {}})) {}

Field::Field(const QString& name, std::function<QVariant()> read,
             std::function<void(const QVariant&)> write)
    : mData(std::make_shared<Data>(Data{name, QVariant(), std::move(read), std::move(write)})) {}

QString Field::Name() const { return mData ? mData->name : QString(); }

int Field::Type() const {
  if (!mData) return 0;
  if (mData->type != kShapeField) return mData->type;
  // The shape type follows the current value, so asking for it runs the read callback; a value
  // that is no Shape gives 0.
  const QVariant v = Value();
  return v.metaType() == QMetaType::fromType<Shape>() ? v.value<Shape>().ShapeType() : 0;
}

void Field::SetType(int type) {
  if (mData) mData->type = type;
}
QVariant Field::Value() const {
  if (!mData) return QVariant();
  return mData->read ? mData->read() : mData->value;
}
void Field::SetValue(const QVariant& v) {
  if (!mData) return;
  if (mData->write)
    mData->write(v);
  else
    mData->value = v;
}

}  // namespace mo
