#pragma once
// The reference for ellipsoid areas: a ring of CGCS2000 longitudes and
// latitudes carried by GDAL into a Lambert equal-area plane centred on it,
// its area taken there by GEOS. -1 when GDAL refuses the ring.

#include <QString>

#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "platform/mo/Points.h"

inline double GdalEqualArea(const mo::Points& ring) {
  const int n = ring.Count();
  if (n < 3) return -1;
  QString wkt = QStringLiteral("POLYGON ((");
  double x = 0, y = 0;
  for (int i = 0; i <= n; ++i) {
    const mo::Point& p = ring.Item(i % n);
    wkt += QStringLiteral("%1%2 %3").arg(i ? "," : "").arg(p.X(), 0, 'f', 12).arg(p.Y(), 0, 'f', 12);
    if (i < n) x += p.X() / n, y += p.Y() / n;
  }
  wkt += QStringLiteral("))");
  OGRSpatialReferenceH geo = OSRNewSpatialReference(nullptr);
  OGRSpatialReferenceH laea = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(geo, 4490);
  OSRSetAxisMappingStrategy(geo, OAMS_TRADITIONAL_GIS_ORDER);
  OSRImportFromProj4(laea, QStringLiteral("+proj=laea +lat_0=%1 +lon_0=%2 +ellps=GRS80 +units=m")
                               .arg(y, 0, 'f', 9).arg(x, 0, 'f', 9).toLatin1().constData());
  QByteArray bytes = wkt.toLatin1();
  char* cursor = bytes.data();
  OGRGeometryH g = nullptr;
  double area = -1;
  OGRCoordinateTransformationH t = OCTNewCoordinateTransformation(geo, laea);
  if (t && OGR_G_CreateFromWkt(&cursor, geo, &g) == OGRERR_NONE && OGR_G_Transform(g, t) == OGRERR_NONE)
    area = OGR_G_Area(g);
  if (g) OGR_G_DestroyGeometry(g);
  if (t) OCTDestroyCoordinateTransformation(t);
  OSRDestroySpatialReference(geo);
  OSRDestroySpatialReference(laea);
  return area;
}
