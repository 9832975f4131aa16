#pragma once
// GDAL/OGR vector access, wrapped once: drivers registered on first use, RAII
// handles for datasets and features, a scope that keeps GDAL's messages off
// stderr, and the conversion of OGR geometries to our shapes.

#include <gdal.h>
#include <ogr_api.h>

#include <QString>
#include <memory>

#include "platform/mo/Shape.h"

namespace mo::ogr {

void RegisterOnce();

// While alive, GDAL errors are collected quietly instead of printed.
class QuietErrors {
 public:
  QuietErrors();
  ~QuietErrors();
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;
};

struct DatasetCloser {
  void operator()(void* ds) const {
    if (ds) GDALClose(ds);
  }
};
// A dataset shared by everything that reads through it (datasets, recordsets).
using Dataset = std::shared_ptr<void>;
inline Dataset OwnDataset(GDALDatasetH ds) {
  return ds ? Dataset(ds, DatasetCloser{}) : Dataset();
}

struct FeatureDeleter {
  void operator()(OGRFeatureH f) const {
    if (f) OGR_F_Destroy(f);
  }
};
using Feature = std::unique_ptr<std::remove_pointer_t<OGRFeatureH>, FeatureDeleter>;

// Opens a shapefile (.shp path) for reading, or for update, with its
// attributes left as raw bytes (we decode them as GBK ourselves). Null when
// GDAL cannot open it.
Dataset OpenShapefile(const QString& shpPath, bool update);

// The geometry as our shape; Nothing for a null or unsupported geometry.
Shape ToShape(OGRGeometryH g);

// Our shape kinds 21/22/23/24 as OGR geometry types (wkbUnknown for others).
OGRwkbGeometryType GeometryTypeOf(int shapeType);
// The shape type a layer's geometry type stands for (0 when none fits).
int ShapeTypeOf(OGRwkbGeometryType t);

}  // namespace mo::ogr
