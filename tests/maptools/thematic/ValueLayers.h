#pragma once
// Layers of a few features with attribute values, made as shapefiles in a
// folder of the test's own, and a map on a form to draw them offscreen.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <vector>

#include "platform/mo/DataConnection.h"
#include "platform/mo/GeoDataset.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"
#include "platform/mo/MoRecordset.h"
#include "tests/maptools/furniture/SquareLayer.h"  // Box
#include "tests/support/MoTables.h"

// One feature: its shape and its values, in the table's field order.
struct Feature {
  mo::Shape shape;
  std::vector<QVariant> values;
};

inline mo::MapLayer ValueLayer(const QString& folder, const QString& name, int shapeType,
                               const mo::TableDesc& desc, const std::vector<Feature>& features,
                               const mo::Symbol& symbol) {
  mo::MapLayer layer;
  mo::DataConnection c;
  c.SetDatabase(folder);
  EXPECT_TRUE(c.Connect());
  auto ds = c.AddGeoDataset(name, shapeType, desc);
  EXPECT_TRUE(ds);
  if (!ds) return layer;
  auto rs = ds->Records();
  for (const Feature& f : features) {
    rs->AddNew();
    rs->Fields(QStringLiteral("shape")).SetValue(QVariant::fromValue(f.shape));
    for (size_t i = 0; i < f.values.size(); ++i) rs->Fields(desc.FieldName(int(i))).SetValue(f.values[i]);
    EXPECT_TRUE(rs->Update());
  }
  EXPECT_TRUE(rs->StopEditing());
  layer.SetGeoDataset(ds);
  layer.SetName(name);
  layer.SetSymbol(symbol);
  return layer;
}

inline mo::Symbol FillSymbol(int color) {
  mo::Symbol s;
  s.SetSymbolType(mo::moFillSymbol);
  s.SetColor(color);
  s.SetOutline(true);
  s.SetOutlineColor(0x808080);
  return s;
}

inline mo::Symbol MarkerSymbol(int color) {
  mo::Symbol s;
  s.SetSymbolType(mo::moPointSymbol);
  s.SetColor(color);
  s.SetSize(5);
  return s;
}

// A map of 240 × 160 pixels on a shown form, over the map units 0..240 ×
// 0..160 (one unit a pixel), white behind the layers.
class MapOnForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form.resize(260, 180);
    map.setParent(&form);
    map.setGeometry(10, 10, 240, 160);
    map.SetBackColor(0xFFFFFF);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  void TearDown() override { map.setParent(nullptr); }
  void Frame() { map.SetExtent(mo::Rectangle(0, 160, 240, 0)); }
  QImage Picture() {
    const QString path = dir.path() + QStringLiteral("/shot.png");
    EXPECT_TRUE(map.ExportMap(mo::moExportPNG, path, 1.0));
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }

  QTemporaryDir dir;
  QWidget form;
  mo::Map map;
};
