/*
 * Implements a cursor over rows held in memory, with editing of the current row and optional
 * write-back to a source table. Copies of a Recordset share one RecordsetData, so a move or edit
 * through one is seen by the others. AddNew collects a row in `pending`, while changes to an
 * existing row are made in place with the old values kept in `original`. Update passes the flagged
 * fields to `source` when there is one, and CancelUpdate undoes them. The Move methods and AddNew
 * first settle unfinished edits through LeaveRow.
 */
#include "platform/ado/Recordset.h"

#include "platform/ado/Connection.h"
#include "platform/ado/RecordsetData.h"

namespace ado {

namespace {

Error NoRowError() {
  return {qint32(0x800A0BCD),
          QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                         "Requested operation requires a current record."),
          QStringLiteral("ADODB.Recordset")};
}

}  // namespace

Recordset Recordset::New() {
  Recordset r;
  r.mData = std::make_shared<detail::RecordsetData>();
  return r;
}

bool Recordset::AppendField(const QString& name, int type, qint64 definedSize, int attributes) {
  if (!mData || mData->open || name.isEmpty() || mData->IndexOf(name) >= 0) return false;
  mData->fields.push_back({name, type, definedSize, attributes});
  return true;
}

// Position 0 is the first row, or with no rows already the end, so Eof and Bof are then both true.
// ResetEdit sizes the per-field flags to the fields appended so far.
bool Recordset::Open() {
  if (!mData) return false;
  mData->open = true;
  mData->position = 0;
  mData->ResetEdit();
  return true;
}

bool Recordset::Open(const QString& source, Connection connection) {
  // The rows go into this recordset object itself, so that every reference
  // to it sees them (as a recordset variable passed to Open does in ADO).
  if (!mData) mData = std::make_shared<detail::RecordsetData>();
  Recordset fresh;
  const bool ok = connection.OpenRecordset(source, &fresh);
  *mData = std::move(*fresh.mData);
  // Set after the move, which replaces the whole shared state, including lastError.
  if (!ok) mData->lastError = connection.LastError();
  return ok;
}

// Unsaved edits are dropped, not written. The field definitions stay.
void Recordset::Close() {
  if (!mData) return;
  mData->open = false;
  mData->adding = false;
  mData->rows.clear();
  mData->position = -1;
  mData->ResetEdit();
}

int Recordset::State() const { return mData && mData->open ? adStateOpen : adStateClosed; }

int Recordset::FieldCount() const { return mData ? int(mData->fields.size()) : 0; }

Field Recordset::Fields(const QString& name) const {
  int i = mData ? mData->IndexOf(name) : -1;
  return i < 0 ? Field() : Field(mData, i);
}

int Recordset::FieldIndex(const QString& name) const { return mData ? mData->IndexOf(name) : -1; }

// Returns a reference, so a missing field needs the static empty string to refer to.
const QString& Recordset::FieldName(int index) const {
  static const QString none;
  return mData && index >= 0 && index < mData->fields.size() ? mData->fields.at(index).name : none;
}

int Recordset::FieldType(int index) const {
  return mData && index >= 0 && index < mData->fields.size() ? mData->fields.at(index).type : 0;
}

Field Recordset::Fields(int index) const {
  if (!mData || index < 0 || index >= mData->fields.size()) return Field();
  return Field(mData, index);
}

qsizetype Recordset::RecordCount() const { return mData && mData->open ? mData->rows.size() : -1; }

bool Recordset::Eof() const {
  return !mData || !mData->open || (!mData->adding && mData->position >= mData->rows.size());
}

bool Recordset::Bof() const {
  return !mData || !mData->open || (!mData->adding && (mData->position < 0 || mData->rows.isEmpty()));
}

// Needs mData to be set. After a failed save the caller still moves on; CancelUpdate leaves
// lastError alone, so the failure can still be read.
void Recordset::LeaveRow() {
  if (!mData->editing && !mData->adding) {
    mData->ResetEdit();  // chunk read offsets start again on the next row
    return;
  }
  // A row that cannot be saved is not kept half-changed in memory.
  if (!Update()) CancelUpdate();
}

