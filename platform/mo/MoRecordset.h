#pragma once
// The records of a dataset, read one at a time. Fields(name) gives a field
// that follows the recordset: its Value is always the current record's.
// Besides the attributes, "shape" is the record's geometry (a QVariant
// holding mo::Shape) and "featureid" its record number.

#include <QMetaType>
#include <QString>
#include <memory>

#include "platform/mo/Field.h"
#include "platform/mo/Shape.h"
#include "platform/mo/TableDesc.h"

Q_DECLARE_METATYPE(mo::Shape)

namespace mo {

class Recordset {
 public:
  // Reads the only layer of `dataset` (an ogr::Dataset), described by
  // `table`; texts come from the table file `dbfPath` as stored, blanks and
  // all (GDAL would trim them).
  Recordset(std::shared_ptr<void> dataset, const mo::TableDesc& table, const QString& dbfPath);
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  bool Eof() const;
  void MoveFirst();
  void MoveNext();
  int Count() const;
  mo::TableDesc TableDesc() const;

  // Nothing for a name that is none of the fields, "shape" and "featureid"
  // (compared without regard to case). Past the last record a field reads
  // an empty QVariant.
  Field Fields(const QString& name) const;

 private:
  struct State;
  std::shared_ptr<State> mS;
};

}  // namespace mo
