#pragma once
// A dataset of a data connection: a shapefile, a kind of feature of a CAD
// drawing or a table of a spatial database.

#include <QString>
#include <memory>

#include "platform/mo/TableDesc.h"

namespace mo {

class FeatureStore;
class Recordset;

class GeoDataset {
 public:
  // The shapefile at `shpPath` (its name is `name`) with its records checked
  // (shared with everything that has the file open). Null, with *error
  // saying why, when it is not a readable shapefile: a truncated .shp, a
  // missing .shx, a damaged record or .dbf (see ShapeFileIo.h). A damaged
  // set is refused here, so no layer of it is ever made.
  static std::shared_ptr<GeoDataset> Open(const QString& shpPath, const QString& name,
                                          QString* error = nullptr);
  // A dataset over records already in memory.
  static std::shared_ptr<GeoDataset> FromStore(std::shared_ptr<FeatureStore> store,
                                               const QString& name);

  QString Name() const { return mName; }
  QString Path() const { return mPath; }  // the .shp; "" when not a shapefile
  int ShapeType() const { return mShapeType; }
  mo::TableDesc TableDesc() const { return mTable; }

  // The records, shared with every other dataset and layer of the same
  // file. Null when the files can no longer be read.
  std::shared_ptr<FeatureStore> Store() const;

  // A new recordset over every live record, at the first one. Null when the
  // records cannot be read.
  std::shared_ptr<Recordset> Records() const;

 private:
  QString mName;
  QString mPath;
  int mShapeType = 0;
  mo::TableDesc mTable;
  mutable std::shared_ptr<FeatureStore> mStore;
};

}  // namespace mo
