#pragma once
// Shared by the KML tests: a document read back by GDAL's LIBKML driver,
// and points carried into WGS 84 by the cs2cs command.

#include <gtest/gtest.h>

#include <QProcess>

#include <gdal.h>
#include <ogr_api.h>

#include <utility>
#include <vector>

#include "tests/kml/KmlFixture.h"

namespace kmltest {

// The points carried from the system of the .prj `prj` into WGS 84 by the
// cs2cs command, as longitude and latitude.
inline std::vector<std::pair<double, double>> Cs2cs(const QString& prj,
                                             const std::vector<std::pair<double, double>>& xy) {
  QByteArray input;
  for (const auto& [x, y] : xy) input += QByteArray::number(x, 'f', 6) + ' ' + QByteArray::number(y, 'f', 6) + '\n';
  QProcess p;
  p.start(QStringLiteral("cs2cs"), {QStringLiteral("-f"), QStringLiteral("%.12f"),
                                    QString::fromUtf8(ReadBytes(prj)), QStringLiteral("EPSG:4326")});
  EXPECT_TRUE(p.waitForStarted()) << "cs2cs does not run";
  p.write(input);
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished());
  std::vector<std::pair<double, double>> out;
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 2) continue;
    out.emplace_back(f[1].toDouble(), f[0].toDouble());  // EPSG:4326 gives latitude first
  }
  EXPECT_EQ(out.size(), xy.size());
  return out;
}

// The vertices of an OGR geometry, rings and parts one after another.
inline void Vertices(OGRGeometryH g, std::vector<std::pair<double, double>>& out) {
  if (OGR_G_GetGeometryCount(g) > 0) {
    for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i) Vertices(OGR_G_GetGeometryRef(g, i), out);
    return;
  }
  for (int i = 0; i < OGR_G_GetPointCount(g); ++i) out.emplace_back(OGR_G_GetX(g, i), OGR_G_GetY(g, i));
}

struct ReadFeature {
  QString name, description, style, geometryType;
  std::vector<std::pair<double, double>> vertices;
  // The rings of each polygon of a (multi)polygon; the points of each
  // part of a (multi)line.
  std::vector<int> parts;
};

inline std::vector<int> PartsOf(OGRGeometryH g) {
  const QString type = QString::fromUtf8(OGR_G_GetGeometryName(g));
  if (type == QStringLiteral("POLYGON")) return {OGR_G_GetGeometryCount(g)};
  if (type == QStringLiteral("LINESTRING")) return {OGR_G_GetPointCount(g)};
  std::vector<int> out;
  if (!type.startsWith(QStringLiteral("MULTI"))) return out;
  for (int i = 0; i < OGR_G_GetGeometryCount(g); ++i)
    for (int n : PartsOf(OGR_G_GetGeometryRef(g, i))) out.push_back(n);
  return out;
}
struct ReadLayer {
  QString name;
  std::vector<ReadFeature> features;
};

// The document as GDAL's LIBKML driver reads it.
inline std::vector<ReadLayer> ReadWithLibkml(const QString& path) {
  GDALAllRegister();
  const char* const drivers[] = {"LIBKML", nullptr};
  GDALDatasetH ds = GDALOpenEx(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers,
                               nullptr, nullptr);
  std::vector<ReadLayer> layers;
  if (!ds) {
    ADD_FAILURE() << "LIBKML does not open " << path.toStdString();
    return layers;
  }
  for (int i = 0; i < GDALDatasetGetLayerCount(ds); ++i) {
    OGRLayerH l = GDALDatasetGetLayer(ds, i);
    ReadLayer layer{QString::fromUtf8(OGR_L_GetName(l)), {}};
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(l);
    const int name = OGR_FD_GetFieldIndex(defn, "Name");
    const int description = OGR_FD_GetFieldIndex(defn, "description");
    while (OGRFeatureH f = OGR_L_GetNextFeature(l)) {
      ReadFeature feature;
      feature.name = QString::fromUtf8(OGR_F_GetFieldAsString(f, name));
      feature.description = QString::fromUtf8(OGR_F_GetFieldAsString(f, description));
      feature.style = QString::fromUtf8(OGR_F_GetStyleString(f));
      if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
        feature.geometryType = QString::fromUtf8(OGR_G_GetGeometryName(g));
        feature.parts = PartsOf(g);
        Vertices(g, feature.vertices);
      }
      layer.features.push_back(feature);
      OGR_F_Destroy(f);
    }
    layers.push_back(layer);
  }
  GDALClose(ds);
  return layers;
}

}  // namespace kmltest
