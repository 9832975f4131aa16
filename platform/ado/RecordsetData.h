#pragma once
// Shared state of a recordset and the fields taken from it (internal).

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/ado/RowStore.h"
#include "platform/ado/Types.h"

namespace ado::detail {

struct FieldDef {
  QString name;
  int type = 0;
  qint64 definedSize = 0;
  int attributes = 0;
};

// Writes the rows of a recordset back to the table they came from, by the
// key kept for each row (a SQLite rowid, a server's primary key, a record
// number). A provider sets it when a query's rows come from one table; a
// recordset without one (disconnected, or a join) changes only in memory.
struct RowWriter {
  virtual ~RowWriter() = default;
  // Whether field `index` is a column of the table (expression columns are
  // not written).
  virtual bool Writable(int index) const = 0;
  // Inserts a row from the fields flagged in `set`; on success *key is the
  // new row's key and *row holds the values as stored (defaults, generated
  // keys, normalised dates).
  virtual bool Insert(QVector<QVariant>* row, const QVector<bool>& set, QVariant* key,
                      Error* error) = 0;
  // Writes the fields flagged in `changed` of the row with `key`; *row then
  // holds the values as stored.
  virtual bool Update(const QVariant& key, QVector<QVariant>* row,
                      const QVector<bool>& changed, Error* error) = 0;
  virtual bool Delete(const QVariant& key, Error* error) = 0;
};

// Receives the rows of a forward-only read one at a time; the values are
// valid only during the call. Returning false stops the read.
using RowSink = std::function<bool(const QVector<QVariant>& values)>;

struct RecordsetData {
  QVector<FieldDef> fields;
  // The rows, each with its key when they came from one table.
  RowStore rows;
  bool open = false;
  // Current row, 0-based; -1 before the first (BOF), rows.size() after the
  // last (EOF).
  qsizetype position = -1;
  // A row being added and not yet saved by Update.
  bool adding = false;
  QVector<QVariant> pending;

  // Write-back: the writer, when the rows came from one table.
  std::shared_ptr<RowWriter> source;

  // Edit state of the current (or pending) row: which fields were assigned,
  // which got a chunk (the first AppendChunk replaces, later ones append),
  // where the next GetChunk reads, and the row as it was before the first
  // assignment (restored by CancelUpdate).
  bool editing = false;
  QVector<bool> changed;
  QVector<bool> chunked;
  QVector<qint64> chunkOffset;
  QVector<QVariant> original;

  Error lastError;

  int IndexOf(const QString& name) const {
    // Names of other lengths, or whose first characters differ ignoring case,
    // never compare equal.
    const QChar first = name.isEmpty() ? QChar() : name[0].toCaseFolded();
    const bool plainFirst = !name.isEmpty() && !name[0].isSurrogate();
    for (int i = 0; i < fields.size(); ++i) {
      const QString& f = fields[i].name;
      if (f.size() != name.size()) continue;
      if (plainFirst && !f[0].isSurrogate() && f[0] != name[0] && f[0].toCaseFolded() != first)
        continue;
      if (f.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
  }
  bool OnRow() const { return adding || (position >= 0 && position < rows.size()); }
  // The current row to change in place; nullptr when there is none.
  QVector<QVariant>* CurrentRow() {
    if (adding) return &pending;
    return (position >= 0 && position < rows.size()) ? &rows.Mutable(position) : nullptr;
  }
  // Value `c` of the current row; false when there is no current row.
  bool CurrentValue(int c, QVariant* value) const {
    if (adding) {
      *value = c >= 0 && c < pending.size() ? pending[c] : QVariant();
      return true;
    }
    if (position < 0 || position >= rows.size()) return false;
    *value = rows.At(position, c);
    return true;
  }
  // Clears the edit state (after Update, CancelUpdate or a move).
  void ResetEdit() {
    editing = false;
    changed.fill(false, fields.size());
    chunked.fill(false, fields.size());
    chunkOffset.fill(0, fields.size());
    original.clear();
  }
};

}  // namespace ado::detail
