#include "platform/mo/Field.h"

namespace mo {

Field::Field(const QString& name, const QVariant& value)
    : mData(std::make_shared<Data>(Data{name, value})) {}

QString Field::Name() const { return mData ? mData->name : QString(); }
QVariant Field::Value() const { return mData ? mData->value : QVariant(); }
void Field::SetValue(const QVariant& v) {
  if (mData) mData->value = v;
}

}  // namespace mo
