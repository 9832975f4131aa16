#pragma once
// One shapefile of a data connection, opened for reading.

#include <QString>
#include <memory>

#include "platform/mo/TableDesc.h"

namespace mo {

class Recordset;

class GeoDataset {
 public:
  // Opens the shapefile at `shpPath` (its name is `name`). Null when it is
  // not a readable shapefile: a truncated .shp, a missing .shx, a .dbf that
  // is not one.
  static std::shared_ptr<GeoDataset> Open(const QString& shpPath, const QString& name);

  QString Name() const { return mName; }
  QString Path() const { return mPath; }  // the .shp
  int ShapeType() const { return mShapeType; }
  mo::TableDesc TableDesc() const { return mTable; }

  // A new recordset over every record, at the first one. Null when the
  // files can no longer be opened.
  std::shared_ptr<Recordset> Records() const;

 private:
  QString mName;
  QString mPath;
  int mShapeType = 0;
  mo::TableDesc mTable;
};

}  // namespace mo
