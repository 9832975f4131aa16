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
class Connection;

class Recordset {
 public:
  Recordset() = default;
  static Recordset New();

  bool IsNothing() const { return !mData; }

  // Adds a field; only while the recordset is closed.
  bool AppendField(const QString& name, int type, qint64 definedSize = 0, int attributes = 0);
  bool Open();
  // Opens the rows of `source` (a statement, as Connection::OpenRecordset) on
  // `connection`; false with LastError() set on failure.
  bool Open(const QString& source, Connection connection);
  void Close();
  int State() const;

  int FieldCount() const;
  // Nothing when there is no such field (names compared ignoring case).
  Field Fields(const QString& name) const;
  Field Fields(int index) const;
  // The index of field `name` (-1: none), and the name and type of field
  // `index` ("" and 0: none), without a Field object: for code that looks at
  // the fields for every row.
  int FieldIndex(const QString& name) const;
  const QString& FieldName(int index) const;
  int FieldType(int index) const;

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
  // Saves the row being added (the new row becomes the current row), or the
  // fields assigned in the current row. A recordset whose rows came from one
  // table writes the row there by its key; false (LastError()) when that
  // fails, the row staying in edit.
  bool Update();
  // Drops the row being added or restores the assigned fields.
  void CancelUpdate();
  // Deletes the current row (in the table too when the rows came from one);
  // the recordset then stands on the next row.
  bool Delete();
  // Whether AddNew/Update/Delete reach a table (false for a disconnected
  // recordset or rows of a join or an expression).
  bool WritesBack() const;

  // The error of the last failed write (Number 0 after a success).
  Error LastError() const;

 private:
  friend class Connection;
  explicit Recordset(std::shared_ptr<detail::RecordsetData> data) : mData(std::move(data)) {}
  // Saves an assigned row before the recordset moves off it, as ADO does.
  void LeaveRow();

  std::shared_ptr<detail::RecordsetData> mData;
};

}  // namespace ado
