#pragma once
// A data connection: a folder of shapefiles; the drawings of a folder seen
// as one kind of CAD feature ("[CADArea]", "[CADLine]", "[CADPoint]" or
// "[CADText]" before the folder: each drawing's dataset, named by its file
// name with extension, holds its areas, lines, points or texts); or a
// spatial database server (Server set: a PostGIS database reached through
// OGR, each table with a geometry column a dataset). CAD and server datasets
// are read-only.

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/mo/CoordSys.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/TableDesc.h"

namespace mo {

class DataConnection {
 public:
  // The folder (with a CAD prefix for drawings); "\" and "/" both separate
  // its parts. For a server: "Instance=<port>[;database=<name>]".
  QString Database() const { return mDatabase; }
  void SetDatabase(const QString& folder);
  // A server: "<version>:<host>" (the version part is not used); with User
  // and Password, the login. Empty for folders. The password is kept only
  // in memory and never written to a log or a message.
  QString Server() const { return mServer; }
  void SetServer(const QString& server);
  QString User() const { return mUser; }
  void SetUser(const QString& user);
  QString Password() const { return mPassword; }
  void SetPassword(const QString& password);

  // Folders and drawings: true when the folder exists. Server: true when
  // the database accepts the login (the source then stays open until
  // Disconnect). The connection is then Connected.
  bool Connect();
  bool Connected() const { return mConnected; }
  void Disconnect();

  // Names of the datasets, empty when not connected: a folder's shapefiles
  // without extension, whatever the case of ".shp"; the drawings (.dxf, and
  // .dwg when GDAL reads them) with their extension; a server's tables with
  // a geometry column, in the server's order.
  QStringList GeoDatasets() const;
  // The dataset of that name, compared without regard to case; null when
  // there is none or it cannot be read (LastError then says why). A
  // drawing's dataset holds the features of the connection's kind; drawing
  // and server datasets are loaded whole into memory, a server's table when
  // its records are first asked for (its shape type, fields, coordinate
  // system and whether its first record can be read are found at once; the
  // dataset keeps the server open until then, and has no records when
  // reading fails then).
  std::shared_ptr<GeoDataset> FindGeoDataset(const QString& name) const;
  // Why the last FindGeoDataset gave null although the dataset is there: a
  // damaged shapefile or drawing, a file or server table that cannot be
  // read. Empty after a dataset was found, and when there was no dataset of
  // that name.
  QString LastError() const { return mLastError; }
  // Creates an empty shapefile (shape type 21, 22 or 23) with the fields of
  // `table` and its attributes in code page 936; null when it exists, the
  // type or a field is not supported, the files cannot be written, or the
  // connection is not to a folder.
  // Field names are cut to 10 GBK bytes, never inside a character.
  std::shared_ptr<GeoDataset> AddGeoDataset(const QString& name, int shapeType,
                                            const TableDesc& table);
  // The coordinate system of a ".prj" file of the folder ("SysProjection.prj",
  // found without regard to case), of a shapefile's .prj (its name without
  // extension), or of the server table; Nothing when there is none (drawings
  // have none).
  CoordSys FindCoordinateSystem(const QString& name) const;

 private:
  enum class Mode { Folder, Drawings, Server };
  Mode CurrentMode() const;
  QString ShpPath(const QString& name) const;      // "" when there is none
  QString DrawingPath(const QString& name) const;  // "" when there is none
  QString Folder() const;  // the folder, without a CAD prefix

  QString mDatabase;
  QString mServer, mUser, mPassword;
  bool mConnected = false;
  std::shared_ptr<void> mSource;  // the open server (GDAL dataset)
  // A second connection to the server on which a table is first tried: a
  // table that fails to read aborts the transaction of the connection it was
  // read on, so that every later read there would fail too. Dropped after a
  // failure and opened again for the next table.
  mutable std::shared_ptr<void> mProbe;
  mutable QString mLastError;
};

}  // namespace mo
