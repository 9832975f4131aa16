#pragma once
// A dataset of a data connection: a shapefile, a kind of feature of a CAD
// drawing or a table of a spatial database.

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/mo/CoordSys.h"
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
  // A dataset whose records are read when they are first asked for (Store,
  // Records, a layer's Valid as it joins a map): `load` gives them, null
  // when they cannot be read then; it runs once. Its shape type, fields and
  // coordinate system are known beforehand, so a layer of it can be
  // described without reading a record.
  static std::shared_ptr<GeoDataset> Deferred(const QString& name, int shapeType,
                                              const mo::TableDesc& table, const CoordSys& cs,
                                              std::function<std::shared_ptr<FeatureStore>()> load);

  QString Name() const { return mName; }
  QString Path() const { return mPath; }  // the .shp; "" when not a shapefile
  int ShapeType() const { return mShapeType; }
  mo::TableDesc TableDesc() const { return mTable; }

  // The records, shared with every other dataset and layer of the same
  // file. Null when the files can no longer be read.
  std::shared_ptr<FeatureStore> Store() const;
  // The records' coordinate system (of a deferred dataset the one known
  // beforehand, its records not read); Nothing when there is none.
  CoordSys CoordinateSystem() const;

  // A new recordset over every live record, at the first one. Null when the
  // records cannot be read.
  std::shared_ptr<Recordset> Records() const;

 private:
  QString mName;
  QString mPath;
  int mShapeType = 0;
  mo::TableDesc mTable;
  mutable std::shared_ptr<FeatureStore> mStore;
  mutable std::function<std::shared_ptr<FeatureStore>()> mLoad;  // until it has run
  std::optional<CoordSys> mKnownCs;
};

}  // namespace mo
