#include "platform/ado/Recordset.h"

#include "platform/ado/RecordsetData.h"

namespace ado {

Recordset Recordset::New() {
  Recordset r;
  r.mData = std::make_shared<detail::RecordsetData>();
  return r;
}

bool Recordset::AppendField(const QString& name, int type, qint64 definedSize, int attributes) {
  if (!mData || mData->open || name.isEmpty() || mData->IndexOf(name) >= 0) return false;
  mData->fields.push_back({name, type, definedSize, attributes});
  return true;
}

bool Recordset::Open() {
  if (!mData) return false;
  mData->open = true;
  mData->position = 0;
  return true;
}

void Recordset::Close() {
  if (!mData) return;
  mData->open = false;
  mData->adding = false;
  mData->rows.clear();
  mData->position = -1;
}

int Recordset::State() const { return mData && mData->open ? adStateOpen : adStateClosed; }

int Recordset::FieldCount() const { return mData ? int(mData->fields.size()) : 0; }

Field Recordset::Fields(const QString& name) const {
  int i = mData ? mData->IndexOf(name) : -1;
  return i < 0 ? Field() : Field(mData, i);
}

Field Recordset::Fields(int index) const {
  if (!mData || index < 0 || index >= mData->fields.size()) return Field();
  return Field(mData, index);
}

qsizetype Recordset::RecordCount() const { return mData && mData->open ? mData->rows.size() : -1; }

bool Recordset::Eof() const {
  return !mData || !mData->open || (!mData->adding && mData->position >= mData->rows.size());
}

bool Recordset::Bof() const {
  return !mData || !mData->open || (!mData->adding && (mData->position < 0 || mData->rows.isEmpty()));
}

void Recordset::MoveFirst() {
  if (mData && mData->open) { mData->adding = false; mData->position = 0; }
}

void Recordset::MoveLast() {
  if (mData && mData->open) {
    mData->adding = false;
    mData->position = mData->rows.isEmpty() ? 0 : mData->rows.size() - 1;
  }
}

void Recordset::MoveNext() {
  if (mData && mData->open && mData->position < mData->rows.size()) {
    mData->adding = false;
    ++mData->position;
  }
}

void Recordset::MovePrevious() {
  if (mData && mData->open && mData->position >= 0) {
    mData->adding = false;
    --mData->position;
  }
}

qsizetype Recordset::AbsolutePosition() const {
  if (!mData || !mData->open || mData->adding) return -1;
  return (mData->position >= 0 && mData->position < mData->rows.size()) ? mData->position + 1 : -1;
}

bool Recordset::AddNew() {
  if (!mData || !mData->open) return false;
  mData->adding = true;
  mData->pending = QVector<QVariant>(mData->fields.size());
  return true;
}

bool Recordset::Update() {
  if (!mData || !mData->open) return false;
  if (mData->adding) {
    mData->rows.push_back(mData->pending);
    mData->pending.clear();
    mData->adding = false;
    mData->position = mData->rows.size() - 1;
  }
  return true;
}

bool Recordset::Delete() {
  if (!mData || !mData->open || mData->adding) return false;
  if (mData->position < 0 || mData->position >= mData->rows.size()) return false;
  mData->rows.removeAt(mData->position);
  return true;
}

}  // namespace ado
