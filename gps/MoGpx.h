#pragma once
// Writes GPX 1.1 files: one map shape (ExportGPXFile2) or every record of a
// map layer (ExportGPXFile). A line or polygon becomes one route per part, a
// point a waypoint; coordinates are written as WGS 84 longitude and latitude.
// Tracks are never written.
//
// A route from a polygon returns to the ring's first vertex (the ring is kept
// open, so the closing vertex is written once more); a route from a line ends
// at its last vertex. Every route point is named "航点" and a number counted
// from 1 across the whole file.

#include <QString>

#include "platform/mo/CoordSys.h"
#include "platform/mo/Shape.h"

class QXmlStreamWriter;
namespace mo {
class MapLayer;
}

class MoGpx {
 public:
  // Writes shape (a line, polygon or point) named Name into Path, replacing
  // a file there. A shape given without a coordinate system is taken as
  // being in the system coordinate system. An empty name becomes "航线" for
  // routes and "航点" for a waypoint; another kind of shape gives a file with
  // an empty `gpx` element. False when the file cannot be written or the
  // shape cannot be carried into WGS 84 (no file is left then).
  bool ExportGPXFile2(const mo::ShapeRef& shape, const QString& Name, const mo::CoordSys& CoordSys,
                      const QString& Path, QString* error = nullptr);
  // Writes every record of layer, named by its field FieldName, into Path.
  // Nothing is written (false) for a null layer or one without records, nor
  // for one holding a damaged record (*error says which).
  bool ExportGPXFile(const mo::MapLayer* layer, const QString& Path, const QString& FieldName,
                     QString* error = nullptr);

 private:
  // Appends one `rte` per part of a line or polygon in WGS 84; returns the
  // next point number.
  int WriteRoutes(QXmlStreamWriter& parent, const QString& Name, const mo::ShapeRef& shape, int k);
  void WriteWaypoint(QXmlStreamWriter& parent, const QString& Name, const mo::Point& point);
};
