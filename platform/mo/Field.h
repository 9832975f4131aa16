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
  QVariant Value() const;
  void SetValue(const QVariant& v);

 private:
  struct Data {
    QString name;
    QVariant value;
    std::function<QVariant()> read;
    std::function<void(const QVariant&)> write;
  };
  std::shared_ptr<Data> mData;
};

}  // namespace mo
