#pragma once
// A field of a map recordset (the current record of a layer's recordset). A
// default-constructed Field is "Nothing". Values of shapefile attributes keep
// their blanks; NUL characters may stand in them.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace mo {

class Field {
 public:
  Field() = default;
  Field(const QString& name, const QVariant& value);
  // A field whose Value is read through `read` each time (a recordset's
  // field, following its current record).
  Field(const QString& name, std::function<QVariant()> read);
  // A field that also writes through `write` (a field of a recordset being
  // edited; the recordset decides what a value changes).
  Field(const QString& name, std::function<QVariant()> read,
        std::function<void(const QVariant&)> write);

  bool IsNothing() const { return !mData; }
  QString Name() const;
  // The field type code (3 long, 5 double, 7 date, 8 string, 11 Boolean);
  // for the field "shape" the shape type of the current value (21, 22, 23,
  // 0 for none). 0 for Nothing or a field made without a type.
  int Type() const;
  // The field's type code, or kShapeField for a field holding shapes.
  static constexpr int kShapeField = -1;
  void SetType(int type);
  QVariant Value() const;
  void SetValue(const QVariant& v);

 private:
  struct Data {
    QString name;
    QVariant value;
    std::function<QVariant()> read;
    std::function<void(const QVariant&)> write;
    int type = 0;
  };
  std::shared_ptr<Data> mData;
};

}  // namespace mo
