/*
 * Keeps an indexed list of field descriptions whose getters and setters all reach their entry
 * through the bounds check in At, so a bad index never touches the list.
 */
#include "platform/mo/TableDesc.h"

namespace mo {

// A negative count empties the list; shrinking drops the last fields, and resizing may invalidate
// pointers obtained from At.
void TableDesc::SetFieldCount(int count) { mFields.resize(count > 0 ? count : 0); }

const TableDesc::FieldDesc* TableDesc::At(int index) const {
  return index >= 0 && index < FieldCount() ? &mFields[index] : nullptr;
}
TableDesc::FieldDesc* TableDesc::At(int index) {
  return index >= 0 && index < FieldCount() ? &mFields[index] : nullptr;
}

// Out of range reads as an empty name or 0, which a caller can't tell from a stored one.
QString TableDesc::FieldName(int i) const { return At(i) ? At(i)->name : QString(); }
int TableDesc::FieldType(int i) const { return At(i) ? At(i)->type : 0; }
int TableDesc::FieldLength(int i) const { return At(i) ? At(i)->length : 0; }
int TableDesc::FieldPrecision(int i) const { return At(i) ? At(i)->precision : 0; }
int TableDesc::FieldScale(int i) const { return At(i) ? At(i)->scale : 0; }

// Setters ignore a bad index and never grow the list, so SetFieldCount must come first.
void TableDesc::SetFieldName(int i, const QString& v) {
  if (auto f = At(i)) f->name = v;
}
void TableDesc::SetFieldType(int i, int v) {
  if (auto f = At(i)) f->type = v;
}
void TableDesc::SetFieldLength(int i, int v) {
  if (auto f = At(i)) f->length = v;
}
void TableDesc::SetFieldPrecision(int i, int v) {
  if (auto f = At(i)) f->precision = v;
}
void TableDesc::SetFieldScale(int i, int v) {
  if (auto f = At(i)) f->scale = v;
}

// The first match wins: with "Id" at 0 and "ID" at 2, "id" gives 0. The -1 for no match is an
// index At rejects.
int TableDesc::IndexOf(const QString& name) const {
  for (int i = 0; i < FieldCount(); ++i)
    if (mFields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace mo
