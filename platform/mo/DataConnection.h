#pragma once
// A connection to a folder of shapefiles.

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/mo/CoordSys.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/TableDesc.h"

namespace mo {

class DataConnection {
 public:
  // The folder; "\" and "/" both separate its parts.
  QString Database() const { return mDatabase; }
  void SetDatabase(const QString& folder);

  // True when the folder exists; the connection is then Connected.
  bool Connect();
  bool Connected() const { return mConnected; }
  void Disconnect() { mConnected = false; }

  // Names (without extension) of the folder's shapefiles, whatever the case
  // of ".shp". Empty when not connected.
  QStringList GeoDatasets() const;
  // The shapefile of that name, compared without regard to case; null when
  // there is none or it cannot be read.
  std::shared_ptr<GeoDataset> FindGeoDataset(const QString& name) const;
  // Creates an empty shapefile (shape type 21, 22 or 23) with the fields of
  // `table` and its attributes in code page 936; null when it exists, the
  // type or a field is not supported, or the files cannot be written.
  // Field names are cut to 10 GBK bytes, never inside a character.
  std::shared_ptr<GeoDataset> AddGeoDataset(const QString& name, int shapeType,
                                            const TableDesc& table);
  // The coordinate system of the shapefile's .prj; Nothing when it has none.
  CoordSys FindCoordinateSystem(const QString& name) const;

 private:
  QString ShpPath(const QString& name) const;  // "" when there is none
  QString Folder() const;

  QString mDatabase;
  bool mConnected = false;
};

}  // namespace mo
