#pragma once
// A field of a recordset, as ADO's Field object: its value is the value in the
// recordset's current row, so it follows the recordset as it moves. A
// default-constructed Field is "Nothing".

#include <QString>
#include <QVariant>
#include <memory>

namespace ado {

namespace detail { struct RecordsetData; }

class Field {
 public:
  Field() = default;

  bool IsNothing() const { return !mData; }
  QString Name() const;
  int Type() const;
  qint64 DefinedSize() const;
  int Attributes() const;
  // Length of the current value: characters of a text, bytes of a binary,
  // 0 for NULL.
  qint64 ActualSize() const;

  // The value in the current row; NULL (invalid QVariant) with *ok false when
  // the field is Nothing or the recordset stands at BOF or EOF.
  QVariant Value(bool* ok = nullptr) const;
  // Sets the value in the current row; false when there is none.
  bool SetValue(const QVariant& v);

 private:
  friend class Recordset;
  Field(std::shared_ptr<detail::RecordsetData> data, int index)
      : mData(std::move(data)), mIndex(index) {}

  std::shared_ptr<detail::RecordsetData> mData;
  int mIndex = -1;
};

}  // namespace ado
