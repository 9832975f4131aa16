#pragma once
// Table descriptions for test layers, written as a list of fields.

#include <QString>
#include <initializer_list>

#include "platform/mo/TableDesc.h"

struct FieldSpec {
  const char* name;
  int type;
  int length = 0;     // texts; numbers: the precision
  int scale = 0;      // numbers with decimals
};

inline mo::TableDesc TableOf(std::initializer_list<FieldSpec> fields) {
  mo::TableDesc t;
  t.SetFieldCount(int(fields.size()));
  int i = 0;
  for (const FieldSpec& f : fields) {
    t.SetFieldName(i, QString::fromUtf8(f.name));
    t.SetFieldType(i, f.type);
    if (f.type == mo::moString) t.SetFieldLength(i, f.length);
    if (f.type == mo::moLong || f.type == mo::moDouble) t.SetFieldPrecision(i, f.length);
    if (f.scale) t.SetFieldScale(i, f.scale);
    ++i;
  }
  return t;
}
