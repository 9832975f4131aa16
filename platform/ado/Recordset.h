#pragma once
// A client-side recordset, as ADO's: all rows held in memory, an exact
// RecordCount, a current row moved by MoveFirst/MoveNext/…, Eof/Bof, and Fields by
// name or index. A default-constructed Recordset is "Nothing"; New() makes an
// empty, closed one whose fields are appended before Open (ADO's disconnected
// recordset). Copies share one recordset, as object references do.

#include <QString>
#include <QVariant>
#include <memory>

#include "platform/ado/Field.h"
#include "platform/ado/Types.h"

namespace ado {

namespace detail { struct RecordsetData; }

class Recordset {
 public:
  Recordset() = default;
  static Recordset New();

  bool IsNothing() const { return !mData; }

  // Adds a field; only while the recordset is closed.
  bool AppendField(const QString& name, int type, qint64 definedSize = 0, int attributes = 0);
  bool Open();
  void Close();
  int State() const;

  int FieldCount() const;
  // Nothing when there is no such field (names compared ignoring case).
  Field Fields(const QString& name) const;
  Field Fields(int index) const;

  qsizetype RecordCount() const;
  bool Eof() const;  // ADO EOF (the name is a C macro)
  bool Bof() const;  // ADO BOF
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrevious();
  // 1-based position of the current row, -1 at BOF/EOF or when empty.
  qsizetype AbsolutePosition() const;

  // Starts a new row (all fields NULL) that Update saves at the end.
  bool AddNew();
  // Saves the row being added; the new row becomes the current row.
  bool Update();
  // Deletes the current row; the recordset then stands on the next row.
  bool Delete();

 private:
  std::shared_ptr<detail::RecordsetData> mData;
};

}  // namespace ado
