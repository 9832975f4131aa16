#pragma once
// Merges shapefiles of one kind (the same attribute fields by name and
// position) into one new shapefile: the first source is copied, the records
// of every further source appended, and a value given for a field is written
// into that field of every record of the result.
//
// The result is built in a scratch folder beside the target and put in place
// only when all of it was written: a failure leaves the sources and any old
// target as they were.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/mo/TableDesc.h"

class MoMapMerge {
 public:
  // A value given for a field ("" for none).
  struct Value {
    QString field;
    QString text;
  };
  // What the merge tells while it runs.
  struct Progress {
    // Source `index` (into the sources) starts, with its record count.
    std::function<void(int index, int count)> start;
    // One record done.
    std::function<void()> step;
    // Source `index` is merged.
    std::function<void(int index)> done;
  };

  // The field names of a shapefile's table in order; false when the file's
  // table cannot be read.
  static bool FieldNames(const QString& shp, QStringList* names, QString* error = nullptr);

  // Why `text` cannot go into field `index` of `table` (not a number, too
  // long for the width, not a date, ...); "" when it can.
  static QString ValueFault(const mo::TableDesc& table, int index, const QString& text);

  // True when `target` names one of the sources' file sets (folders and
  // names compared without regard to case, extensions not at all).
  static bool TargetIsASource(const QStringList& sources, const QString& target);

  // Merges `sources` (in order; none writes nothing) into `target`. False,
  // with *error, when a source cannot be read, a value does not fit its
  // field, or the result cannot be written or put in place; nothing at the
  // target changes then.
  bool Merge(const QStringList& sources, const QString& target, const std::vector<Value>& values,
             const Progress& progress, QString* error = nullptr);
};
