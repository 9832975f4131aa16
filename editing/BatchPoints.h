#pragma once
// Adding the points of the batch point window (frmAddPointMore) to a point
// layer as new features, each with an optional text written into one
// attribute field. The points go in as one edit: every value is checked
// before anything is written, and a record that the layer refuses, or a
// failed write of the files, takes back every record added, so the layer
// keeps either all the points or none of them.

#include <QString>
#include <functional>
#include <vector>

#include "platform/mo/Point.h"

namespace mo {
class FeatureStore;
class TableDesc;
}  // namespace mo

namespace BatchPoints {

// One point to add: its row number in the list (from 1), its place and the
// text for the chosen field.
struct Entry {
  int Row = 0;
  mo::Point Place;
  QString Extra;
};

// Why `value` cannot be stored in field `field` of `table`, as the end of a
// sentence ("不是数字", …); "" when it can. An empty value leaves the field
// blank and always fits. Numbers must be plain decimal numbers, dates dates,
// yes/no values one of the words of a logical field, and texts no longer
// than the field's width in GBK bytes.
QString ValueFault(const mo::TableDesc& table, int field, const QString& value);

// What Add did.
struct Result {
  bool Saved = false;
  // The row of the value that was refused (0 when the write of the files
  // failed or nothing was refused) and the reason, ready for the user.
  int Row = 0;
  QString Message;
};

// Adds one record per entry to `store`, in order, with the entry's Extra in
// field `field` (an index of the store's table; -1 writes the shapes only),
// and writes the files. `step` runs after each record with the entry's row.
// Nothing is added when a value is refused (checked for all entries first),
// when the store refuses a record or when the files cannot be written.
Result Add(mo::FeatureStore& store, const std::vector<Entry>& entries, int field,
           const std::function<void(int row)>& step = {});

}  // namespace BatchPoints
