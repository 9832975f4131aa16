#pragma once
// Helpers on one record of a map recordset (typically what an identify
// search found), the record addressed by its position: 0 is the first
// record, and a position is valid from 0 to Count() - 1. Each operation
// first moves the recordset to its first record and then Index times to the
// next; afterwards the recordset stands on the record at Index, or on the
// first record when Index was not valid. An invalid position, or no
// recordset at all, gives the operation's empty result.
//
// The object keeps nothing between calls but the driver of its progress
// window, made the first time a window is needed.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Shape.h"

class VBProgressBar;

namespace mo {
class Map;
}

// A table of texts of two rows, one column per entry: Row0[i] and Row1[i]
// are the two cells of column i. The empty table has no columns.
struct TextTable {
  QStringList Row0;
  QStringList Row1;

  int Columns() const { return static_cast<int>(Row0.size()); }
  bool IsEmpty() const { return Row0.isEmpty(); }
  void Append(const QString& cell0, const QString& cell1) {
    Row0 << cell0;
    Row1 << cell1;
  }
};

class MoOneRecordset {
 public:
  using RecordsetPtr = std::shared_ptr<mo::Recordset>;

  MoOneRecordset();
  ~MoOneRecordset();
  MoOneRecordset(const MoOneRecordset&) = delete;
  MoOneRecordset& operator=(const MoOneRecordset&) = delete;

  // The extent of the first part of the record's shape; nothing for a shape
  // without parts (a point).
  std::optional<mo::Rectangle> GetRectangle(const RecordsetPtr& MoRs, int Index);
  // The record's vertices: row 0 the X texts, row 1 the Y texts (numbers in
  // general form, at most 15 significant digits), the parts one after the
  // other with a column ("Part", "Part") between two parts. A point gives
  // its own X and Y as the one column; a shape that is neither point, line
  // nor polygon gives the empty table. With ShowProgressBar a progress
  // window "正在收集坐标信息...." of 1000 steps, running round, follows the
  // walk.
  TextTable GetPoints(const RecordsetPtr& MoRs, int Index, bool ShowProgressBar);
  // The record's attributes, one column per field of the table description
  // in its order: row 0 the name, row 1 the value as text. ShowProgressBar
  // has no effect.
  TextTable GetAtt(const RecordsetPtr& MoRs, int Index, bool ShowProgressBar);
  // The record's shape; Nothing when there is none.
  mo::Shape GetShape(const RecordsetPtr& MoRs, int Index);
  // The value of field `FieldName` as text; "" when the recordset has no
  // such field.
  QString GetFieldValue(const RecordsetPtr& MoRs, const QString& FieldName, int Index);
  // Flashes the record's shape on myMap flashCount times (the map's
  // FlashShape); nothing for no recordset or an invalid position.
  void FlashMap(mo::Map& myMap, const RecordsetPtr& MoRs, int Index, int flashCount);
  // Writes the record's feature, found in `MapLayer1` by its featureid, as
  // a new shapefile at `Path` with the layer's coordinate system. True when
  // the file was written; false for an invalid position, a feature the
  // layer does not have or a failed write, so that the caller can say so.
  bool ExportShapeFile(const mo::MapLayer& MapLayer1, const RecordsetPtr& rs, int Index,
                       const QString& Path);
  // "点", "线" or "面" for a record whose shape is a point, line or polygon;
  // "" for any other shape.
  QString GetType(const RecordsetPtr& MoRs, int Index);
  // The centre of the bounding box of every vertex of every part (from the
  // vertex texts); nothing when the record has no vertices.
  std::optional<mo::Point> CenterPoint(const RecordsetPtr& MoRs, int Index);

  // The progress-window driver; null until GetPoints first showed a window.
  const VBProgressBar* ProgressBar() const { return mProgress.get(); }

 private:
  // Moves to the record at Index; false when Index is not a valid position.
  static bool Position(mo::Recordset& rs, int Index);
  static mo::Shape ShapeOf(const mo::Recordset& rs);

  std::unique_ptr<VBProgressBar> mProgress;
};
