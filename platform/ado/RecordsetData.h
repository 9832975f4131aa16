#pragma once
// Shared state of a recordset and the fields taken from it (internal).

#include <QString>
#include <QVariant>
#include <QVector>

namespace ado::detail {

struct FieldDef {
  QString name;
  int type = 0;
  qint64 definedSize = 0;
  int attributes = 0;
};

struct RecordsetData {
  QVector<FieldDef> fields;
  QVector<QVector<QVariant>> rows;
  bool open = false;
  // Current row, 0-based; -1 before the first (BOF), rows.size() after the
  // last (EOF).
  qsizetype position = -1;
  // A row being added and not yet saved by Update.
  bool adding = false;
  QVector<QVariant> pending;

  int IndexOf(const QString& name) const {
    for (int i = 0; i < fields.size(); ++i)
      if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  bool OnRow() const { return adding || (position >= 0 && position < rows.size()); }
  QVector<QVariant>* CurrentRow() {
    if (adding) return &pending;
    return (position >= 0 && position < rows.size()) ? &rows[position] : nullptr;
  }
};

}  // namespace ado::detail
