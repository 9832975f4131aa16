#pragma once
// A field of a map recordset (the current record of a layer's recordset). A
// default-constructed Field is "Nothing". Values of shapefile attributes keep
// their blanks; NUL characters may stand in them.

#include <QString>
#include <QVariant>
#include <memory>

namespace mo {

class Field {
 public:
  Field() = default;
  Field(const QString& name, const QVariant& value);

  bool IsNothing() const { return !mData; }
  QString Name() const;
  QVariant Value() const;
  void SetValue(const QVariant& v);

 private:
  struct Data {
    QString name;
    QVariant value;
  };
  std::shared_ptr<Data> mData;
};

}  // namespace mo