void Recordset::MoveFirst() {
  if (mData && mData->open) { LeaveRow(); mData->position = 0; }
}

void Recordset::MoveLast() {
  if (mData && mData->open) {
    // Must come before the position is computed, since saving a pending row adds one to rows.
    LeaveRow();
    mData->position = mData->rows.isEmpty() ? 0 : mData->rows.size() - 1;
  }
}

void Recordset::MoveNext() {
  if (mData && mData->open && (mData->adding || mData->position < mData->rows.size())) {
    bool wasAdding = mData->adding;
    LeaveRow();
    // A saved new row is current; the next one is past it.
    if (!wasAdding || mData->position < mData->rows.size()) ++mData->position;
  }
}

void Recordset::MovePrevious() {
  if (mData && mData->open && (mData->adding || mData->position >= 0)) {
    LeaveRow();
    --mData->position;
  }
}

qsizetype Recordset::AbsolutePosition() const {
  if (!mData || !mData->open || mData->adding) return -1;
  return (mData->position >= 0 && mData->position < mData->rows.size()) ? mData->position + 1 : -1;
}

// `position` is left as it is, so cancelling returns to the row that was current before.
bool Recordset::AddNew() {
  if (!mData || !mData->open) return false;
  LeaveRow();
  mData->ResetEdit();
  mData->adding = true;
  mData->pending = QVector<QVariant>(mData->fields.size());
  return true;
}

// A failed write returns before any edit state is cleared, so the caller can correct the values
// and call Update again. With nothing being edited it succeeds without writing.
bool Recordset::Update() {
  if (!mData || !mData->open) return false;
  detail::RecordsetData& d = *mData;
  d.lastError = Error();
  if (d.adding) {
    QVariant key;
    if (d.source) {
      if (!d.source->Insert(&d.pending, d.changed, &key, &d.lastError)) return false;
    }
    d.rows.push_back(std::move(d.pending), key);
    d.pending.clear();
    d.adding = false;
    d.position = d.rows.size() - 1;
    d.ResetEdit();
    return true;
  }
  if (d.editing) {
    if (d.source && d.position >= 0 && d.position < d.rows.size()) {
      const QVariant key = d.rows.Key(d.position);
      if (!d.source->Update(key, &d.rows.Mutable(d.position), d.changed, &d.lastError)) return false;
    }
    d.ResetEdit();
  }
  return true;
}

void Recordset::CancelUpdate() {
  if (!mData || !mData->open) return;
  detail::RecordsetData& d = *mData;
  if (d.adding) {
    d.adding = false;
    d.pending.clear();
    if (d.position > d.rows.size()) d.position = d.rows.size();
  } else if (d.editing && !d.original.isEmpty() && d.position >= 0 && d.position < d.rows.size()) {
    d.rows.Mutable(d.position) = d.original;
  }
  d.ResetEdit();
}

bool Recordset::Delete() {
  if (!mData || !mData->open || mData->adding) return false;
  detail::RecordsetData& d = *mData;
  d.lastError = Error();
  if (d.position < 0 || d.position >= d.rows.size()) {
    d.lastError = NoRowError();
    return false;
  }
  // Assigned values are discarded first, so if the source refuses the delete, the row remains with
  // its original values.
  if (d.editing) CancelUpdate();
  if (d.source) {
    if (!d.source->Delete(d.rows.Key(d.position), &d.lastError)) return false;
  }
  // Removed only after the source has agreed. Position is unchanged, so the following row moves
  // into it; deleting the last of 3 rows leaves position 2 with 2 rows, which is Eof.
  d.rows.removeAt(d.position);
  d.ResetEdit();
  return true;
}

bool Recordset::WritesBack() const { return mData && mData->source != nullptr; }

Error Recordset::LastError() const { return mData ? mData->lastError : Error(); }

}  // namespace ado
