#pragma once
// Vector data that OGR reads (CAD drawings, PostGIS tables) loaded whole into
// read-only in-memory stores, and the login to a spatial database server.
//
// Drawings: each feature (or each member of a block's geometry collection)
// is one kind: areas are polygons and closed lines (first vertex equals the
// last, at least four vertices: closed polylines and circles come from the
// DXF reader as lines), lines are the other lines, texts are points that
// carry a text, points the other points. Every attribute of a drawing is
// kept as text. Entities OGR does not read, and geometries of no kind
// (surfaces, empty geometries), are left out.

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/mo/CoordSys.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Ogr.h"
#include "platform/mo/ShapeFileIo.h"

namespace mo::ogr {

// The map control's field type code for an OGR field (moLong, moDouble,
// moDate, moBoolean; moString for every other kind).
int FieldTypeCode(OGRFieldDefnH fd);

// The system of an OGR spatial reference, through its ESRI WKT1 form;
// Nothing when there is none or it cannot be read.
CoordSys CoordSysOf(OGRSpatialReferenceH srs);

// The geometry as a record of a layer of `layerType` (21, 22, 23, 24): curves
// are cut into straight segments, polygon rings are closed and oriented as a
// shapefile has them (outer rings clockwise, holes counter-clockwise). A null
// or empty geometry gives a null record. nullopt when the geometry is not of
// the layer's kind. With `closedLineAsArea`, a closed line (see the top of
// this file) is taken as a polygon of one ring in a polygon layer.
std::optional<shp::Geometry> ToRecord(OGRGeometryH g, int layerType,
                                      bool closedLineAsArea = false);

// Every feature of the layer, attributes by their OGR types (null values as
// empty QVariants), with the layer's coordinate system. The layer's shape
// type comes from its geometry type, or from its first feature with a
// geometry when the layer declares none; a feature whose geometry is of
// another kind keeps its attributes with a null shape. Null when reading
// fails.
std::shared_ptr<FeatureStore> LoadLayer(OGRLayerH layer);
// What LoadLayer gives besides the features, read without them (only a
// layer that declares no geometry type has its features read up to the
// first geometry).
struct LayerOutline {
  int shapeType = 0;
  mo::TableDesc table;
  CoordSys cs;
};
LayerOutline OutlineOf(OGRLayerH layer);
// Whether the layer's features can be read (its first one is read, then
// the reading starts over); *error gets GDAL's message when not.
bool ReadsFeatures(OGRLayerH layer, QString* error = nullptr);

// The kinds of features of a drawing, as the CAD data connections name them.
enum class CadKind { Area, Line, Point, Text };
// The shape type a kind's dataset has (23, 22, 21, 21).
int ShapeTypeOf(CadKind kind);

// Opens a drawing for reading: a .dxf through the DXF reader, a .dwg through
// a DWG reader of GDAL (when it has one). Null, with *error saying why, when
// it cannot be read, and for a .dxf that does not end with its end-of-file
// group (0 / EOF): a drawing cut short, which the DXF reader would read as
// far as it goes.
Dataset OpenDrawing(const QString& path, QString* error = nullptr);
// True when GDAL has a driver that reads DWG drawings.
bool CanReadDwg();
// The features of one kind in every layer of the drawing; fields are the
// union of the layers' fields, all texts. Never null for an open drawing.
std::shared_ptr<FeatureStore> LoadDrawing(GDALDatasetH ds, CadKind kind);

// The login to a PostGIS database, from the data connection's properties:
// the host is the server text after its first ":" (the whole text when it
// has none); the database text holds "Instance=<port>" and "database=<name>"
// separated by ";" in any order and case. An instance that is not a number
// (an SDE service name) does not say where the database listens and is not
// used.
struct PgLogin {
  QString host;
  int port = 0;  // 0: the default
  QString dbname, user, password;
};
PgLogin ParseServerLogin(const QString& server, const QString& database, const QString& user,
                         const QString& password);
// The "PG:" connection text for OGR. Every value is single-quoted with "\"
// and "'" escaped, so no value can end its quotes and add parameters; empty
// values are left out. Holds the password: never log or show it.
QByteArray PgConnectionText(const PgLogin& login);
// Opens the database read-only, GDAL's messages kept quiet (they may repeat
// the connection text). Null when the server refuses or cannot be reached.
Dataset OpenPostgis(const PgLogin& login);
// The tables of the database that have a geometry column, in OGR's order.
QStringList SpatialLayerNames(GDALDatasetH ds);
// The layer of that name (compared without regard to case) among them;
// null when there is none.
OGRLayerH FindSpatialLayer(GDALDatasetH ds, const QString& name);

}  // namespace mo::ogr
