#pragma once
// A field of a recordset, as ADO's Field object: its value is the value in the
// recordset's current row, so it follows the recordset as it moves. A
// default-constructed Field is "Nothing".

#include <QByteArray>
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
  // Sets the value in the current row; false when there is none. The
  // recordset's Update writes it back.
  bool SetValue(const QVariant& v);

  // Binary data in pieces, as ADO: the first AppendChunk to the field in the
  // current row replaces its value, later ones append. False when there is
  // no current row.
  bool AppendChunk(const QByteArray& data);
  // The next `length` bytes of the value (all of a text's UTF-8 bytes for a
  // text), reading on from where the last GetChunk of this row stopped; empty
  // at the end and for NULL.
  QByteArray GetChunk(qint64 length) const;

 private:
  friend class Recordset;
  Field(std::shared_ptr<detail::RecordsetData> data, int index)
      : mData(std::move(data)), mIndex(index) {}

  std::shared_ptr<detail::RecordsetData> mData;
  int mIndex = -1;
};

}  // namespace ado
