#pragma once
// The description of a recordset's fields (the attributes; "shape" and
// "featureid" are not among them). Field types use the map control's codes.

#include <QString>
#include <vector>

namespace mo {

enum FieldTypeCode {
  moLong = 3,
  moDouble = 5,
  moDate = 7,
  moString = 8,
  moBoolean = 11,
};

class TableDesc {
 public:
  int FieldCount() const { return static_cast<int>(mFields.size()); }
  // Grows or shrinks the field list; new fields are strings of no length.
  void SetFieldCount(int count);

  // Out-of-range indexes read "" / 0 and are ignored by the setters.
  QString FieldName(int index) const;
  int FieldType(int index) const;
  int FieldLength(int index) const;
  int FieldPrecision(int index) const;
  int FieldScale(int index) const;
  void SetFieldName(int index, const QString& name);
  void SetFieldType(int index, int type);
  void SetFieldLength(int index, int length);
  void SetFieldPrecision(int index, int precision);
  void SetFieldScale(int index, int scale);

  // The index of the field, names compared without regard to case; -1 when absent.
  int IndexOf(const QString& name) const;

 private:
  struct FieldDesc {
    QString name;
    int type = moString;
    int length = 0;
    int precision = 0;
    int scale = 0;
  };
  const FieldDesc* At(int index) const;
  FieldDesc* At(int index);
  std::vector<FieldDesc> mFields;
};

}  // namespace mo
