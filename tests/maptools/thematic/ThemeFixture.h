#pragma once
// Layers for the thematic windows, held in memory: a record is a shape with
// its values, in the order of the table's fields (an empty QVariant is
// Null). Also a small image layer, for the choice of a layer that cannot be
// given classes, and the choice of a list entry as a click makes it.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QString>
#include <QVariantList>
#include <vector>

#include "platform/mo/FeatureStore.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/ImageLayer.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/Points.h"
#include "platform/mo/Polygon.h"
#include "platform/mo/ShapeFileIo.h"
#include "tests/support/MoTables.h"

namespace theme_test {

struct Record {
  mo::Shape shape;
  QVariantList values;
};

inline mo::MapLayer MemoryLayer(const QString& name, int shapeType, const mo::TableDesc& table,
                                const std::vector<Record>& records) {
  std::vector<mo::shp::Geometry> shapes;
  std::vector<QVariantList> rows;
  for (const Record& r : records) {
    const std::optional<mo::shp::Geometry> g = mo::shp::FromShape(r.shape, shapeType);
    EXPECT_TRUE(g) << "a shape of the layer's kind";
    shapes.push_back(g ? *g : mo::shp::Geometry());
    rows.push_back(r.values);
  }
  mo::MapLayer layer;
  layer.SetGeoDataset(
      mo::GeoDataset::FromStore(mo::FeatureStore::InMemory(shapeType, table, std::move(shapes), std::move(rows)), name));
  layer.SetName(name);
  return layer;
}

inline mo::Shape Square(double left, double bottom, double side) {
  return mo::Polygon(mo::Points{mo::Point(left, bottom), mo::Point(left, bottom + side),
                                mo::Point(left + side, bottom + side), mo::Point(left + side, bottom)});
}

// Polygons with one text field 地类 and one number field 蓄积, a square of
// side 90 on a grid of 100 for each pair of values, row by row from the
// bottom left, `across` to a row.
inline mo::MapLayer Patches(const QString& name, const std::vector<std::pair<QVariant, QVariant>>& values,
                            int across = 3) {
  std::vector<Record> records;
  for (size_t i = 0; i < values.size(); ++i) {
    const double x = double(i % size_t(across)) * 100 + 5, y = double(i / size_t(across)) * 100 + 5;
    records.push_back({Square(x, y, 90), {values[i].first, values[i].second}});
  }
  return MemoryLayer(name, mo::moShapeTypePolygon, TableOf({{"地类", mo::moString, 10}, {"蓄积", mo::moDouble, 12, 2}}),
                     records);
}

// A 4 × 4 grey PNG at `path` as an image layer.
inline mo::ImageLayer Picture(const QString& path, const QString& name) {
  QImage img(4, 4, QImage::Format_RGB32);
  img.fill(Qt::gray);
  EXPECT_TRUE(img.save(path));
  mo::ImageLayer layer;
  EXPECT_TRUE(layer.SetFile(path));
  layer.SetName(name);
  return layer;
}

// Chooses the entry `text` of a list as a click does.
inline void Pick(QComboBox* list, const QString& text) {
  const int i = list->findText(text);
  ASSERT_GE(i, 0) << text.toStdString();
  list->setCurrentIndex(i);
  Q_EMIT list->activated(i);
}

}  // namespace theme_test
