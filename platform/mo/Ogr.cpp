/*
 * Wraps the GDAL calls that open a shapefile and turns OGR geometries into the map's shapes.
 * OpenShapefile registers the drivers, silences messages for its own scope and hands back an
 * owning handle. ToShape picks the shape by geometry type, with PointsOf and AddRings copying the
 * vertices out of the OGR handle.
 */
#include "platform/mo/Ogr.h"

#include <cpl_error.h>
#include <cpl_string.h>

#include <QFile>
#include <mutex>

namespace mo::ogr {

void RegisterOnce() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

QuietErrors::QuietErrors() {
  // GDAL keeps its handlers on a stack, so these objects may nest but have to end in reverse
  // order, as locals do.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  // Clears the last error, so that one read inside the scope was also raised there.
  CPLErrorReset();
}
QuietErrors::~QuietErrors() { CPLPopErrorHandler(); }

Dataset OpenShapefile(const QString& shpPath, bool update) {
  RegisterOnce();
  QuietErrors quiet;
  const char* drivers[] = {"ESRI Shapefile", nullptr};
  // No recoding: the files' text is GBK whatever their .cpg says.
  const char* options[] = {"ENCODING=", nullptr};
  const QByteArray path = QFile::encodeName(shpPath);
  GDALDatasetH ds = GDALOpenEx(path.constData(),
                               GDAL_OF_VECTOR | (update ? GDAL_OF_UPDATE : GDAL_OF_READONLY),
                               drivers, options, nullptr);
  // Exactly one layer is accepted. The handle is closed by hand because nothing owns it until
  // OwnDataset.
  if (ds && GDALDatasetGetLayerCount(ds) != 1) {
    GDALClose(ds);
    ds = nullptr;
  }
  return OwnDataset(ds);
}

namespace {

Points PointsOf(OGRGeometryH g) {
  const int n = OGR_G_GetPointCount(g);
  std::vector<Point> v;
  v.reserve(n > 0 ? n : 0);
  for (int i = 0; i < n; ++i) v.emplace_back(OGR_G_GetX(g, i), OGR_G_GetY(g, i), OGR_G_GetZ(g, i));
  return Points(std::move(v));
}

// Every ring of a polygon, or every ring of every polygon of a multipolygon.
void AddRings(OGRGeometryH g, Parts& parts) {
  // Flattening drops the Z and M marks, so a polygon with heights matches too. The rings of
  // different polygons end up in one flat list of parts.
  const auto t = wkbFlatten(OGR_G_GetGeometryType(g));
  const int n = OGR_G_GetGeometryCount(g);
  for (int i = 0; i < n; ++i) {
    OGRGeometryH sub = OGR_G_GetGeometryRef(g, i);
    if (t == wkbMultiPolygon)
      AddRings(sub, parts);
    else
      parts.Add(PointsOf(sub));
  }
}

}  // namespace

Shape ToShape(OGRGeometryH g) {
  if (!g || OGR_G_IsEmpty(g)) return Shape();
  switch (wkbFlatten(OGR_G_GetGeometryType(g))) {
    case wkbPoint:
      return Point(OGR_G_GetX(g, 0), OGR_G_GetY(g, 0), OGR_G_GetZ(g, 0));
    case wkbMultiPoint: {
      Points pts;
      for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) {
        OGRGeometryH p = OGR_G_GetGeometryRef(g, i);
        pts.Add(Point(OGR_G_GetX(p, 0), OGR_G_GetY(p, 0), OGR_G_GetZ(p, 0)));
      }
      return pts;
    }
    case wkbLineString: {
      Line line;
      line.Parts().Add(PointsOf(g));
      return line;
    }
    case wkbMultiLineString: {
      Line line;
      for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
        line.Parts().Add(PointsOf(OGR_G_GetGeometryRef(g, i)));
      return line;
    }
    case wkbPolygon:
    case wkbMultiPolygon: {
      Polygon poly;
      AddRings(g, poly.Parts());
      return poly;
    }
    default:
      return Shape();
  }
}

OGRwkbGeometryType GeometryTypeOf(int shapeType) {
  switch (shapeType) {
    case moShapeTypePoint: return wkbPoint;
    case moShapeTypeLine: return wkbLineString;
    case moShapeTypePolygon: return wkbPolygon;
    case moShapeTypeMultipoint: return wkbMultiPoint;
    default: return wkbUnknown;
  }
}

// Not an exact inverse of GeometryTypeOf: wkbMultiLineString gives moShapeTypeLine, which goes
// back to wkbLineString.
int ShapeTypeOf(OGRwkbGeometryType t) {
  switch (wkbFlatten(t)) {
    case wkbPoint: return moShapeTypePoint;
    case wkbLineString:
    case wkbMultiLineString: return moShapeTypeLine;
    case wkbPolygon:
    case wkbMultiPolygon: return moShapeTypePolygon;
    case wkbMultiPoint: return moShapeTypeMultipoint;
    default: return 0;
  }
}

}  // namespace mo::ogr
