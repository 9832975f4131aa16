#pragma once
// A small layer for the attribute editors and the attribute table: three
// polygon patches in a folder of their own, with text fields of known byte
// widths, a number field and a photo field.
//   名称 (text 10)  数量 (long 5)  照片 (text 40)   shape
//   "甲"            1              ""              (0,0) 40 x 50   (2000 m²)
//   "b"             2              ""              (100,0) 20 x 20
//   "C"             3              ""              (200,0) 30 x 10

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gdal.h>
#include <ogr_api.h>

#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/Shape.h"
#include "platform/mo/ShapeTypes.h"
#include "tests/support/MoTables.h"

namespace attribute_test {

inline mo::Polygon Box(double x, double y, double w, double h) {
  using mo::Point;
  return mo::Polygon(mo::Points{Point(x, y), Point(x, y + h), Point(x + w, y + h), Point(x + w, y)});
}

// Writes the layer `name` into `folder` (ending in "/"); with `cpg` the .cpg
// then holds that text (field names then in ASCII: NAME, COUNT, PHOTO, so
// that they read the same in any code page).
inline void MakePatches(const QString& folder, const QString& name, const QByteArray& cpg = {}) {
  const bool ascii = !cpg.isEmpty();
  {
    mo::DataConnection c;
    c.SetDatabase(folder);
    ASSERT_TRUE(c.Connect());
    const auto ds = c.AddGeoDataset(name, mo::moShapeTypePolygon,
                                    ascii ? TableOf({{"NAME", mo::moString, 10},
                                                     {"COUNT", mo::moLong, 5},
                                                     {"PHOTO", mo::moString, 40}})
                                          : TableOf({{"名称", mo::moString, 10},
                                                     {"数量", mo::moLong, 5},
                                                     {"照片", mo::moString, 40}}));
    ASSERT_NE(ds, nullptr);
    const auto rs = ds->Records();
    const struct {
      const char* name;
      int count;
      mo::Polygon shape;
    } rows[] = {{"甲", 1, Box(0, 0, 40, 50)}, {"b", 2, Box(100, 0, 20, 20)}, {"C", 3, Box(200, 0, 30, 10)}};
    for (const auto& r : rows) {
      rs->AddNew();
      rs->Fields("shape").SetValue(QVariant::fromValue(mo::Shape(r.shape)));
      rs->Fields(ascii ? "NAME" : "名称").SetValue(QString::fromUtf8(r.name));
      rs->Fields(ascii ? "COUNT" : "数量").SetValue(r.count);
      ASSERT_TRUE(rs->Update());
    }
    ASSERT_TRUE(rs->StopEditing());
  }
  if (!cpg.isEmpty()) {
    QFile f(folder + name + QStringLiteral(".cpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(cpg);
  }
}

inline mo::MapLayer OpenLayer(const QString& folder, const QString& name) {
  mo::DataConnection c;
  c.SetDatabase(folder);
  EXPECT_TRUE(c.Connect());
  mo::MapLayer layer;
  layer.SetGeoDataset(c.FindGeoDataset(name));
  layer.SetName(name);
  return layer;
}

// The text the layer's .dbf holds for a field of record `fid`, read by GDAL
// (which decodes by the .cpg).
inline QString FileText(const QString& folder, const QString& name, int fid, const char* field) {
  GDALAllRegister();
  GDALDatasetH ds = GDALOpenEx((folder + name + QStringLiteral(".shp")).toUtf8().constData(),
                               GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!ds) return QStringLiteral("<no file>");
  OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
  OGRFeatureH f = OGR_L_GetFeature(layer, fid);
  QString out = QStringLiteral("<no record>");
  if (f) {
    const int i = OGR_F_GetFieldIndex(f, field);
    out = i < 0 ? QStringLiteral("<no field>") : QString::fromUtf8(OGR_F_GetFieldAsString(f, i));
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  return out;
}

}  // namespace attribute_test
